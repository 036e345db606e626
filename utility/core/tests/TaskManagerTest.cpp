// The process list over real child processes of the machine root, in the build's
// text width, on a system of each family: the 9x family lists from the tool-help
// snapshot, the NT family from the performance data.
#include <gtest/gtest.h>
#include <machine/Clock.h>
#include <machine/Root.h>

#include <memory>
#include <string>

#include "Dictionary.h"
#include "TaskManager.h"

namespace {

// A generous bound on waits for the other process: never reached when things work.
// On the layer's clock, which some tests speed up twenty times: still six seconds
// of real time for a child to start on a loaded machine.
constexpr DWORD kPatience = 120000;
const TCHAR kChildName[] = _T("BASEWERK_TASK_CHILD.EXE");

// The helper program, started with a mode and a window title; ready once it
// has signalled.
struct Child {
    PROCESS_INFORMATION pi{};
    HANDLE event = nullptr;

    explicit Child(const std::string& mode, const std::string& title = "") {
        static int count = 0;
        std::string name = "BasewerkTaskChild-" + std::to_string(++count);
        event = CreateEventA(nullptr, FALSE, FALSE, name.c_str());
        std::string line = std::string("\"") + TASK_CHILD_PATH + "\" " + mode + " " + name +
                           (title.empty() ? "" : " \"" + title + "\"");
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi))
            ADD_FAILURE() << "CreateProcess: " << GetLastError();
        else if (WaitForSingleObject(event, kPatience) != WAIT_OBJECT_0)
            ADD_FAILURE() << "the child did not start";
    }
    DWORD Id() const { return pi.dwProcessId; }
    CString IdText() const {
        CString text;
        text.Format(_T("%lu"), static_cast<unsigned long>(pi.dwProcessId));
        return text;
    }
    // The exit code once ended; STILL_ACTIVE when it runs on.
    DWORD Finish(DWORD wait = kPatience) {
        WaitForSingleObject(pi.hProcess, wait);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    ~Child() {
        if (pi.hProcess) {
            TerminateProcess(pi.hProcess, 9);
            WaitForSingleObject(pi.hProcess, kPatience);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        if (event) CloseHandle(event);
    }
};

class TaskManagerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { plat::SetSetting("version", GetParam()); }
    void TearDown() override { plat::SetClockSpeed(1); }
    CTaskManager m_tasks;
};

TEST_P(TaskManagerTest, ListsProcessesWithTheirWindowsAndFindsThemEveryWay) {
    Child windowed("obey", "Task window");
    Child hidden("hidden");
    m_tasks.List();
    EXPECT_GE(m_tasks.GetTaskCount(), 3);
    EXPECT_EQ(m_tasks.GetTaskInfo(-1), nullptr);
    EXPECT_EQ(m_tasks.GetTaskInfo(256), nullptr);
    EXPECT_NE(m_tasks.GetTaskInfo(255), nullptr);

    CTaskInfo* self = m_tasks.Find(GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetFlags(), 0u);

    CTaskInfo* task = m_tasks.Find(windowed.Id());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetProcessName().CompareNoCase(kChildName), 0);
    EXPECT_EQ(task->GetWindowTitle(), CString(_T("Task window")));
    EXPECT_NE(task->GetHwnd(), nullptr);
    const _TASK_LIST infos = task->GetInfos();
    EXPECT_EQ(infos.dwProcessId, windowed.Id());
    EXPECT_EQ(CString(infos.WindowTitle), CString(_T("Task window")));

    // A process without a window keeps no handle and no title.
    CTaskInfo* quiet = m_tasks.Find(hidden.Id());
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->GetHwnd(), nullptr);
    EXPECT_EQ(quiet->GetWindowTitle(), CString());

    // By kind and value, and by dictionary item.
    const CString id = windowed.IdText();
    struct Case {
        LPCTSTR kind;
        LPCTSTR value;
        bool found;
    } cases[] = {{_T("pid"), id, true},
                 {_T("PROCESS"), kChildName, true},
                 {_T("Process"), _T("none.exe"), false},
                 {_T("WINDOW"), id, false},
                 {_T("PID"), _T("0"), false},
                 {nullptr, id, false},
                 {_T("PID"), nullptr, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(m_tasks.Find(c.kind, c.value) != nullptr, c.found) << (&c - cases);
        if (c.kind && c.value) {
            CDictionaryItem item(c.kind, c.value);
            EXPECT_EQ(m_tasks.Find(&item) != nullptr, c.found);
        }
    }
    EXPECT_TRUE(m_tasks.Exists(kChildName));
    EXPECT_TRUE(m_tasks.Exists(hidden.Id()));
    EXPECT_FALSE(m_tasks.Exists(_T("none.exe")));
    EXPECT_EQ(m_tasks.Find(static_cast<LPCTSTR>(nullptr), false), nullptr);

    // A snapshot that only counts keeps the entries of the last full one.
    m_tasks.RefreshContent(true);
    EXPECT_GE(m_tasks.GetTaskCount(), 3);
    EXPECT_EQ(m_tasks.Find(kChildName, true)->GetProcessName().CompareNoCase(kChildName), 0);
}

