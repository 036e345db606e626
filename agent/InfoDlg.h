// The information of one printer: its tree, Export... to a "*.Info" file and, for
// a USB printer, Logs... to a "*.Log" file.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

class CDeviceControl;
class CDeviceInformation;

class CInfoDlg : public CDialog {
public:
    CInfoDlg(CDeviceControl* control, CDeviceInformation* information, CWnd* parent = nullptr);

    // The text's extent in the control's own DC; {0, 0} without the control.
    void GetLabelSize(SIZE* size, const CString& text, int controlId);
    CTreeCtrl& GetTree() { return m_tree; }

protected:
    BOOL OnInitDialog() override;
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnHelpInfo(tagHELPINFO* pHelpInfo);
    afx_msg void OnButton1();
    afx_msg void OnButton2();
    DECLARE_MESSAGE_MAP()

private:
    CDeviceControl* m_pControl;
    CDeviceInformation* m_pInformation;
    CImageList m_images;
    CFont m_font;
    CTreeCtrl m_tree;
};
