/*
 * Tests file access through the Windows calls: opening and creating, sharing between handles and
 * processes, reading, writing and seeking, attributes and times, then copying, moving and
 * deleting. Each test works in the fixture's folder, where helpers set up files and read contents
 * back apart from the handle under test. Many tests run a table of cases and check both the result
 * and the last error, which is read straight after the call, before another one can replace it.
 * Within a test, later steps often build on the files or the pointer position that earlier ones
 * left.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <string>

#include "FilesTestSupport.h"
#include "plat/FileObject.h"
#include "plat/Handles.h"

using files_test::Folder;
using files_test::ReadText;
using files_test::WriteText;

namespace {

class Files : public Folder {
protected:
    // Opens a name inside the test's folder with no security attributes and no template. The
    // caller closes the handle.
    HANDLE Open(std::u16string_view name, DWORD access, DWORD share, DWORD disposition,
                DWORD flags = FILE_ATTRIBUTE_NORMAL) {
        return CreateFileW(At(name).c_str(), access, share, nullptr, disposition, flags, nullptr);
    }
};

// ---- create dispositions --------------------------------------------------------------------

TEST_F(Files, CreateDispositionsFollowWindows) {
    // One disposition, tried on a file that exists or does not.
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;        // last error after the call
        const char* after;  // contents afterwards
    } cases[] = {
        {CREATE_NEW, false, true, 0, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, 0, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, 0, "old"},
        {OPEN_ALWAYS, false, true, 0, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, 0, ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        std::u16string name = u"d0.txt";
        // Each case has its own file, d0 to d9, so none sees what another left. The single digit
        // allows ten cases; an eleventh would get a colon in its name.
        name[1] = static_cast<char16_t>(u'0' + i++);
        if (c.exists) {
            ASSERT_TRUE(WriteText(At(name), "old"));
        }
        // An odd value, so that an expected 0 shows that a successful open clears the last error
        // instead of leaving it alone.
        SetLastError(12345);
        HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        // A null after means that the refused call must not have left a file behind.
        if (c.after) {
            EXPECT_EQ(ReadText(At(name)), c.after);
        } else {
            EXPECT_EQ(GetFileAttributesW(At(name).c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

// The set-up makes one folder, one read-only file and one hidden file; x.txt is never created,
// since each case that names it must fail.
TEST_F(Files, CreateFileRefusalsCarryWindowsErrors) {
    ASSERT_TRUE(CreateDirectoryW(At(u"sub").c_str(), nullptr));
    ASSERT_TRUE(WriteText(At(u"ro.txt"), "x"));
    ASSERT_TRUE(SetFileAttributesW(At(u"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(WriteText(At(u"hidden.txt"), "x"));
    ASSERT_TRUE(SetFileAttributesW(At(u"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // The less obvious rows: a disposition outside 1 to 5 is an invalid parameter,
    // TRUNCATE_EXISTING without write access is one too, and CREATE_ALWAYS on a hidden file is
    // denied unless the call names the hidden attribute as well.
    struct Case {
        const char16_t* name;
        DWORD access;
        DWORD disposition;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {u"missing\\x.txt", GENERIC_WRITE, CREATE_ALWAYS, 0, ERROR_PATH_NOT_FOUND},
        {u"x.txt", GENERIC_WRITE, 0, 0, ERROR_INVALID_PARAMETER},
        {u"x.txt", GENERIC_WRITE, 6, 0, ERROR_INVALID_PARAMETER},
        {u"sub", GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
        {u"sub", GENERIC_READ, CREATE_NEW, FILE_FLAG_BACKUP_SEMANTICS, ERROR_FILE_EXISTS},
        {u"ro.txt", GENERIC_WRITE, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
        {u"ro.txt", GENERIC_READ, CREATE_ALWAYS, 0, ERROR_ACCESS_DENIED},
        {u"hidden.txt", GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, ERROR_ACCESS_DENIED},
        {u"x.txt", GENERIC_WRITE, TRUNCATE_EXISTING, 0, ERROR_FILE_NOT_FOUND},
        {u"ro.txt", GENERIC_READ, TRUNCATE_EXISTING, 0, ERROR_INVALID_PARAMETER},
        {u"bad|name", GENERIC_WRITE, CREATE_ALWAYS, 0, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.error));
        HANDLE h = Open(c.name, c.access, 0, c.disposition, c.flags);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
        // Reached with a live handle only if a case wrongly succeeds; closing it keeps that
        // failure from causing sharing errors in later cases.
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    // What does open: a read-only file for reading, a hidden one when asked again,
    // a folder with backup semantics.
    HANDLE h = Open(u"ro.txt", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // The same call as in the table except for the attribute, which now matches the file's own.
    h = Open(u"hidden.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // Also finds the folder under a name in other letter case.
    h = Open(u"SUB", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 1;
    char byte;
    // The folder's handle is valid, but there is no data in it to read.
    EXPECT_FALSE(ReadFile(h, &byte, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FUNCTION));
    CloseHandle(h);
}

TEST_F(Files, NarrowNamesGoThroughTheAnsiCodePage) {
    // Byte E9 is é in page 1252, the default ANSI page.
    HANDLE h = CreateFileA("caf\xe9.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // Looks the file up by its wide name in capitals, which shows both that the byte was converted
    // and that case is ignored beyond ASCII.
    EXPECT_NE(GetFileAttributesW(At(u"CAF\u00c9.TXT").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(DeleteFileA("CAF\xc9.txt"));
}

// ---- sharing ------------------------------------------------------------------------------------

TEST_F(Files, SharingModesAreEnforcedBetweenHandles) {
    ASSERT_TRUE(WriteText(At(u"shared.txt"), "x"));
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
    constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
    // Two opens of the same file in order; second tells whether the later one succeeds.
    struct Case {
        DWORD access1, share1, access2, share2;
        bool second;
    } cases[] = {
        {R, SR, R, SR, true},
        {R, SR, W, SR, false},  // the first does not share writing
        {W, SR, R, SR, false},  // the second does not let the first write
        {W, SR, R, SR | SW, true},
        {R | W, 0, R, SR | SW, false},
        {R | W, 0, 0, 0, true},  // attributes only: no data access, no conflict
        {R, SR | SW, DELETE, SR | SW, false},
        {R, SR | SW | SD, DELETE, SR | SW, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2);
        // The first open has nothing to conflict with, so a failure here would mean a handle left
        // over from an earlier case.
        HANDLE first = Open(u"shared.txt", c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open(u"shared.txt", c.access2, c.share2, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second);
        if (second == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        } else {
            CloseHandle(second);
        }
        CloseHandle(first);
        // Once the first handle is closed, nothing stands in the way.
        second = Open(u"shared.txt", c.access2, c.share2, OPEN_EXISTING);
        EXPECT_NE(second, INVALID_HANDLE_VALUE);
        CloseHandle(second);
    }
}

TEST_F(Files, DeleteAndMoveNeedDeleteSharing) {
    ASSERT_TRUE(WriteText(At(u"busy.txt"), "x"));
    // Shares reading and writing but not deletion, and that alone is what stops both calls below;
    // a move counts as a deletion of the old name.
    HANDLE h = Open(u"busy.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(At(u"busy.txt").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileW(At(u"busy.txt").c_str(), At(u"moved.txt").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    // Copying only reads, which the handle shares.
    EXPECT_TRUE(CopyFileW(At(u"busy.txt").c_str(), At(u"copy.txt").c_str(), TRUE));
    CloseHandle(h);

    h = Open(u"busy.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The handle stays open through the move and the delete; sharing deletion is enough for both.
    EXPECT_TRUE(MoveFileW(At(u"busy.txt").c_str(), At(u"moved.txt").c_str()));
    EXPECT_TRUE(DeleteFileW(At(u"moved.txt").c_str()));
    CloseHandle(h);
}

// The parent holds a write handle that shares only reading, and a forked child tries opens of its
// own against it.
TEST_F(Files, SharingHoldsAcrossProcesses) {
    ASSERT_TRUE(WriteText(At(u"locked.txt"), "x"));
    HANDLE h = Open(u"locked.txt", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::u16string path = At(u"locked.txt");
    // The child reports the results of its opens in its exit code.
    auto childResult = [&](DWORD access, DWORD share) {
        pid_t pid = fork();
        if (pid == 0) {
            HANDLE c = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
            // _exit ends the child here, without exit handlers and without running the rest of the
            // tests a second time. An exit status keeps eight bits, which is enough for
            // ERROR_SHARING_VIOLATION, 32.
            _exit(c == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0);
        }
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Refused because the parent does not share writing.
    EXPECT_EQ(childResult(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE),
              ERROR_SHARING_VIOLATION);
    // Refused from the other side: the child does not share writing, which the parent already has.
    EXPECT_EQ(childResult(GENERIC_READ, FILE_SHARE_READ), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(childResult(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), 0);
    CloseHandle(h);
    // With the parent's handle closed, even an open that shares nothing succeeds.
    EXPECT_EQ(childResult(GENERIC_WRITE, 0), 0);
}

// ---- data and the file pointer ------------------------------------------------------------------

TEST_F(Files, ReadWriteSeekAndTruncate) {
    HANDLE h = Open(u"data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);

    char buffer[32] = {};
    // The write left the pointer at 11, so it has to go back before reading.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    ASSERT_TRUE(ReadFile(h, buffer, 5, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "hello");
    // Five bytes were read, so one more step gives 6, the start of "world".
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), 6u);
    // Counts back from the size: 11 - 5 is 6 again.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    // Asks for 32 bytes and gets the 5 that are left; a short read is a success.
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "world");
    // With no OVERLAPPED, reading at the end succeeds with 0 bytes.
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &done, nullptr));  // at the end
    EXPECT_EQ(done, 0u);

    // Negative positions fail and leave the pointer.
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    // Moving by 0 from the current position is the way to ask for it; 11 shows that the failed
    // seek changed nothing.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 11u);
    // 3 is one past FILE_END, the last valid starting point.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // Beyond 4 GiB the high part carries the rest; a low part of all ones is
    // valid when the last error says so.
    LONG high = 1;
    // High part 1 and low part 0x10 place the pointer at 0x100000010; the low half is returned and
    // the high half comes back through the pointer.
    EXPECT_EQ(SetFilePointer(h, 0x10, &high, FILE_BEGIN), 0x10u);
    EXPECT_EQ(high, 1);
    high = 0;
    // With a high part of 0, the low part -1 means position FFFFFFFF. The result then equals the
    // failure value, and only the last error tells the two apart.
    EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    LARGE_INTEGER to, now;
    to.QuadPart = 5;
    ASSERT_TRUE(SetFilePointerEx(h, to, &now, FILE_BEGIN));
    EXPECT_EQ(now.QuadPart, 5);

    // Truncate and extend at the pointer.
    ASSERT_TRUE(SetEndOfFile(h));
    // Starts at 7 so that the 0 expected below has to be written by the call.
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 5u);
    EXPECT_EQ(sizeHigh, 0u);
    // Exactly 4 GiB: the low half of the size is 0 and the high half is 1, which is what the two
    // size queries below show.
    to.QuadPart = 0x100000000LL;
    ASSERT_TRUE(SetFilePointerEx(h, to, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 0x100000000LL);
    SetLastError(5);
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 0u);
    EXPECT_EQ(sizeHigh, 1u);
    // The target is 4 GiB + 0x10, and without a pointer for the high half there is no way to
    // return it.
    EXPECT_EQ(SetFilePointer(h, 0x10, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));  // does not fit 32 bits
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(GetFileType(h), DWORD(FILE_TYPE_DISK));
    CloseHandle(h);
}

// With an OVERLAPPED, each transfer starts at the offset given in the structure and not at the
// handle's pointer.
TEST_F(Files, OverlappedOffsetsPlaceTheTransfer) {
    ASSERT_TRUE(WriteText(At(u"ov.txt"), "0123456789"));
    HANDLE h = Open(u"ov.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    OVERLAPPED ov{};
    ov.Offset = 6;
    // Manual-reset and not yet signalled, so the wait below succeeds only if the read has set it.
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    char buffer[8];
    DWORD done = 0;
    ASSERT_TRUE(ReadFile(h, buffer, 3, &done, &ov));
    EXPECT_EQ(std::string(buffer, done), "678");
    // The structure carries the byte count as well, the same as done.
    EXPECT_EQ(ov.InternalHigh, 3u);
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);  // completed at once
    CloseHandle(ov.hEvent);
    // The event is closed, so later transfers must not be given it to signal.
    ov.hEvent = nullptr;
    // A synchronous handle's pointer moves past the data.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 9u);
    // Overwrites "23", which gives the "01ab456789" read back at the end.
    ov.Offset = 2;
    ASSERT_TRUE(WriteFile(h, "ab", 2, &done, &ov));
    // Offset 10 is the file's size. Here the end of the file is an error, unlike the plain read
    // that returns TRUE with 0 bytes.
    ov.Offset = 10;
    EXPECT_FALSE(ReadFile(h, buffer, 1, &done, &ov));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_HANDLE_EOF));
    EXPECT_EQ(done, 0u);
    CloseHandle(h);
    EXPECT_EQ(ReadText(At(u"ov.txt")), "01ab456789");
}

TEST_F(Files, TransfersNeedTheRightAccessAndALiveHandle) {
    // Both handles share reading and writing, so they can be open together and any refusal below
    // comes from a handle's own access.
    HANDLE w = Open(u"a.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS);
    HANDLE r = Open(u"a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    ASSERT_NE(r, INVALID_HANDLE_VALUE);
    char byte = 'x';
    // Starts at 9 to show that a refused transfer still sets the count to 0.
    DWORD done = 9;
    EXPECT_FALSE(ReadFile(w, &byte, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(WriteFile(r, &byte, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Setting the end and flushing both count as writing.
    EXPECT_FALSE(SetEndOfFile(r));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(FlushFileBuffers(r));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(w));
    EXPECT_TRUE(CloseHandle(r));

    // From here on r is a closed handle, and each call must notice that rather than act on the
    // file.
    EXPECT_FALSE(CloseHandle(r));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReadFile(r, &byte, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(nullptr, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // There is no error value of its own here; an unusable handle gives the unknown type.
    EXPECT_EQ(GetFileType(r), DWORD(FILE_TYPE_UNKNOWN));
}

// The file stays visible while the handle is open and is gone once it is closed.
TEST_F(Files, DeleteOnCloseRemovesTheFile) {
    constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = Open(u"scratch.tmp", GENERIC_WRITE, kAll, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(GetFileAttributesW(At(u"scratch.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    // Others must share the pending delete.
    HANDLE other = Open(u"scratch.tmp", GENERIC_READ, kAll, OPEN_EXISTING);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    CloseHandle(other);
    EXPECT_EQ(Open(u"scratch.tmp", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    // The other handle is closed already, so this close is the last one and removes the file.
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesW(At(u"scratch.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Code in the layer can reach the host's descriptor and both forms of the path through the object
// behind a handle.
TEST_F(Files, FileObjectExposesItsDescriptor) {
    HANDLE h = Open(u"fd.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    auto file = plat::ReferenceHandleAs<plat::FileObject>(h);
    ASSERT_NE(file, nullptr);
    // Writes past the Windows calls, straight to the host descriptor; the size of 3 below shows
    // that the handle sees the change.
    EXPECT_EQ(::write(file->Fd(), "abc", 3), 3);
    EXPECT_EQ(GetFileSize(h, nullptr), 3u);
    EXPECT_EQ(file->WindowsPath(), At(u"fd.txt"));
    EXPECT_EQ(file->HostPath(), HostAt(u"fd.txt"));
    CloseHandle(h);
}

// ---- attributes and times -----------------------------------------------------------------------

TEST_F(Files, AttributesAreKeptAndEnforced) {
    ASSERT_TRUE(WriteText(At(u"f.txt"), "abc"));
    ASSERT_TRUE(CreateDirectoryW(At(u"d").c_str(), nullptr));
    // A file made by writing has the archive attribute from the start, and a folder has only its
    // own.
    EXPECT_EQ(GetFileAttributesW(At(u"f.txt").c_str()), DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(At(u"d").c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(u"C:\\"), DWORD(FILE_ATTRIBUTE_DIRECTORY));

    // What is set and what is then read back. The directory bit cannot be chosen: it is dropped
    // for a file and kept for a folder.
    struct Case {
        const char16_t* name;
        DWORD set, get;
    } cases[] = {
        {u"f.txt", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {u"f.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {u"f.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_DIRECTORY,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {u"d", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY,
         FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY},
    };
    // The order counts: the last row for each name leaves it read-only, and the refusals below
    // rely on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.set));
        ASSERT_TRUE(SetFileAttributesW(At(c.name).c_str(), c.set));
        EXPECT_EQ(GetFileAttributesW(At(c.name).c_str()), c.get);
    }
    // Read-only protects the file and the folder.
    EXPECT_FALSE(DeleteFileW(At(u"f.txt").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(RemoveDirectoryW(At(u"d").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // A read-only folder still takes new files, as on Windows.
    EXPECT_TRUE(WriteText(At(u"d\\inside.txt"), ""));
    // Clearing the read-only attribute is all it takes for the deletion to work. The narrow call
    // names the file relative to the current folder.
    ASSERT_TRUE(SetFileAttributesA("f.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(At(u"f.txt").c_str()));

    EXPECT_EQ(GetFileAttributesW(At(u"f.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A missing folder on the way gives another error than a missing file at the end.
    EXPECT_EQ(GetFileAttributesW(At(u"none\\f.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(SetFileAttributesW(At(u"f.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, TimesAndSizesByNameAndHandle) {
    ASSERT_TRUE(WriteText(At(u"t.txt"), "12345"));
    HANDLE h = Open(u"t.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The fields run year, month, day of week, day: 29 February 2004, 10:30:58. The day of week is
    // ignored in the conversion, so 0 will do. The second is even and there are no milliseconds.
    SYSTEMTIME st = {2004, 2, 0, 29, 10, 30, 58, 0};
    FILETIME when;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &when));
    // A null creation time leaves that time as it is.
    ASSERT_TRUE(SetFileTime(h, nullptr, &when, &when));
    FILETIME creation, access, write;
    ASSERT_TRUE(GetFileTime(h, &creation, &access, &write));
    EXPECT_EQ(CompareFileTime(&write, &when), 0);
    EXPECT_EQ(CompareFileTime(&access, &when), 0);

    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_EQ(info.nFileSizeLow, 5u);
    EXPECT_EQ(info.dwFileAttributes, DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(info.nNumberOfLinks, 1u);
    CloseHandle(h);

    // The same facts by name instead of by handle, after the close, so the time set above has to
    // have been stored with the file.
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(At(u"t.txt").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &when), 0);
    EXPECT_FALSE(GetFileAttributesExA("missing.txt", GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    HANDLE r = Open(u"t.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // Read access does not cover changing times.
    EXPECT_FALSE(SetFileTime(r, nullptr, nullptr, &when));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(r);
}

// ---- copy, move, delete, folders
// -------------------------------------------------------------------

TEST_F(Files, CopyFileCopiesDataAttributesAndTime) {
    // The two files differ in content and attributes, so each thing the copy carries over can be
    // seen on the target.
    ASSERT_TRUE(WriteText(At(u"src.txt"), "payload"));
    ASSERT_TRUE(SetFileAttributesW(At(u"src.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteText(At(u"dst.txt"), "old"));

    // TRUE means fail if the target exists, and the old content must survive that.
    EXPECT_FALSE(CopyFileW(At(u"src.txt").c_str(), At(u"dst.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadText(At(u"dst.txt")), "old");
    ASSERT_TRUE(CopyFileW(At(u"src.txt").c_str(), At(u"dst.txt").c_str(), FALSE));
    EXPECT_EQ(ReadText(At(u"dst.txt")), "payload");
    // The source was given only the hidden attribute; the copy has the archive attribute on top of
    // it.
    EXPECT_EQ(GetFileAttributesW(At(u"dst.txt").c_str()),
              DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // The copy takes over the source's write time instead of getting the time of copying.
    WIN32_FILE_ATTRIBUTE_DATA a, b;
    GetFileAttributesExW(At(u"src.txt").c_str(), GetFileExInfoStandard, &a);
    GetFileAttributesExW(At(u"dst.txt").c_str(), GetFileExInfoStandard, &b);
    EXPECT_EQ(CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime), 0);

    EXPECT_TRUE(CopyFileA("src.txt", "narrow.txt", TRUE));
    EXPECT_FALSE(CopyFileW(At(u"none.txt").c_str(), At(u"x.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileW(At(u"src.txt").c_str(), At(u"no\\x.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // Both names mean the same file, since case is ignored, and a copy onto itself is a sharing
    // violation.
    EXPECT_FALSE(CopyFileW(At(u"src.txt").c_str(), At(u"SRC.TXT").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
}

TEST_F(Files, MoveFileRenamesAndReplacesOnRequest) {
    ASSERT_TRUE(WriteText(At(u"a.txt"), "A"));
    ASSERT_TRUE(WriteText(At(u"b.txt"), "B"));
    ASSERT_TRUE(CreateDirectoryW(At(u"dir").c_str(), nullptr));

    // A plain move never replaces; that takes the flag in the next call.
    EXPECT_FALSE(MoveFileW(At(u"a.txt").c_str(), At(u"b.txt").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // The target is given in capitals and still replaces b.txt.
    ASSERT_TRUE(MoveFileExW(At(u"a.txt").c_str(), At(u"B.TXT").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadText(At(u"b.txt")), "A");
    EXPECT_EQ(GetFileAttributesW(At(u"a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    // The flag replaces files only, not a folder.
    EXPECT_FALSE(MoveFileExW(At(u"b.txt").c_str(), At(u"dir").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    // A change of case only renames.
    ASSERT_TRUE(MoveFileW(At(u"b.txt").c_str(), At(u"Report.TXT").c_str()));
    // Source and target are the same file to a lookup that ignores case, yet this must not fail
    // because the target exists.
    ASSERT_TRUE(MoveFileW(At(u"report.txt").c_str(), At(u"REPORT.txt").c_str()));
    WIN32_FIND_DATAW fd;
    // A search is used because it returns the name as stored, which a lookup by name would not
    // show.
    HANDLE f = FindFirstFileW(At(u"report.*").c_str(), &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(fd.cFileName), u"REPORT.txt");
    FindClose(f);

    // Folders move with their contents.
    ASSERT_TRUE(WriteText(At(u"dir\\in.txt"), "in"));
    ASSERT_TRUE(MoveFileA("dir", "dir2"));
    EXPECT_EQ(ReadText(At(u"dir2\\in.txt")), "in");
    // A folder cannot move into itself; only the failure is checked here, not its error code.
    EXPECT_FALSE(MoveFileW(At(u"dir2").c_str(), At(u"dir2\\inner").c_str()));
    EXPECT_FALSE(MoveFileW(At(u"gone.txt").c_str(), At(u"x.txt").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(MoveFileW(At(u"REPORT.txt").c_str(), At(u"no\\x.txt").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // A null target asks for deletion at the next start, which the layer does not offer.
    EXPECT_FALSE(MoveFileExW(At(u"REPORT.txt").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
}

TEST_F(Files, FoldersAndDeletionReportWindowsErrors) {
    struct Case {
        // Gives the three functions one shape, so that one loop can call them all.
        BOOL (*call)(LPCWSTR);
        const char16_t* name;
        DWORD error;
    };
    // Drops the second parameter of CreateDirectoryW; having no captures, the lambda converts to
    // the plain function pointer used in the table.
    auto create = [](LPCWSTR p) { return CreateDirectoryW(p, nullptr); };
    ASSERT_TRUE(create(At(u"full").c_str()));
    ASSERT_TRUE(WriteText(At(u"full\\x.txt"), ""));
    ASSERT_TRUE(WriteText(At(u"file.txt"), ""));
    // Each call must fail and change nothing, so the rows can share the same folder and files.
    // Deleting a folder as a file is denied, while removing a file as a folder gives
    // ERROR_DIRECTORY.
    const Case cases[] = {
        {create, u"full", ERROR_ALREADY_EXISTS},
        {create, u"file.txt", ERROR_ALREADY_EXISTS},
        {create, u"no\\deeper", ERROR_PATH_NOT_FOUND},
        {RemoveDirectoryW, u"full", ERROR_DIR_NOT_EMPTY},
        {RemoveDirectoryW, u"file.txt", ERROR_DIRECTORY},
        {RemoveDirectoryW, u"none", ERROR_FILE_NOT_FOUND},
        {RemoveDirectoryW, u".", ERROR_SHARING_VIOLATION},  // the current directory
        {DeleteFileW, u"none.txt", ERROR_FILE_NOT_FOUND},
        {DeleteFileW, u"none\\x.txt", ERROR_PATH_NOT_FOUND},
        {DeleteFileW, u"full", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.error));
        EXPECT_FALSE(c.call(At(c.name).c_str()));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Once its only file is gone, the folder that was refused above as not empty can be removed.
    EXPECT_TRUE(DeleteFileW(At(u"FULL\\X.TXT").c_str()));
    EXPECT_TRUE(RemoveDirectoryA("full"));
    EXPECT_EQ(GetFileAttributesW(At(u"full").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
