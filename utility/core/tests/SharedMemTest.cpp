// Shared blocks between two processes of one machine root (ownership, zeroing,
// change callbacks only in the process that did not write), the file over a
// block, and the vortex's records and count.
#include <gtest/gtest.h>
#include <tchar.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CollectionsTestSupport.h"
#include "SharedMemFile.h"
#include "Vortex.h"

namespace {

#ifdef UNICODE
const char kChild[] = "basewerk_shared_childU";
#else
const char kChild[] = "basewerk_shared_child";
#endif

// The shared-memory program in its host role, started with a Windows command
// line in this machine root; it starts the guest role itself, so that both
// processes use the root from their start.
struct Host {
    PROCESS_INFORMATION pi{};
    BOOL started = FALSE;

    Host() {
        const std::string program = plat::testing::BuiltProgram(kChild);
        std::string line = "\"" + program + "\" host \"" + program + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        started = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &pi);
    }
    ~Host() {
        if (!started) return;
        DWORD code = 0;
        if (::GetExitCodeProcess(pi.hProcess, &code) && code == STILL_ACTIVE)
            ::TerminateProcess(pi.hProcess, 1);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
    DWORD Finish() {
        EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(::GetExitCodeProcess(pi.hProcess, &code));
        return code;
    }
};

Bytes BlockBytes(CSharedMem& mem) {
    Bytes bytes(mem.GetSize());
    DWORD done = 0;
    EXPECT_TRUE(mem.SafeRead(bytes.data(), mem.GetSize(), &done, 0));
    bytes.resize(done);
    return bytes;
}

// The host owns a zeroed block named by a GUID; the guest shares its bytes
// without owning them; each one's write runs the other's callbacks and never its
// own (the exit codes of SharedMemChild.cpp name each check).
TEST(WIDTH_SUITE(SharedMem), TalksWithAnotherProcess) {
    Host host;
    ASSERT_TRUE(host.started);
    EXPECT_EQ(host.Finish(), 0u);
}

struct RangeCase {
    DWORD count, offset;
    bool ok;
    DWORD done;
};

TEST(WIDTH_SUITE(SharedMem), ReadsAndWritesWithinTheBlock) {
    CSharedMem mem(16, _T("Basewerk_Ranges"));
    ASSERT_TRUE(mem.IsInitialized());
    EXPECT_TEXT(mem.GetName(), _T("Basewerk_Ranges"));
    EXPECT_EQ(mem.GetSize(), 16u);
    // clang-format off
    const RangeCase cases[] = {
        {4,  0,  true,  4},
        {16, 0,  true,  16},
        {10, 12, true,  4},   // cut to the rest
        {1,  15, true,  1},
        {1,  16, false, 0},   // at the end
        {4,  99, false, 0},
    };
    // clang-format on
    const std::string source = "ABCDEFGHIJKLMNOP";
    for (const RangeCase& c : cases) {
        DWORD done = 77;
        EXPECT_EQ(mem.Write(source.data(), c.count, &done, c.offset), c.ok) << c.offset;
        EXPECT_EQ(done, c.done);
        char read[16] = {0};
        done = 77;
        EXPECT_EQ(mem.Read(read, c.count, &done, c.offset), c.ok) << c.offset;
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(std::string(read, done), source.substr(0, c.done));
    }

    // A second object of the same name shares the bytes without owning them.
    CSharedMem second(16, _T("Basewerk_Ranges"));
    EXPECT_FALSE(second.GetOwner());
    Bytes seen = BlockBytes(second);
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "ABCDEFGHIJKLABCA");
    mem.Free();
    EXPECT_EQ(BlockBytes(second), Bytes(16, 0));

    // The block keeps its creator's size: an object that asks for more fails its
    // set-up and reads and writes nothing.
    CSharedMem larger(32, _T("Basewerk_Ranges"));
    EXPECT_FALSE(larger.IsInitialized());
    EXPECT_EQ(larger.GetSize(), 0u);
    char byte = 0;
    DWORD done = 5;
    EXPECT_FALSE(larger.Read(&byte, 1, &done, 0));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(larger.SafeWrite(&byte, 1, &done, 0));

    // A second unnamed block is another block. Nobody writes to it, so its
    // protected flag is only what this thread makes of it.
    CSharedMem a, b;
    EXPECT_NE(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetSize(), 4096u);
    EXPECT_FALSE(a.Protected());
    a.Protect();
    EXPECT_TRUE(a.Protected());
    a.UnProtect();
    EXPECT_FALSE(a.Protected());
}

// The cause of the CFileException* that fn throws, or -1 for a memory exception,
// -2 for a not-supported one, 0 when none.
template <typename Fn>
int ExceptionOf(Fn fn) {
    try {
        fn();
    } catch (CFileException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CMemoryException* e) {
        e->Delete();
        return -1;
    } catch (CNotSupportedException* e) {
        e->Delete();
        return -2;
    }
    return 0;
}