TEST_P(TaskManagerTest, KillsByIdNameAndDictionary) {
    {
        // Without force, a window is asked to close.
        Child child("obey", "Close me");
        EXPECT_TRUE(m_tasks.Kill(child.Id(), false));
        EXPECT_EQ(child.Finish(), 0u);
    }
    {
        Child child("ignore", "Stubborn");
        EXPECT_TRUE(m_tasks.Kill(child.Id(), false));
        EXPECT_EQ(child.Finish(300), static_cast<DWORD>(STILL_ACTIVE));
        EXPECT_TRUE(m_tasks.Kill(kChildName, true));
        EXPECT_EQ(child.Finish(), 1u);
    }
    {
        // KillTask searches the entries of the last full snapshot.
        Child child("hidden");
        m_tasks.List();
        EXPECT_TRUE(m_tasks.KillTask(kChildName, true));
        EXPECT_EQ(child.Finish(), 1u);
    }
    {
        // The first item that finds a process decides.
        Child child("ignore", "By dictionary");
        CDictionary dictionary;
        dictionary.Add(_T("PID"), _T("2147483647"));
        dictionary.Add(_T("PROCESS"), kChildName);
        EXPECT_TRUE(m_tasks.Kill(&dictionary, true));
        EXPECT_EQ(child.Finish(), 1u);
        EXPECT_FALSE(m_tasks.Kill(&dictionary, true));
    }
    EXPECT_FALSE(m_tasks.Kill(static_cast<DWORD>(0x7FFFFFFF), true));
    EXPECT_FALSE(m_tasks.Kill(_T("none.exe"), true));
}

TEST_P(TaskManagerTest, MessagesReachTheProcessWindows) {
    Child child("obey", "Listener");
    EXPECT_FALSE(m_tasks.SendMessageW(0x7FFFFFFF, WM_CLOSE, 0, 0));
    EXPECT_FALSE(m_tasks.SendMessageW(_T("none.exe"), WM_CLOSE, 0, 0));
    EXPECT_TRUE(m_tasks.SendMessageW(static_cast<int>(child.Id()), WM_CLOSE, 0, 0));
    EXPECT_EQ(child.Finish(), 0u);

    Child second("obey", "Listener 2");
    CDictionary dictionary;
    dictionary.Add(_T("PID"), second.IdText());
    m_tasks.SendMessageW(&dictionary, CTaskManager::TerminateRequest, 0, 0);
    EXPECT_EQ(second.Finish(), 66u);
}

TEST_P(TaskManagerTest, TerminateAsksFirstAndKillsAfterTheTimeout) {
    plat::SetClockSpeed(20);
    EXPECT_TRUE(m_tasks.Terminate(0x7FFFFFFF, 1000, true));
    {
        Child child("obey", "Ends when asked");
        EXPECT_TRUE(m_tasks.Terminate(static_cast<int>(child.Id()), 60000, true));
        EXPECT_EQ(child.Finish(), 66u);
    }
    {
        Child child("ignore", "Never ends");
        EXPECT_TRUE(m_tasks.Terminate(kChildName, 2000, true));
        EXPECT_EQ(child.Finish(), 1u);
    }
    {
        Child child("ignore", "Never ends either");
        CDictionary dictionary;
        dictionary.Add(_T("PID"), child.IdText());
        m_tasks.Terminate(&dictionary, 500, true);
        EXPECT_EQ(child.Finish(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, TaskManagerTest, ::testing::Values("98", "xpsp2"));

}  // namespace
