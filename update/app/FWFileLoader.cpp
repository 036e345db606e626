// Reading, evaluating and deciding on a firmware file.
#include "FWFileLoader.h"

#include <afxwin.h>

#include <Tracelor.h>

#include "AppStringTable.h"
#include "AppText.h"
#include "FWFBuiltInKeys.h"
#include "FlashwickTrace.h"
#include "Utility.h"

namespace {

// The framework's file-error texts are cut to this many characters.
constexpr UINT kMaxErrorText = 2048;

CString Text(LPCTSTR key) { return CAppStringTable::Instance()->GetString(key); }

// Returns the id of the button pressed, which the yes/no question relies on. Without a main window
// the box has no owner.
int ShowBox(const CString& text, UINT style) {
    CWnd* main = AfxGetMainWnd();
    return ::MessageBox(main ? main->GetSafeHwnd() : nullptr, text, Text(_T("TitleError")), style);
}

CString ErrorText(CException* e) {
    // Zeroed first, so the result is an empty text if the exception has no message to give.
    TCHAR message[kMaxErrorText] = {};
    e->GetErrorMessage(message, kMaxErrorText);
    return message;
}

// How the user is told that the evaluator refused a file, by result code.
struct Refusal {
    int result;
    LPCTSTR key;
    bool withTitle;  // the text names the program
    LPCTSTR trace;
};

// Several codes share one user text, but each has its own trace line, so the log still tells which
// check refused the file. Entries with the title flag need a text with a "%s" place for the
// program's name.
const Refusal kRefusals[] = {
    {FWF_ErrNotAValidFirmwareFile, _T("FWF_NOT_VALID"), false,
     _T("CFWFileLoader::evaluateFirmware -> FWF_ResultCode = FWF_ErrNotAValidFirmwareFile")},
    {FWF_ErrFirmwareFileNotCompatible, _T("FWF_NOT_COMPATIBLE"), false,
     _T("CFWFileLoader::evaluateFirmware -> FWF_ResultCode = FWF_ErrFirmwareFileNotCompatible")},
    {FWF_ErrCompatVersNotSupported, _T("FWF_VERS_MISMATCH"), true,
     _T("CFWFileLoader::evaluateFirmware -> FWF_ResultCode = FWF_ErrCompatVersNotSupported")},
    {FWF_ErrImageTypeNotSupported, _T("FWF_VERS_MISMATCH"), true,
     _T("CFWFileLoader::evaluateFirmware -> FWF_ResultCode = FWF_ErrImageTypeNotSupported")},
    {FWF_ErrParamBlockInvalid, _T("FWF_NOT_VALID"), false,
     _T("CFWFileLoader::evaluateFirmware -> FWF_ResultCode = FWF_ErrParamBlockInvalid")},
    {FWF_ErrParamVersNotSupported, _T("FWF_VERS_MISMATCH"), true,
     _T("CFWFileLoader::evaluateFirmware -> FWF_ResultCode = FWF_ErrParamVersNotSupported")},
    {FWF_ErrSigAlgoNotSupported, _T("FWF_VERS_MISMATCH"), true,
     _T("CFWFileLoader::evaluateFirmware -> FWF_ResultCode = FWF_ErrSigAlgoNotSupported")},
};

const Refusal kOther = {FWF_ErrOther, _T("FWF_ERR_OTHER"), false,
                        _T("CFWFileLoader::evaluateFirmware -> FWF_ResultCode = FWF_ErrOther")};

// The reference points into a table that lasts as long as the program, so callers may keep it. An
// unlisted code gets the general refusal.
const Refusal& RefusalOf(int result) {
    for (const Refusal& r : kRefusals)
        if (r.result == result) return r;
    return kOther;
}

}  // namespace

CFWFileLoader::CFWFileLoader() : CFWFileLoader(FWF_BuiltInKeys()) {}

CFWFileLoader::CFWFileLoader(FWF_TrustedKeys trusted) : m_evaluator(std::move(trusted)) {
    TracePrintfW(kFlashwickModule, _T("Loading FWF_Evaluator lib, version %s"),
                 CString(CFWFEvaluator::GetVersion()).GetString());
}

// Must be called before loadAndEvalFWFile, since the evaluation compares the file with these
// values. They stay until set again; forgetting a file does not clear them.
void CFWFileLoader::SetDeviceInfo(DWORD deviceType, DWORD bootloaderVersion,
                                  DWORD mainFirmwareVersion) {
    m_device = {deviceType, bootloaderVersion, mainFirmwareVersion};
}

void CFWFileLoader::ForgetFile() {
    // Swapping with an empty vector gives the memory back, while clear would keep the capacity of
    // the old file.
    std::vector<BYTE>().swap(m_file);
    std::vector<BYTE>().swap(m_image);
    m_versionText = Text(_T("VersionUnknown"));
    m_deviceNames.clear();
    m_fileLoaded = false;
}

