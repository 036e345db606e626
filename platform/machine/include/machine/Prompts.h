// The script and record of message boxes (see win32/prompts.h), for tests and
// the demo. Process-wide.
//
// Each box is also shown on standard error (its caption, its text and the answer
// taken) when PLATFORM_PROMPTS_STDERR is set to anything but "0", or, when it is
// unset, when standard error is a terminal: a user who starts a program from a
// terminal sees its boxes, tests and the demo (their standard error a pipe or a
// file) keep their output. "0" keeps them off a terminal too.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

namespace plat {

struct PromptRecord {
    HWND owner;
    std::u16string caption;
    std::u16string text;
    UINT style;
    int answer;
    bool scripted;  // false: no script answered; UnansweredPromptAnswer did
};

// Queues an answer for a coming prompt. With a match, only a prompt whose
// caption or text contains it takes this answer; otherwise the next prompt
// does. Prompts take the first queued answer that applies to them.
PLATFORM_API void PushPromptAnswer(int answer, std::u16string match = {});
// Answers still queued.
PLATFORM_API size_t PendingPromptAnswers();
// Every prompt shown since the last reset, in order.
PLATFORM_API std::vector<PromptRecord> PromptRecords();
// Reset hook for tests: forgets the script and the record.
PLATFORM_API void ResetPrompts();
// The answer a box takes when no script answers it: the one that changes
// nothing, whatever its default button: Cancel when the box has Cancel, else No,
// else Abort (Abort, Retry, Ignore), else OK.
PLATFORM_API int UnansweredPromptAnswer(UINT style);

}  // namespace plat
