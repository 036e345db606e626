// The common property-sheet library: groups of pages, each owned by a driver's
// function, shown together as one modal property sheet.
#define COMPSTUI_BUILDING 1
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "compstui.h"
#include "prsht.h"

namespace {

struct Sheet;

// One driver function and what it added. Its address is its handle.
struct Group {
    Sheet* sheet = nullptr;
    // Null for the group CommonPropertySheetUIW makes; DestroyGroups and CPSFUNC_SET_RESULT tell
    // the top-level group from a child by it.
    Group* parent = nullptr;
    PFNPROPSHEETUI pfn = nullptr;
    // Handed to pfn by address on every call, so what the driver writes into Result or UserData is
    // still there at the next one. hComPropSheet holds the group's own address, so a Group must
    // not move once made; when the vector grows, the unique_ptrs move and the groups stay.
    PROPSHEETUI_INFO info{};
    // Set once INIT has returned a positive answer; DestroyGroups sends DESTROY to no group
    // without it.
    bool initialised = false;
};

struct Sheet {
    std::vector<std::unique_ptr<Group>> groups;  // in the order they were made
    // Owned here until PropertySheetW takes them over. If the top-level INIT refuses, they are
    // destroyed by hand instead.
    std::vector<HPROPSHEETPAGE> pages;
};

// Handles given out and still valid; a driver may hand back anything.
std::mutex& LiveLock() {
    static std::mutex m;
    return m;
}
std::set<const Group*>& LiveGroups() {
    static std::set<const Group*> live;
    return live;
}

Group* GroupOf(HANDLE handle) {
    std::lock_guard<std::mutex> guard(LiveLock());
    // The handle is compared by address and not dereferenced, so a stray pointer from a driver
    // gives null instead of being read.
    auto it = LiveGroups().find(static_cast<const Group*>(handle));
    return it == LiveGroups().end() ? nullptr : const_cast<Group*>(*it);
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

Group* NewGroup(Sheet* sheet, Group* parent, PFNPROPSHEETUI pfn, LPARAM lParamInit) {
    auto group = std::make_unique<Group>();
    group->sheet = sheet;
    group->parent = parent;
    group->pfn = pfn;
    group->info.cbSize = sizeof(PROPSHEETUI_INFO);
    group->info.Version = PROPSHEETUI_INFO_VERSION;
    group->info.Flags = PSUIINFO_UNICODE;
    group->info.hComPropSheet = group.get();
    group->info.pfnComPropSheet = ComPropSheet;
    group->info.lParamInit = lParamInit;
    Group* raw = group.get();
    {
        // The group is live before its function is first called, because INIT calls ComPropSheet
        // back with this handle to add pages. The lock ends with the block: GroupOf takes the same
        // non-recursive mutex during that callback.
        std::lock_guard<std::mutex> guard(LiveLock());
        LiveGroups().insert(raw);
    }
    sheet->groups.push_back(std::move(group));
    return raw;
}

void ForgetGroup(Group* group) {
    {
        // The handle leaves the live set before the erase below frees the group, so a lookup
        // cannot find an address whose memory is gone.
        std::lock_guard<std::mutex> guard(LiveLock());
        LiveGroups().erase(group);
    }
    auto& groups = group->sheet->groups;
    groups.erase(
        std::remove_if(groups.begin(), groups.end(),
                       [group](const std::unique_ptr<Group>& g) { return g.get() == group; }),
        groups.end());
}

LONG Call(Group* group, WORD reason, LPARAM lParam) {
    group->info.Reason = reason;
    return group->pfn(&group->info, lParam);
}

LONG_PTR AddPage(Sheet* sheet, HPROPSHEETPAGE page) {
    if (!page) return 0;
    // A page passed in belongs to the library from here on, even when refused: a full sheet
    // destroys it, so the caller must not destroy it again after a 0 answer.
    if (sheet->pages.size() >= MAXPROPPAGES) {
        DestroyPropertySheetPage(page);
        return 0;
    }
    sheet->pages.push_back(page);
    return reinterpret_cast<LONG_PTR>(page);
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1,
                               LPARAM lParam2) {
    Group* group = GroupOf(hComPropSheet);
    if (!group) return ERR_CPSUI_INVALID_PDATA;
    Sheet* sheet = group->sheet;
    switch (function) {
        case CPSFUNC_ADD_HPROPSHEETPAGE:
            return AddPage(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam1));
        case CPSFUNC_ADD_PROPSHEETPAGEW: {
            auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
            if (!psp) return 0;
            if (sheet->pages.size() >= MAXPROPPAGES) return 0;
            return AddPage(sheet, CreatePropertySheetPageW(psp));
        }
        case CPSFUNC_ADD_PFNPROPSHEETUIW: {
            auto pfn = reinterpret_cast<PFNPROPSHEETUI>(lParam1);
            if (!pfn) return 0;
            // The child's INIT runs inside this call, with lParam2 both as its lParam and as
            // info.lParamInit. Pages it adds join the shared list at once, so they stand between
            // those the parent adds before and after.
            Group* child = NewGroup(sheet, group, pfn, lParam2);
            if (Call(child, PROPSHEETUI_REASON_INIT, lParam2) <= 0) {
                ForgetGroup(child);
                return 0;
            }
            child->initialised = true;
            return reinterpret_cast<LONG_PTR>(child);
        }
        case CPSFUNC_GET_PAGECOUNT:
            return static_cast<LONG_PTR>(sheet->pages.size());
        case CPSFUNC_SET_RESULT: {
            // The group named by lParam1 reports to its parent; a top-level group
            // reports to the library itself.
            Group* from = lParam1 ? GroupOf(reinterpret_cast<HANDLE>(lParam1)) : group;
            // A handle from another open sheet is live too, so being found is not enough: the
            // group must belong to the caller's sheet.
            if (!from || from->sheet != sheet) return ERR_CPSUI_INVALID_LPARAM;
            if (!from->parent) {
                from->info.Result = static_cast<ULONG_PTR>(lParam2);
                return 1;
            }
            SETRESULT_INFO sr{};
            sr.cbSize = sizeof sr;
            sr.hSetResult = from;
            sr.Result = lParam2;
            Call(from->parent, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&sr));
            return 1;
        }
        default:
            return ERR_CPSUI_FUNCTION_NOT_IMPLEMENTED;
    }
}

