// The script and record of message boxes (see win32/prompts.h), for tests and
// the demo. Process-wide.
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
    bool scripted;  // false: the default button answered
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
// The answer a style's default button gives (MB_DEFBUTTON1..4 of its buttons;
// a default beyond the buttons is the first button).
PLATFORM_API int DefaultPromptAnswer(UINT style);

}  // namespace plat