TEST(WIDTH_SUITE(SharedMemFile), IsAFileOverTheBlock) {
    CSharedMemFile file(32, _T("Basewerk_File"));
    ASSERT_TRUE(file.IsInitialized());
    EXPECT_FALSE(file.FileAlreadyExists());
    EXPECT_NE(file.GetCallBacks(), nullptr);
    EXPECT_EQ(file.GetLength(), 32u);
    EXPECT_EQ(file.Seek(0, CFile::end), 32u);
    EXPECT_EQ(ExceptionOf([&] { file.Seek(1, CFile::end); }), CFileException::badSeek);
    EXPECT_EQ(ExceptionOf([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
    char buffer[8];
    EXPECT_EQ(ExceptionOf([&] { file.Read(buffer, 8); }), -1);  // at the very end
    EXPECT_EQ(file.Seek(0, 7), static_cast<ULONGLONG>(-1));
    EXPECT_EQ(ExceptionOf([&] { file.SetLength(8); }), -2);
    EXPECT_EQ(ExceptionOf([&] { file.Duplicate(); }), -2);

    // Through archives, as file code uses it; a write past the end is cut.
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<LONG>(0x01020304);
        ar.Close();
    }
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(file.Seek(28, CFile::begin), 28u);
    file.Write("123456", 6);
    EXPECT_EQ(file.GetPosition(), 32u);
    file.SeekToBegin();
    EXPECT_EQ(file.Read(nullptr, 4), 0u);
    EXPECT_EQ(file.Read(buffer, 0), 0u);
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{4, 3, 2, 1}));
    file.Seek(-4, CFile::end);
    EXPECT_EQ(file.Read(buffer, 8), 4u);
    EXPECT_EQ(std::string(buffer, 4), "1234");

    CSharedMemFile again(32, _T("Basewerk_File"));
    EXPECT_TRUE(again.FileAlreadyExists());

    file.Close();
    EXPECT_FALSE(file.IsInitialized());
    EXPECT_FALSE(file.FileAlreadyExists());
    EXPECT_EQ(file.GetCallBacks(), nullptr);
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    file.Lock();  // nothing to lock
    file.Unlock();
    file.Close();  // once more: nothing
}

Bytes ItemBytes(CVortexItem& item) {
    CMemFile* data = item.GetData();
    Bytes bytes(static_cast<size_t>(data->GetLength()));
    data->SeekToBegin();
    if (!bytes.empty()) data->Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

TEST(WIDTH_SUITE(Vortex), ItemsAreByteRecords) {
    CVortexItem item;
    item.StoreChar('x');
    item.StoreInt(0x01020304);
    item.StoreInt(-2);
    item.StoreString(_T("abc"));
    item.StoreString(nullptr);
    item.StoreString(_T(""));
    EXPECT_EQ(ItemBytes(item), (Bytes{'x', 4,   3,   2,   1, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0,
                                      0,   'a', 'b', 'c', 0, 0,    0,    0,    0,    0, 0, 0}));
    item.GetData()->SeekToBegin();
    EXPECT_EQ(item.LoadChar(), 'x');
    EXPECT_EQ(item.LoadInt(), 0x01020304);
    EXPECT_EQ(item.LoadInt(), -2);
    EXPECT_TEXT(item.LoadStringW(), _T("abc"));
    EXPECT_TEXT(item.LoadStringW(), _T(""));
    EXPECT_TEXT(item.LoadStringW(), _T(""));
    // Past the end: zeros and empty texts.
    EXPECT_EQ(item.LoadChar(), 0);
    EXPECT_EQ(item.LoadInt(), 0);

    // A count beyond the bytes held gives what there is.
    CVortexItem cut;
    cut.StoreInt(1000000);
    cut.StoreChar('q');
    cut.GetData()->SeekToBegin();
    EXPECT_TEXT(cut.LoadStringW(), _T("q"));

    // A long text comes back whole.
    CString longText(_T('w'), 3000);
    CVortexItem large;
    large.StoreString(longText);
    large.GetData()->SeekToBegin();
    EXPECT_EQ(large.LoadStringW().GetLength(), 3000);
}

TEST(WIDTH_SUITE(Vortex), QueuesItemsAndFlushesTheirCount) {
    CSharedMem reader(64, _T("Basewerk_Vortex"));
    CVortex vortex(64, _T("Basewerk_Vortex"));
    auto countInBlock = [&] {
        Bytes bytes = BlockBytes(reader);
        bytes.resize(4);
        return bytes;
    };
    EXPECT_EQ(vortex.GetCount(), 0);
    EXPECT_EQ(vortex.Get(), nullptr);
    vortex.DeleteFirst();  // nothing to delete
    std::vector<CVortexItem*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(new CVortexItem());
        items.back()->StoreInt(i);
        EXPECT_EQ(vortex.Add(items.back()), i);
    }
    EXPECT_EQ(vortex.GetCount(), 3);
    std::unique_ptr<CVortexItem> head(vortex.Get());
    EXPECT_EQ(head.get(), items[0]);
    EXPECT_EQ(vortex.GetCount(), 2);
    vortex.DeleteFirst();
    EXPECT_EQ(vortex.GetCount(), 1);
    vortex.Add(head.release());
    vortex.Add(new CVortexItem());
    vortex.Flush();
    EXPECT_EQ(vortex.GetCount(), 0);
    EXPECT_EQ(countInBlock(), (Bytes{3, 0, 0, 0}));
    vortex.Flush();
    EXPECT_EQ(countInBlock(), (Bytes{0, 0, 0, 0}));

    // Items left in the queue go with the vortex.
    CVortex other(16);
    other.Add(new CVortexItem());
}

}  // namespace
