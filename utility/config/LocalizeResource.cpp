/*
 * Builds a resource from five named lists held by its element base, and keeps a list of such
 * resources that may also contain dialogs. Loading, archiving and parameters are left to the base
 * classes; the code here fixes which sub-objects exist, hands them out by type and copies them.
 */
#include "LocalizeResource.h"

#include "LocalizeDialog.h"
#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeResource, CLocalizeElement)

CLocalizeResource::CLocalizeResource(LPCTSTR name) : CLocalizeElement(name) {
    _SetClassName(_T("Resource"));
    // The names are what the getters and the XML loader search for, and the order is the archive
    // order and the index used by the copy constructor, so all of these change together.
    Add(new CLocalizeBitmaps(_T("Bitmaps")));
    Add(new CLocalizeControls(_T("Controls")));
    Add(new CLocalizeIcons(_T("Icons")));
    Add(new CLocalizeSubViews(_T("SubViews")));
    Add(new CLocalizeVirtualCtrls(_T("VirtualCtrls")));
}

CLocalizeResource::CLocalizeResource(const CLocalizeResource& source) : CLocalizeElement(source) {
    // AddCopy casts without a check, so each index must fit its class: 2 is the icon list because
    // "Icons" is the third one added above.
    AddCopy<CLocalizeBitmaps>(source, 0);
    AddCopy<CLocalizeControls>(source, 1);
    AddCopy<CLocalizeIcons>(source, 2);
    AddCopy<CLocalizeSubViews>(source, 3);
    AddCopy<CLocalizeVirtualCtrls>(source, 4);
}

CLocalizeResource::~CLocalizeResource() = default;

CLocalizeBitmaps* CLocalizeResource::GetBitmaps() const {
    // A failed lookup and an object of another class both end as null.
    return dynamic_cast<CLocalizeBitmaps*>(GetCustomObject(_T("Bitmaps")));
}

CLocalizeControls* CLocalizeResource::GetControls() const {
    return dynamic_cast<CLocalizeControls*>(GetCustomObject(_T("Controls")));
}

CLocalizeIcons* CLocalizeResource::GetIcons() const {
    return dynamic_cast<CLocalizeIcons*>(GetCustomObject(_T("Icons")));
}

CLocalizeSubViews* CLocalizeResource::GetSubViews() const {
    return dynamic_cast<CLocalizeSubViews*>(GetCustomObject(_T("SubViews")));
}

CLocalizeVirtualCtrls* CLocalizeResource::GetVirtualCtrls() const {
    return dynamic_cast<CLocalizeVirtualCtrls*>(GetCustomObject(_T("VirtualCtrls")));
}

CLocalizeResources::CLocalizeResources(LPCTSTR name) {
    _SetClassName(_T("Resources"));
    _Localize(name);
}

CLocalizeResources::CLocalizeResources(const CLocalizeResources& source) : CContainer() {
    CLocalizeSupport::CopyState(*this, source);
    SetLoadAdding(source.GetLoadAdding());
    SetDeleteAll(source.GetDeleteAll());
    for (int i = 0; i < source.GetCount(); ++i) {
        CCustomObject* item = source.GetCustomObject(i);
        // Dialogs are tested first, because one that also passes as a CLocalizeResource would be
        // copied as a plain resource. An item that is neither is left out, which moves later items
        // to lower indexes in the copy.
        if (auto* dialog = dynamic_cast<CLocalizeDialog*>(item))
            Add(new CLocalizeDialog(*dialog));
        else if (auto* resource = dynamic_cast<CLocalizeResource*>(item))
            Add(new CLocalizeResource(*resource));
    }
}

CLocalizeResources::~CLocalizeResources() = default;

CCustomObject* CLocalizeResources::CreateCustomObject() {
    return new CLocalizeResource(_T("Resource"));
}

CLocalizeResource* CLocalizeResources::GetLocalizeResource(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<CLocalizeResource*>(GetCustomObject(index));
}

CLocalizeResource* CLocalizeResources::GetLocalizeResource(LPCTSTR name) const {
    return dynamic_cast<CLocalizeResource*>(GetCustomObject(name));
}
