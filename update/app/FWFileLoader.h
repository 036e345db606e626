// The firmware file the user chose: read from disk, checked by the evaluator
// against the connected device, and kept (image, version text, device names) for
// the check dialog and the upload. Tells the user, in message boxes, why a file
// cannot be read or loaded.
#pragma once

#include <afx.h>

#include <vector>

#include "FWFEvaluator.h"

class CFWFileLoader {
public:
    // Files larger than this are never read: no firmware comes near it, and the
    // evaluator reads at most 4 GiB.
    static constexpr ULONGLONG kMaxFileBytes = 256ull << 20;

    // Trusts the keys the program was built with.
    CFWFileLoader();
    explicit CFWFileLoader(FWF_TrustedKeys trusted);
    CFWFileLoader(const CFWFileLoader&) = delete;
    CFWFileLoader& operator=(const CFWFileLoader&) = delete;

    // Zero for what the device did not tell.
    void SetDeviceInfo(DWORD deviceType, DWORD bootloaderVersion, DWORD mainFirmwareVersion);

    // Reads and evaluates the file; true when it was evaluated, whatever the verdict,
    // or when no file was given. False, after a message box, when it cannot be read
    // (the previous file's data stay).
    bool loadAndEvalFWFile(LPCTSTR path);
    // The user's decision on the evaluated file: asks before an older image, tells
    // why a refused file cannot be loaded.
    bool decideIfFWFcanBeLoaded();

    const CString& GetFileName() const { return m_fileName; }
    // The image of a file the evaluator accepted; null and 0 otherwise.
    const BYTE* GetImage() const { return m_image.empty() ? nullptr : m_image.data(); }
    long GetImageLength() const { return static_cast<long>(m_image.size()); }
    const CString& GetVersionText() const { return m_versionText; }
    const std::vector<CString>& GetDeviceNames() const { return m_deviceNames; }
    // The last evaluation's verdict.
    int GetResultCode() const { return m_resultCode; }
    int GetWarningCode() const { return m_warningCode; }
    bool IsFileLoaded() const { return m_fileLoaded; }

private:
    // Forgets the evaluated file's data; the file name stays.
    void ForgetFile();
    // Reads the whole open file into m_file; false with the error's text when the
    // read fails.
    bool ReadWhole(CFile& file, CString& error);
    void Evaluate();

    CString m_fileName;
    std::vector<BYTE> m_file;
    FWF_DeviceInfo m_device;
    std::vector<BYTE> m_image;
    CString m_versionText;
    std::vector<CString> m_deviceNames;
    CFWFEvaluator m_evaluator;
    int m_resultCode = FWF_Success;
    int m_warningCode = FWF_NoWarning;
    bool m_fileLoaded = false;
};
