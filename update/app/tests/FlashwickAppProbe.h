// Flashwick's application object as the tests drive it: its configuration written
// and read again, its start-up run with a command line, the shipped string table
// installed where the program looks for it, and signed firmware files made with the
// build's keys.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

#include "FlashwickApp.h"

class CFlashwickAppProbe : public CFlashwickApp {
public:
    // Writes "Applications.xml" naming the language (none: no language element) and
    // reads the configuration again as the program does when it loads; the string
    // table is made anew at its next use.
    void Configure(LPCTSTR language);
    // Runs the program's start-up with this command line (the arguments after the
    // program's name), on an empty message queue as a new program would.
    BOOL Start(LPCTSTR commandLine);
    bool SkipCheck() const { return m_bSkipCheck; }

private:
    CString m_commandLine;
};

// Each test program has the one application object, the host of the dialogs,
// defined (with FlashwickHost) in one of its files.
extern CFlashwickAppProbe theApp;

namespace flashwick_test {

// Copies the program's shipped string table where a program's table is looked for
// (by default the running program's); false when it cannot.
bool InstallStringTable(LPCTSTR program = nullptr);

// The text of a key in the table the program uses.
CString Text(LPCTSTR key);

// A firmware file signed with one of the build's keys (algorithm 2) for these
// device types, of this image type and version, with an image of `imageSize` bytes.
std::vector<unsigned char> SignedFirmware(const std::vector<unsigned>& deviceTypes,
                                          unsigned imageVersion, size_t imageSize,
                                          unsigned char imageType = 2);
// Writes the bytes to a file of the machine (a Windows path); false when it cannot.
bool WriteMachineFile(LPCTSTR path, const std::vector<unsigned char>& bytes);

}  // namespace flashwick_test
