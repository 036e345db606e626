// The localised description of one application: its named resources and its
// dialogs. The application configuration owns one per application and fills its
// dialog list from the dialog files it finds.
#pragma once

#include "BasewerkApi.h"
#include "LocalizeDialog.h"
#include "LocalizeElement.h"
#include "LocalizeResource.h"

class BASEWERK_API CLocalizeApp : public CLocalizeElement {
    DECLARE_DYNAMIC(CLocalizeApp)

public:
    explicit CLocalizeApp(LPCTSTR name);
    CLocalizeApp(const CLocalizeApp& source);
    CLocalizeApp& operator=(const CLocalizeApp&) = delete;
    ~CLocalizeApp() override;

    CLocalizeResources* GetResources() const;
    CLocalizeDialogs* GetDialogs() const;
};
