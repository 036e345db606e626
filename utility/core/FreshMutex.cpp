#include "FreshMutex.h"

std::unique_ptr<CMutex> CreateFreshMutex(LPCTSTR format, int number) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        CString name;
        name.Format(format, static_cast<int>(::GetTickCount()), number);
        std::unique_ptr<CMutex> mutex;
        try {
            mutex = std::make_unique<CMutex>(FALSE, name);
        } catch (CResourceException* e) {
            e->Delete();
            return nullptr;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return mutex;
        // Another object holds this name: the tick count moves on while we wait.
        ::Sleep(10);
    }
    return nullptr;
}
