// A named resource of a localised application: its bitmaps, controls, icons,
// views and virtual controls; and the list of them.
#pragma once

#include "BasewerkApi.h"
#include "LocalizeBitmap.h"
#include "LocalizeControl.h"
#include "LocalizeElement.h"
#include "LocalizeIcon.h"
#include "LocalizeSubView.h"
#include "LocalizeVirtualCtrl.h"

class BASEWERK_API CLocalizeResource : public CLocalizeElement {
    DECLARE_DYNAMIC(CLocalizeResource)

public:
    explicit CLocalizeResource(LPCTSTR name);
    CLocalizeResource(const CLocalizeResource& source);
    CLocalizeResource& operator=(const CLocalizeResource&) = delete;
    ~CLocalizeResource() override;

    CLocalizeBitmaps* GetBitmaps() const;
    CLocalizeControls* GetControls() const;
    CLocalizeIcons* GetIcons() const;
    CLocalizeSubViews* GetSubViews() const;
    CLocalizeVirtualCtrls* GetVirtualCtrls() const;
};

class BASEWERK_API CLocalizeResources : public CContainer {
public:
    explicit CLocalizeResources(LPCTSTR name);
    // Dialogs in the list are copied as dialogs.
    CLocalizeResources(const CLocalizeResources& source);
    CLocalizeResources& operator=(const CLocalizeResources&) = delete;
    ~CLocalizeResources() override;

    // Null past the end, or when no item has the name (case-sensitive).
    CLocalizeResource* GetLocalizeResource(int index) const;
    CLocalizeResource* GetLocalizeResource(LPCTSTR name) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