// Ends every group, the newest first, so children hear of it before their parents.
// Returns the top-level group's final result.
ULONG_PTR DestroyGroups(Sheet* sheet, bool ok) {
    ULONG_PTR result = CPSUI_CANCEL;
    while (!sheet->groups.empty()) {
        Group* g = sheet->groups.back().get();
        if (g->initialised) Call(g, PROPSHEETUI_REASON_DESTROY, ok ? 1 : 0);
        // Read after DESTROY, in which the driver may still write Result, and before ForgetGroup
        // frees the record.
        if (!g->parent) result = g->info.Result;
        ForgetGroup(g);
    }
    return result;
}

// Windows created by the layer; entries of windows that are gone are dropped as
// new ones come.
std::mutex& UserDataLock() {
    static std::mutex m;
    return m;
}
std::map<HWND, ULONG_PTR>& UserData() {
    static std::map<HWND, ULONG_PTR> data;
    return data;
}

}  // namespace

COMPSTUIAPI LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI,
                                               LPARAM lParam, LPDWORD pResult) {
    if (pResult) *pResult = CPSUI_CANCEL;
    if (!pfnPropSheetUI) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    Sheet sheet;
    Group* root = NewGroup(&sheet, nullptr, pfnPropSheetUI, lParam);
    if (Call(root, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
        DestroyGroups(&sheet, false);
        for (HPROPSHEETPAGE p : sheet.pages) DestroyPropertySheetPage(p);
        return ERR_CPSUI_GETLASTERROR;
    }
    root->initialised = true;

    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = hWndOwner;
    // The answer is ignored: a function that does not know this reason leaves the header as filled
    // above, which gives no title, no flags and hWndOwner as the parent.
    Call(root, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));

    if (sheet.pages.empty()) {
        DestroyGroups(&sheet, false);
        return ERR_CPSUI_NO_PROPSHEETPAGE;
    }

    std::u16string caption;
    if (header.pTitle) caption = reinterpret_cast<const char16_t*>(header.pTitle);
    PROPSHEETHEADERW psh{};
    psh.dwSize = sizeof psh;
    psh.dwFlags = PSH_DEFAULT;
    if (header.Flags & PSUIHDRF_PROPTITLE) psh.dwFlags |= PSH_PROPTITLE;
    if (header.Flags & PSUIHDRF_NOAPPLYNOW) psh.dwFlags |= PSH_NOAPPLYNOW;
    psh.hwndParent = header.hWndParent ? header.hWndParent : hWndOwner;
    psh.hInstance = header.hInst;
    psh.pszCaption = caption.c_str();
    psh.nPages = static_cast<UINT>(sheet.pages.size());
    psh.phpage = sheet.pages.data();
    INT_PTR shown = PropertySheetW(&psh);
    sheet.pages.clear();  // the sheet destroyed its pages

    // PropertySheetW answers a positive value for OK, 0 for cancel and a negative one for failure.
    // A failure therefore reaches the drivers as DESTROY with 0, like a cancel, and is told apart
    // by the return value.
    bool ok = shown > 0;
    ULONG_PTR result = DestroyGroups(&sheet, ok);
    if (pResult) *pResult = static_cast<DWORD>(result);
    return shown < 0 ? ERR_CPSUI_CREATEPROPPAGE_FAILED : (ok ? CPSUI_OK : CPSUI_CANCEL);
}

COMPSTUIAPI ULONG_PTR WINAPI GetCPSUIUserData(HWND hDlg) {
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::lock_guard<std::mutex> guard(UserDataLock());
    auto it = UserData().find(hDlg);
    // 0 also stands for a window with no stored value; the last error is set just for a handle
    // that is no window.
    return it == UserData().end() ? 0 : it->second;
}

COMPSTUIAPI BOOL WINAPI SetCPSUIUserData(HWND hDlg, ULONG_PTR CPSUIUserData) {
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(UserDataLock());
    auto& data = UserData();
    for (auto it = data.begin(); it != data.end();)
        it = IsWindow(it->first) ? std::next(it) : data.erase(it);
    data[hDlg] = CPSUIUserData;
    return TRUE;
}
