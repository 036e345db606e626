// Applets that live in the notification area: each owns one icon with its tip
// and popup menu; one hidden window per process takes the icons' mouse
// notifications and hands each to its applet; Run shows the icons and runs the
// message loop until the last applet closes.
//
// One source, built into each deliverable that needs it in the deliverable's
// text width. The agent's applet is made in the agent's form (see Form).
#pragma once

#include <afxwin.h>
#include <shellapi.h>

#include "BasewerkApi.h"

template <class T>
class TLinkedClassIterator;

// A class-wide list of the objects of T, newest first, each with an identifier
// that is never reused.
template <class T>
class TLinkedClass {
public:
    // No object bears the identifier looked for.
    class BadIndex {};

    TLinkedClass() : m_nID(s_nNextID++), m_pNext(s_pHead) { s_pHead = this; }
    virtual ~TLinkedClass() {
        for (TLinkedClass** link = &s_pHead; *link; link = &(*link)->m_pNext) {
            if (*link == this) {
                *link = m_pNext;
                break;
            }
        }
    }
    TLinkedClass(const TLinkedClass&) = delete;
    TLinkedClass& operator=(const TLinkedClass&) = delete;

    DWORD GetID() const { return m_nID; }

    // The object bearing nID; BadIndex when none does.
    static T* FindByID(DWORD nID) {
        for (TLinkedClass* p = s_pHead; p; p = p->m_pNext)
            if (p->m_nID == nID) return static_cast<T*>(p);
        throw BadIndex();
    }

    // Once no object is left, the next identifier is 0 again, as at the program's
    // start: for tests that share one process.
    static void ResetIdentifiers() {
        if (!s_pHead) s_nNextID = 0;
    }

private:
    friend class TLinkedClassIterator<T>;
    DWORD m_nID;
    TLinkedClass* m_pNext;
    static inline TLinkedClass* s_pHead = nullptr;
    static inline DWORD s_nNextID = 0;
};

// Walks the list from the newest object; the end is a null position.
template <class T>
class TLinkedClassIterator {
public:
    // A null position was dereferenced.
    class NullIterator {};

    TLinkedClassIterator() : m_pPos(TLinkedClass<T>::s_pHead) {}
    bool AtEnd() const { return m_pPos == nullptr; }
    T& operator*() const {
        if (!m_pPos) throw NullIterator();
        return *static_cast<T*>(m_pPos);
    }
    T* operator->() const { return &**this; }
    TLinkedClassIterator& operator++() {
        if (!m_pPos) throw NullIterator();
        m_pPos = m_pPos->m_pNext;
        return *this;
    }

private:
    TLinkedClass<T>* m_pPos;
};

class BASEWERK_API CTaskBarApplet : public TLinkedClass<CTaskBarApplet> {
public:
    // The standard form, or the agent's: there the hidden window's class has the
    // agent's name, the loop is the plain GetMessage loop, and the menu is left to
    // ReleaseMenu after the command was handled (no command 30000). The window and
    // the loop, made once per program, follow the form of the newest applet.
    enum class Form { Standard, Agent };

    // pWnd owns the applet's popup menu; the applet does not own it.
    explicit CTaskBarApplet(CWnd* pWnd, Form form = Form::Standard);
    ~CTaskBarApplet() override;

    virtual CString GetTrayTip() = 0;
    virtual HICON GetTrayIcon() = 0;
    // A new popup menu object; the default holds "&Close" (command 1).
    virtual CMenu* GetMenu();
    // Destroys the menu and deletes the object; a null menu is ignored.
    virtual void ReleaseMenu(CMenu* pMenu);
    virtual bool InitInstance(char* cmdLine);
    // Command 1 closes the applet.
    virtual void HandleMenuCommand(int command);
    virtual void OnLeftButtonDown();
    virtual void OnLeftButtonUp();
    virtual void OnRightButtonDown();
    // Shows the menu.
    virtual void OnRightButtonUp();
    virtual void OnLeftDoubleClick();
    virtual void OnRightDoubleClick();
    virtual void OnMouseMove();
    // Tells the user about a notification it does not know.
    virtual void OnUnknownMessage(long event);

    // Makes the hidden window, initialises every applet, shows the icons and runs
    // the message loop. Returns the quit code, or 1 when initialisation failed.
    // The command line is 8-bit text in both widths.
    static int Run(HINSTANCE hInstance, char* cmdLine);

    CWnd* GetWnd();

    static HINSTANCE s_hInstance;
    static HWND s_hWnd;
    static int s_nActiveApps;
    static UINT s_uNotificationMessageID;

protected:
    void ShowMenu();
    // Removes the icon; the last applet to close ends the message loop.
    void CloseApplet();
    // Sends the icon and tip to the shell again; whether it took them.
    BOOL UpdateShellInfo();

private:
    void AddIcon();
    void RemoveIcon();
    bool SetShellNotification(unsigned long message);
    CString SafeGetTrayTip();

    static bool Initialise(HINSTANCE hInstance, char* cmdLine);
    static bool CreateAppWindow();
    static bool InitInstances(char* cmdLine);
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    CWnd* m_pWnd;
    Form m_form;
    static inline Form s_form = Form::Standard;
};
