// What the registry of a new machine holds besides its empty hives: the user's
// local application-data folder among the shell's folders, and the document types
// that have a viewer, the names of the performance counters.
#include <shlobj.h>

#include "RegistryStore.h"
#include "win32/registry.h"

namespace plat::reg {
namespace {

// The viewer every known type opens with; nothing is started (see ShellExecute).
constexpr std::u16string_view kViewer = u"C:\\WINDOWS\\system32\\viewer.exe \"%1\"";

struct FileType {
    std::u16string_view extension;
    std::u16string_view progId;
};

const FileType kTypes[] = {
    {u".txt", u"txtfile"},   {u".log", u"txtfile"},    {u".ini", u"inifile"},
    {u".htm", u"htmlfile"},  {u".html", u"htmlfile"},  {u".xml", u"xmlfile"},
    {u".pdf", u"pdffile"},   {u".rtf", u"rtffile"},    {u".bmp", u"imagefile"},
    {u".jpg", u"imagefile"}, {u".jpeg", u"imagefile"}, {u".gif", u"imagefile"},
    {u".png", u"imagefile"}, {u".tif", u"imagefile"},  {u".tiff", u"imagefile"},
};

// Pairs of index and name.
const std::u16string_view kCounterNames[] = {u"1",   u"1847",    u"2",   u"System",
                                             u"230", u"Process", u"784", u"ID Process"};

}  // namespace

void RegistryStore::PutText(KeyId key, std::u16string_view name, std::u16string_view text) {
    std::vector<BYTE> data;
    for (char16_t c : text) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    PutValue(key, name, REG_SZ, data.data(), data.size());
}

void RegistryStore::SeedNewMachine() {
    // The folder is made on the drive for the Windows version the root has now.
    WCHAR local[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                         SHGFP_TYPE_CURRENT, local) == S_OK) {
        KeyId folders = EnsurePath({u"USER", u"S-1-5-21-1000", u"Software", u"Microsoft",
                                    u"Windows", u"CurrentVersion", u"Explorer", u"Shell Folders"});
        PutText(folders, u"Local AppData", local);
    }
    // The names of the performance counters, in the system's language (009).
    std::vector<BYTE> counters;
    for (std::u16string_view text : kCounterNames) {
        for (char16_t c : text) {
            counters.push_back(static_cast<BYTE>(c & 0xFF));
            counters.push_back(static_cast<BYTE>(c >> 8));
        }
        counters.insert(counters.end(), {0, 0});
    }
    counters.insert(counters.end(), {0, 0});
    PutValue(EnsurePath({u"MACHINE", u"SOFTWARE", u"Microsoft", u"Windows NT", u"CurrentVersion",
                         u"Perflib", u"009"}),
             u"Counters", REG_MULTI_SZ, counters.data(), counters.size());
    for (const FileType& type : kTypes) {
        PutText(EnsurePath({u"MACHINE", u"SOFTWARE", u"Classes", type.extension}), u"",
                type.progId);
        PutText(EnsurePath({u"MACHINE", u"SOFTWARE", u"Classes", type.progId, u"shell", u"open",
                            u"command"}),
                u"", kViewer);
    }
}

}  // namespace plat::reg
