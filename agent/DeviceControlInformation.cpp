// The information tree of one printer and the texts it is made of.
#include <afxcmn.h>

#include <cstdarg>
#include <cstring>

#include "Device.h"
#include "DeviceControl.h"
#include "DeviceInformation.h"
#include "InfoResourceIds.h"
#include "InformationExport.h"
#include "Trace.h"
#include "UnicodeTextFile.h"

// A missing string is traced and comes back as an empty text, so callers can format with the
// result without testing it.
CString LoadText(UINT id) {
    CString text;
    if (!text.LoadString(id)) Trace("LoadText() : text %u is missing\n", id);
    return text;
}

// The arguments must match the placeholders of the stored text in number, order and type. The
// format comes from the resources at run time, so the compiler cannot check them, and a changed
// text needs its callers checked. A missing text is an empty format and gives an empty result.
CString FormatText(UINT id, ...) {
    CString format = LoadText(id);
    CString text;
    va_list args;
    va_start(args, id);
    text.FormatV(format, args);
    va_end(args);
    return text;
}

LPCSTR GetModelName(WORD productId) {
    static const struct {
        WORD id;
        LPCSTR name;
    } kModels[] = {
        {0x002A, "Glimora K6"}, {0x003B, "Glimora K7"}, {0x003C, "Tessaro K2"},
        {0x003D, "Tessaro K4"}, {0x003E, "Glimora K8"}, {0x003F, "Tessaro K2M"},
        {0x0056, "Tessaro K1"}, {0x0057, "Tessaro K3"}, {0x0058, "Tessaro K5"},
    };
    // The names are literals, so the returned pointer stays valid for the whole run and must not
    // be freed.
    for (const auto& model : kModels)
        if (model.id == productId) return model.name;
    return "???";
}

// The value comes in as a BYTE because a CHAR from 0x80 up would be negative where CHAR is signed,
// and the range test needs it unsigned. So 'A' passes, while '-' (0x2D, below '0') and 0x80 both
// become '?'.
CHAR FilterCharacter(BYTE value) {
    if (value == 0) return ' ';
    if (value < '0' || value > 'z') return '?';
    return static_cast<CHAR>(value);
}

namespace {

// A record's text field as text: up to its first NUL, never past the field.
CString FieldText(const CHAR* field, size_t size) {
    // The longest text field of the information record is the 16-byte serial number, so 32 bytes
    // leave room for a terminator that the record itself need not hold.
    CHAR buffer[32] = {};
    CopyFixedText(buffer, sizeof buffer, field, size);
    return buffer;
}

// Callers may pass a temporary CString as value: it lives until the call's full expression ends,
// and by then the result holds its own copy of the characters.
CString Quoted(UINT label, LPCSTR value) {
    CString text;
    text.Format("%s : \"%s\"", static_cast<LPCSTR>(LoadText(label)), value);
    return text;
}

// The check has no terminator, so it is printed character by character and never as a string. Each
// one passes through FilterCharacter: the bytes '1', 'A', 0 and 0x80 show as "(CS=1A ?)".
CString QuotedWithCheck(UINT label, LPCSTR value, const CHAR check[4]) {
    CString text;
    text.Format(
        "%s : \"%hs\" (CS=%hc%hc%hc%hc)", static_cast<LPCSTR>(LoadText(label)), value,
        FilterCharacter(static_cast<BYTE>(check[0])), FilterCharacter(static_cast<BYTE>(check[1])),
        FilterCharacter(static_cast<BYTE>(check[2])), FilterCharacter(static_cast<BYTE>(check[3])));
    return text;
}

CString Hex(UINT label, WORD value) {
    CString text;
    text.Format("%s : 0x%04x", static_cast<LPCSTR>(LoadText(label)), value);
    return text;
}

CString Plain(UINT label, LPCSTR value) {
    CString text;
    text.Format("%s : %s", static_cast<LPCSTR>(LoadText(label)), value);
    return text;
}

CString Joined(UINT first, UINT second) { return LoadText(first) + " " + LoadText(second); }

// Holds the tree without owning it and does not test it, so it must be made with a tree that is
// not null.
class CTreeFiller {
public:
    explicit CTreeFiller(CTreeCtrl* tree) : m_pTree(tree) {}