bool CFWFileLoader::ReadWhole(CFile& file, CString& error) {
    try {
        const ULONGLONG length = file.GetLength();
        // The limit is 268,435,456 bytes, so the length casts below lose nothing.
        if (length > kMaxFileBytes) return true;  // left empty: not a firmware file
        m_file.resize(static_cast<size_t>(length));
        size_t done = 0;
        while (done < m_file.size()) {
            // A read may deliver less than asked, so the next one goes on behind it. For 1000
            // bytes, reads of 600 and 400 end the loop; 600 and then 0 leave a 600-byte file.
            const UINT got =
                file.Read(m_file.data() + done, static_cast<UINT>(m_file.size() - done));
            if (got == 0) break;  // the file shrank since its length was read
            done += got;
        }
        m_file.resize(done);
        return true;
    } catch (CException* e) {
        error = ErrorText(e);
        e->Delete();
        return false;
    }
}

// Needs ForgetFile to have run first, because device names are appended and the image is replaced
// only when the evaluator delivers one. Image, version and names are copied into members, so
// nothing kept refers to the local output.
void CFWFileLoader::Evaluate() {
    FWF_Output out;
    int codes[2] = {FWF_Success, FWF_NoWarning};
    m_evaluator.Evaluate(m_file.data(), static_cast<std::uint32_t>(m_file.size()), &m_device, &out,
                         codes);
    m_resultCode = codes[0];
    m_warningCode = codes[1];
    if (out.image && out.imageLength) m_image.assign(out.image, out.image + out.imageLength);
    m_versionText = out.versionText ? CString(out.versionText) : Text(_T("VersionUnknown"));
    for (std::uint16_t i = 0; i < out.nameCount && out.names; ++i)
        m_deviceNames.emplace_back(out.names[i] ? out.names[i] : "");
}

// Goes through checking the path, opening, forgetting the old file, reading and evaluating. A
// failure before ForgetFile leaves the earlier file's data in place. True says nothing about the
// verdict; decideIfFWFcanBeLoaded deals with that.
bool CFWFileLoader::loadAndEvalFWFile(LPCTSTR path) {
    if (!path || !*path) {
        // The name becomes a message and so is not empty; it is m_fileLoaded that keeps
        // decideIfFWFcanBeLoaded from accepting it.
        m_fileName = Text(_T("NOFWFileSpecified"));
        ForgetFile();
        return true;
    }
    if (!CUtility::FileExists(path)) {
        ShowBox(FormatAppText(Text(_T("FileNotReadable")), {path}), MB_OK | MB_ICONERROR);
        return false;
    }
    CFile file;
    CFileException openError;
    // Other programs may read the file meanwhile but not write to it, so its content cannot change
    // between reads. With the exception object passed in, a failure is returned rather than
    // thrown.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &openError)) {
        ShowBox(FormatAppText(Text(_T("FileNotReadableBecause")), {path, ErrorText(&openError)}),
                MB_OK | MB_ICONERROR);
        return false;
    }
    // The previous file goes before the next is read, so that no more than one file
    // and one image are held at a time.
    ForgetFile();
    CString readError;
    if (!ReadWhole(file, readError)) {
        // Abort closes the file without throwing, and ForgetFile drops the part already read.
        file.Abort();
        ForgetFile();
        ShowBox(FormatAppText(Text(_T("FileNotReadableBecause")), {path, readError}),
                MB_OK | MB_ICONERROR);
        return false;
    }
    try {
        // A failed close is only logged: the whole content is already in memory.
        file.Close();
    } catch (CException* e) {
        ErrorPrintfW(kFlashwickModule, _T("An error occured while closing firmware file %s"), path);
        e->Delete();
    }
    Evaluate();
    m_fileName = path;
    m_fileLoaded = true;
    return true;
}

// Expects a file evaluated by loadAndEvalFWFile. The warning counts only after success: an older
// file is accepted on Yes and turned down on No without a further box, while other warnings pass
// unasked. Any other result code shows its refusal and gives false.
bool CFWFileLoader::decideIfFWFcanBeLoaded() {
    if (m_fileName.IsEmpty() || !m_fileLoaded) return false;
    if (m_resultCode == FWF_Success) {
        if (m_warningCode != FWF_FileOlderThanDeviceFW) return true;
        TracePrintfW(kFlashwickModule,
                     _T("CFWFileLoader::evaluateFirmware -> FWF_WarningCode = ")
                     _T("FWF_FileOlderThanDeviceFW "));
        return ShowBox(Text(_T("FWF_FILE_OLDER_THAN_FIRMWARE")), MB_YESNO | MB_ICONQUESTION) ==
               IDYES;
    }
    const Refusal& refusal = RefusalOf(m_resultCode);
    TracePrintfW(kFlashwickModule, _T("%s"), refusal.trace);
    const CString text = Text(refusal.key);
    // Only texts that name the program go through FormatAppText; the others are shown exactly as
    // the table has them.
    ShowBox(refusal.withTitle ? FormatAppText(text, {Text(_T("AppTitle")).GetString()}) : text,
            MB_OK | MB_ICONERROR);
    return false;
}
