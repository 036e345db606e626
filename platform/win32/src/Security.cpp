#include "plat/Errno.h"
#include "win32/errors.h"
#include "win32/security.h"

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
    if (!descriptor) return plat::FailWith(ERROR_INVALID_PARAMETER);
    if (revision != SECURITY_DESCRIPTOR_REVISION) return plat::FailWith(ERROR_UNKNOWN_REVISION);
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    *sd = SECURITY_DESCRIPTOR{};
    sd->Revision = static_cast<BYTE>(revision);
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PVOID dacl,
                                      BOOL defaulted) {
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION)
        return plat::FailWith(ERROR_INVALID_SECURITY_DESCR);
    WORD control = sd->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
    if (present) {
        control |= SE_DACL_PRESENT;
        if (defaulted) control |= SE_DACL_DEFAULTED;
        sd->Dacl = dacl;
    } else {
        sd->Dacl = nullptr;
    }
    sd->Control = control;
    return TRUE;
}