    HTREEITEM Add(HTREEITEM parent, int image, const CString& text) {
        // Images come in pairs, the even one for the normal item and the next for the selected
        // one; 20, the highest used here, takes 20 and 21, the last of the 22. TVI_LAST keeps the
        // lines in the order of the calls.
        HTREEITEM item = m_pTree->InsertItem(text, image, image + 1, parent, TVI_LAST);
        if (item == nullptr)
            Trace("CDeviceControl::FillInformationTree() : InsertItem(\"%s\") failed\n",
                  static_cast<LPCSTR>(text));
        return item;
    }

private:
    CTreeCtrl* m_pTree;
};

// Takes the lines from one source only, the fullest that could be read: the information record,
// then the status record, then the two stored texts. Without any of them a single "not available"
// line is added, so the section is not left empty.
void AddDeviceLines(CTreeFiller& fill, HTREEITEM parent, const CDeviceInformation& info) {
    if (info.m_bInfoRecordValid) {
        const DeviceInformationRecord& r = info.m_infoRecord;
        fill.Add(parent, 4, Hex(IDS_VENDOR_ID, r.VendorId));
        fill.Add(parent, 4, Hex(IDS_PRODUCT_ID, r.ProductId));
        fill.Add(parent, 4, Plain(IDS_MODEL, GetModelName(r.ProductId)));
        fill.Add(parent, 4, Quoted(IDS_SERIAL_NUMBER, FieldText(r.Serial, sizeof r.Serial)));
        fill.Add(
            parent, 8,
            QuotedWithCheck(IDS_FIRMWARE, FieldText(r.FirmwareVersion, sizeof r.FirmwareVersion),
                            r.FirmwareCheck));
        fill.Add(parent, 8,
                 QuotedWithCheck(IDS_BOOT_LOADER, FieldText(r.BootVersion, sizeof r.BootVersion),
                                 r.BootCheck));
        CString label = LoadText(IDS_PHOTO_COUNTER), text;
        text.Format("%s 1 : %d", static_cast<LPCSTR>(label), static_cast<INT>(r.PhotoCounter1));
        fill.Add(parent, 14, text);
        text.Format("%s 2 : %d", static_cast<LPCSTR>(label), static_cast<INT>(r.PhotoCounter2));
        fill.Add(parent, 14, text);
        text.Format("%s : %hc%hc%hc%hc", static_cast<LPCSTR>(LoadText(IDS_HEAD_RESISTOR)),
                    FilterCharacter(static_cast<BYTE>(r.HeadResistor[0])),
                    FilterCharacter(static_cast<BYTE>(r.HeadResistor[1])),
                    FilterCharacter(static_cast<BYTE>(r.HeadResistor[2])),
                    FilterCharacter(static_cast<BYTE>(r.HeadResistor[3])));
        fill.Add(parent, 12, text);
        // The first counter is a DWORD and the others are WORDs, which are promoted to int in the
        // call, so %d fits all four. Counters 1200, 3, 0 and 7 show as "1200.3.0.7".
        text.Format("%s : %d.%d.%d.%d", static_cast<LPCSTR>(LoadText(IDS_INTERNAL_COUNTERS)),
                    static_cast<INT>(r.InternalCounter1), r.InternalCounter2, r.InternalCounter3,
                    r.InternalCounter4);
        fill.Add(parent, 6, text);
    } else if (info.m_bStatusRecordValid) {
        // This branch shows fewer lines than the one above: no boot loader, counters, head
        // resistor or check characters.
        const DeviceStatusRecord& r = info.m_statusRecord.Get();
        fill.Add(parent, 4, Hex(IDS_VENDOR_ID, r.VqVendorId));
        fill.Add(parent, 4, Hex(IDS_PRODUCT_ID, r.VqProductId));
        fill.Add(parent, 4, Plain(IDS_MODEL, GetModelName(r.VqProductId)));
        fill.Add(parent, 4, Quoted(IDS_SERIAL_NUMBER, FieldText(r.VqSerial, sizeof r.VqSerial)));
        fill.Add(parent, 8,
                 Quoted(IDS_FIRMWARE, FieldText(r.VqFirmwareVersion, sizeof r.VqFirmwareVersion)));
    } else if (!info.m_strFirmwareVersion.IsEmpty() && !info.m_strSerialNumber.IsEmpty()) {
        // Both texts must be present to get here; one alone falls through to the "not available"
        // line.
        fill.Add(parent, 8, Quoted(IDS_FIRMWARE, info.m_strFirmwareVersion));
        fill.Add(parent, 8, Quoted(IDS_SERIAL_NUMBER, info.m_strSerialNumber));
    } else {
        fill.Add(parent, 4, Joined(IDS_INFO_NOT_AVAILABLE, IDS_INFO_BLANK));
    }
}

// Only the status record is asked, even when the information record is valid. States 0 to 3 are
// added to the first text's id, so state 2 loads IDS_WIFI_STATE0 + 2 and the four ids must stay
// consecutive. Any higher state counts as not available.
CString WifiText(const CDeviceInformation& info) {
    if (info.m_bStatusRecordValid) {
        BYTE state = info.m_statusRecord.GetWifiStatus();
        if (state <= 3) return LoadText(IDS_WIFI_STATE0 + state);
    }
    return Joined(IDS_INFO_NOT_AVAILABLE, IDS_INFO_BLANK);
}

}  // namespace

