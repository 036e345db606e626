// A program of the family gone wrong, for the tests of the application and
// dialog bases: argv[1] says how. Each way ends the process from the base.
#include <afxwin.h>

#include <cstring>

#include "DialogEx.h"
#include "WinAppEx.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (std::strcmp(argv[1], "app") == 0 && argc >= 3) {
        CWinAppEx app(CString(argv[2]), false);
        return 3;  // a base that found its entry
    }
    if (std::strcmp(argv[1], "dialog") == 0) {
        CDialogEx dialog(_T("Orphan"));
        return 4;
    }
    return 2;
}