// Adds a printer line with the device, Wi-Fi and driver sections below it, working from what info
// already holds. The tree is not cleared first, so a second call adds the lines again.
void CDeviceControl::FillInformationTree(CDeviceInformation* info, CTreeCtrl* tree,
                                         HTREEITEM parent) {
    if (info == nullptr || tree == nullptr) return;
    CTreeFiller fill(tree);
    // Null stands for a spooler description that could not be read; the uses below test for it and
    // show "not available" instead.
    const PRINTER_INFO_2A* printer =
        info->m_bPrinterInfoValid ? info->m_printerInfo.GetInfo() : nullptr;

    HTREEITEM top = fill.Add(parent, 0, Quoted(IDS_PRINTER_NAME, GetPrinterName()));
    if (top != nullptr) {
        fill.Add(top, 10, Quoted(IDS_PORT_NAME, GetPortName()));
        UINT shared = printer == nullptr                                 ? IDS_NOT_AVAILABLE
                      : (printer->Attributes & PRINTER_ATTRIBUTE_SHARED) ? IDS_YES
                                                                         : IDS_NO;
        fill.Add(top, 2, Quoted(IDS_SHARED, LoadText(shared)));
    } else {
        // Without the printer line its sections stand on their own.
        top = TVI_ROOT;
    }

    CString device = LoadText(IDS_DEVICE);
    if (!IsConnected()) device += " (" + LoadText(IDS_NOT_CONNECTED) + ")";
    // A section that could not be inserted gets no lines: a null parent would make the tree
    // control put them at the root.
    if (HTREEITEM section = fill.Add(top, 4, device)) AddDeviceLines(fill, section, *info);

    if (HTREEITEM section = fill.Add(top, 20, LoadText(IDS_WIFI)))
        fill.Add(section, 20, WifiText(*info));

    if (HTREEITEM section = fill.Add(top, 18, LoadText(IDS_DRIVER))) {
        LPCSTR driver = printer && printer->pDriverName ? printer->pDriverName : nullptr;
        // Both arms of the choice must be CString, which is why the driver name is wrapped; a
        // missing description and a missing driver name give the same text.
        fill.Add(section, 10,
                 Quoted(IDS_DRIVER_NAME, driver ? CString(driver) : LoadText(IDS_NOT_AVAILABLE)));
        fill.Add(section, 18, Quoted(IDS_PRODUCT_NAME, m_identity.GetProductName()));
        WORD version[4];
        CString text;
        // Only the first three of the four numbers are shown, so 2, 1, 4, 0 becomes "2.1.4". The
        // array is read only after the call has succeeded.
        if (m_identity.GetProductVersion(version))
            text.Format("%s : %d.%d.%d", static_cast<LPCSTR>(LoadText(IDS_PRODUCT_VERSION)),
                        version[0], version[1], version[2]);
        else
            text = Plain(IDS_PRODUCT_VERSION, LoadText(IDS_NOT_AVAILABLE));
        fill.Add(section, 18, text);
    }
}

// Writes the item and then, by recursion, its children one level deeper, so the file keeps the
// order of the tree. An item at depth 2 gets two tabs, its text and a line end, and its children
// get three tabs. A null argument writes nothing and counts as success.
BOOL WriteTreeItem(CTreeCtrl* tree, HTREEITEM item, CUnicodeTextFile* file, int depth) {
    if (tree == nullptr || item == nullptr || file == nullptr) return TRUE;
    BOOL ok = TRUE;
    // Writing goes on after a failure, but the &= keeps a FALSE once it has occurred, so the
    // caller learns that the file is incomplete.
    for (int i = 0; i < depth; ++i) ok &= file->WriteLine("\t");
    ok &= file->WriteLine(tree->GetItemText(item));
    ok &= file->WriteLine("\r\n");
    if (tree->ItemHasChildren(item))
        for (HTREEITEM child = tree->GetChildItem(item); child != nullptr;
             child = tree->GetNextSiblingItem(child))
            ok &= WriteTreeItem(tree, child, file, depth + 1);
    return ok;
}
