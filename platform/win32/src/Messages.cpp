/*
 * Produces formatted message texts and provides the local and global memory blocks they can be
 * returned in. Format takes a message from the caller's string or the built-in table, Expand
 * resolves its percent sequences in UTF-16 with values from Inserts, and the result is converted
 * to the caller's character type and stored. When the caller wants the buffer allocated, it comes
 * from LocalAlloc and is released with LocalFree. Local and global calls share one block layout,
 * whose header in front of the caller's bytes is checked before a block is used.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "win32/errors.h"
#include "win32/text.h"

namespace {

// The text has no line break, since Format adds one. It passes through Expand like a caller's
// message, so a percent sign in it starts an insert or escape.
struct SystemMessage {
    DWORD code;
    const char* text;
};

// The system's English texts of the codes the suite reports.
const SystemMessage kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_INVALID_BLOCK, "The storage control block address is invalid."},
    {ERROR_BAD_ENVIRONMENT, "The environment is incorrect."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_ACCESS, "The access code is invalid."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_CURRENT_DIRECTORY, "The directory cannot be removed."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_BAD_COMMAND, "The device does not recognize the command."},
    {ERROR_CRC, "Data error (cyclic redundancy check)."},
    {ERROR_BAD_LENGTH, "The program issued a command but the command length is incorrect."},
    {ERROR_SEEK, "The drive cannot locate a specific area or track on the disk."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the "
     "file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_NETWORK_BUSY, "The network is busy."},
    {ERROR_DEV_NOT_EXIST, "The specified network resource or device is no longer available."},
    {ERROR_UNEXP_NET_ERR, "An unexpected network error occurred."},
    {ERROR_PRINT_CANCELLED, "Your file waiting to be printed was deleted."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_CANNOT_MAKE, "The directory or file cannot be created."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_INVALID_LEVEL, "The system call level is not correct."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_WAIT_NO_CHILDREN, "There are no child processes to wait for."},
    {ERROR_NEGATIVE_SEEK,
     "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_SIGNAL_REFUSED, "The recipient process has refused the signal."},
    {ERROR_BAD_ARGUMENTS, "One or more arguments are not correct."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_MORE_DATA, "More data is available."},
    {WAIT_TIMEOUT, "The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
    {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore."},
    {ERROR_PARTIAL_COPY,
     "Only part of a ReadProcessMemory or WriteProcessMemory request was completed."},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_INVALID_ADDRESS, "Attempt to access invalid address."},
    {ERROR_ARITHMETIC_OVERFLOW, "Arithmetic result exceeded 32 bits."},
    {ERROR_PIPE_CONNECTED, "There is a process on other end of the pipe."},
    {ERROR_OPERATION_ABORTED,
     "The I/O operation has been aborted because of either a thread exit or an application "
     "request."},
    {ERROR_IO_INCOMPLETE, "Overlapped I/O event is not in a signaled state."},
    {ERROR_IO_PENDING, "Overlapped I/O operation is in progress."},
    {ERROR_NOACCESS, "Invalid access to memory location."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_FILE_INVALID,
     "The volume for a file has been externally altered so that the opened file is no longer "
     "valid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_REGISTRY_CORRUPT, "The configuration registry database is corrupt."},
    {ERROR_REGISTRY_IO_FAILED,
     "An I/O operation initiated by the registry failed unrecoverably. The registry could not read "
     "in, or write out, or flush, one of the files that contain the system's image of the "
     "registry."},
    {ERROR_KEY_DELETED,
     "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_CHILD_MUST_BE_VOLATILE, "Cannot create a stable subkey under a volatile parent key."},
    {ERROR_INVALID_SERVICE_CONTROL, "The requested control is not valid for this service."},
    {ERROR_SERVICE_ALREADY_RUNNING, "An instance of the service is already running."},
    {ERROR_SERVICE_DOES_NOT_EXIST, "The specified service does not exist as an installed service."},
    {ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "The service cannot accept control messages at this time."},
    {ERROR_SERVICE_NOT_ACTIVE, "The service has not been started."},
    {ERROR_DATABASE_DOES_NOT_EXIST, "The database specified does not exist."},
    {ERROR_NO_UNICODE_TRANSLATION,
     "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_DLL_INIT_FAILED, "A dynamic link library (DLL) initialization routine failed."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_MAPPED_ALIGNMENT,
     "The base address or the file offset specified does not have the proper alignment."},
    {ERROR_DEVICE_NOT_CONNECTED, "The device is not connected."},
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_PORT_UNREACHABLE,
     "No service is operating at the destination network endpoint on the remote system."},
    {ERROR_UNKNOWN_REVISION, "The revision level is unknown."},
    {ERROR_INVALID_OWNER, "This security ID may not be assigned as the owner of this object."},
    {ERROR_PRIVILEGE_NOT_HELD, "A required privilege is not held by the client."},
    {ERROR_INVALID_SECURITY_DESCR, "The security descriptor structure is invalid."},
    {ERROR_FILE_CORRUPT, "The file or directory is corrupted and unreadable."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_INVALID_USER_BUFFER,
     "The supplied user buffer is not valid for the requested operation."},
    {ERROR_PRINTER_DRIVER_ALREADY_INSTALLED, "The specified printer driver is already installed."},
    {ERROR_UNKNOWN_PORT, "The specified port is unknown."},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "The printer driver is unknown."},
    {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
    {ERROR_PRINTER_ALREADY_EXISTS, "The printer already exists."},
    {ERROR_INVALID_PRINTER_COMMAND, "The printer command is invalid."},
    {ERROR_INVALID_DATATYPE, "The specified datatype is invalid."},
    {ERROR_INVALID_ENVIRONMENT, "The environment specified is invalid."},
    {ERROR_PRINTER_DELETED, "The specified printer has been deleted."},
    {ERROR_INVALID_PRINTER_STATE, "The state of the printer is invalid."},
    {ERROR_UNKNOWN_PRINT_MONITOR, "The specified print monitor is unknown."},
    {ERROR_PRINTER_DRIVER_IN_USE, "The specified printer driver is currently in use."},
    {ERROR_PRINT_MONITOR_IN_USE, "The specified print monitor is currently in use."},
    {ERROR_SPOOL_FILE_NOT_FOUND, "The spool file was not found."},
    {ERROR_SPL_NO_STARTDOC, "A StartDocPrinter call was not issued."},
    {ERROR_PRINT_MONITOR_ALREADY_INSTALLED,
     "The specified print monitor has already been installed."},
    {ERROR_INVALID_PRINT_MONITOR,
     "The specified print monitor does not have the required functions."},
    {ERROR_PRINTER_NOT_FOUND, "The printer driver could not be found."},
    {ERROR_INVALID_STATE,
     "The group or resource is not in the correct state to perform the requested operation."},
};

// Searches from the front, so if a code were listed twice the first entry would win. An unknown
// code gives null, which Format reports as a missing message.
const char* SystemText(DWORD code) {
    for (const SystemMessage& m : kMessages)
        if (m.code == code) return m.text;
    return nullptr;
}

// Arguments for the inserts, read from the caller's array or its va_list.
struct Inserts {
    // At most one of the two sources is set. When both are null, Expand refuses any insert it
    // would have to fill in.
    const DWORD_PTR* array = nullptr;
    va_list* list = nullptr;
    // Holds the values already taken from the va_list, of which there can be 99 because an insert
    // number has at most two digits.
    DWORD_PTR fromList[99] = {};
    int read = 0;

    // A va_list can only be read forwards, so values up to the wanted one are taken and
    // remembered. For "%2 %1", the first call reads two values and returns the second; the next
    // returns the first from the store. Each is read as a full DWORD_PTR, whatever its spec says.
    DWORD_PTR Get(int index) {  // index 1..99
        if (array) return array[index - 1];
        while (read < index && list) fromList[read++] = va_arg(*list, DWORD_PTR);
        return fromList[index - 1];
    }
};

// Formats one insert with its printf spec (default "s": a text of the width).
template <class Char>
std::u16string FormatInsert(const std::string& spec, DWORD_PTR arg) {
    if (spec == "s" || spec == "ls" || spec == "ws" || spec == "S" || spec == "hs") {
        // Plain "s" follows the width of the calling function, "hs" is narrow and "ls" and "ws"
        // are wide in both, and "S" means the opposite of the function's own width. The argument
        // is then read as a pointer to a zero-terminated string of that width.
        bool wide = sizeof(Char) == 2 ? (spec != "hs" && spec != "S")
                                      : (spec == "ls" || spec == "ws" || spec == "S");
        if (!arg) return u"(null)";
        return wide ? std::u16string(reinterpret_cast<const WCHAR*>(arg))
                    : plat::AnsiToWide(reinterpret_cast<const char*>(arg));
    }
    char buf[128];
    // The spec lacks its percent sign because Expand passes only what stands between the
    // exclamation marks. Spec "08X" with argument 255 gives "000000FF".
    std::string fmt = "%" + spec;
    if (spec.find_first_of("sSc") != std::string::npos) return u"";  // unsupported in inserts
    _snprintf(buf, sizeof buf - 1, fmt.c_str(), arg);
    // _snprintf may leave a cut result without a terminator, so the last byte is set by hand; an
    // insert formatted here has at most 127 characters.
    buf[sizeof buf - 1] = 0;
    return plat::AnsiToWide(buf);
}

// Walks the message once and appends to out. Returns false, with the last error set, for an
// unclosed spec or for an insert without arguments; out may then hold a partial text, which Format
// discards. Char only decides how string inserts are read, as the message and the result are
// UTF-16.
template <class Char>
bool Expand(std::u16string_view message, DWORD flags, Inserts& args, std::u16string& out) {
    bool ignoreInserts = flags & FORMAT_MESSAGE_IGNORE_INSERTS;
    // Only the full mask has an effect; any smaller width in these bits leaves the line breaks as
    // they are.
    bool oneLine = (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK;
    for (size_t i = 0; i < message.size(); ++i) {
        char16_t c = message[i];
        if (oneLine && (c == u'\r' || c == u'\n')) {
            // A CR LF pair becomes one space, added at the LF, so "a\r\nb" gives "a b". A lone CR
            // also becomes a space, except at the very end, where it vanishes. Breaks written as
            // %n are not affected, as they are produced further down.
            if (c == u'\n' || (i + 1 < message.size() && message[i + 1] != u'\n')) out += u' ';
            continue;
        }
        // A percent sign that is the last character has nothing to introduce and is copied as it
        // is.
        if (c != u'%' || i + 1 >= message.size()) {
            out += c;
            continue;
        }
        char16_t n = message[i + 1];
        // Zero is not accepted as a first digit, because %0 ends the message. This also keeps the
        // index at 1 or more, as Inserts requires.
        if (n >= u'1' && n <= u'9') {
            size_t start = i;
            int index = n - u'0';
            i += 1;
            // Takes a second digit but no third: "%12" is insert 12, and "%123" is insert 12
            // followed by a plain 3. From here on i rests on the last character consumed, and the
            // loop's own increment moves past it.
            if (i + 1 < message.size() && message[i + 1] >= u'0' && message[i + 1] <= u'9') {
                index = index * 10 + (message[i + 1] - u'0');
                i += 1;
            }
            std::string spec = "s";
            if (i + 1 < message.size() && message[i + 1] == u'!') {
                // The search starts behind the opening mark. In "%1!08x!" the marks are at 2 and
                // 6, so the spec is characters 3 to 5 and i moves to 6. An unclosed mark is an
                // error even when inserts are ignored, as that is tested later.
                size_t close = message.find(u'!', i + 2);
                if (close == std::u16string_view::npos) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return false;
                }
                spec.clear();
                for (size_t k = i + 2; k < close; ++k) spec += static_cast<char>(message[k]);
                i = close;
            }
            // An ignored insert is copied unchanged, its spec included, so the result can be
            // formatted again later with arguments. Otherwise a system text such as the one for
            // ERROR_BAD_EXE_FORMAT, which contains %1, fails here when the caller gives no
            // arguments.
            if (ignoreInserts) {
                out += message.substr(start, i + 1 - start);
            } else if (!args.array && !args.list) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            } else {
                out += FormatInsert<Char>(spec, args.Get(index));
            }
            continue;
        }
        // Only the percent sign is copied, and the next pass copies the character after it. Thus
        // "%n" stays "%n", and "%0" does not end the message.
        if (ignoreInserts) {
            out += c;
            continue;
        }
        ++i;
        switch (n) {
            case u'0':
                // What follows %0 is dropped, including the line break that Format adds to system
                // texts.
                return true;  // ends the message without a line break
            case u'n':
                out += u"\r\n";
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'b':
                out += u' ';
                break;
            default:
                out += n;
                break;  // %% %. %! and any other: the character
        }
    }
    return true;
}

// Does the work of both public functions. Returns the number of characters without the terminator,
// or zero on failure. A message that expands to nothing, such as "%0", also returns zero although
// its terminator has been stored, so zero alone does not prove an error.
template <class Char>
DWORD Format(DWORD flags, LPCVOID source, DWORD id, Char* buffer, DWORD size, va_list* arguments) {
    std::u16string message;
    // A string source wins over the system table when both flags are given, and the id is then not
    // used.
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) return plat::FailWith(ERROR_INVALID_PARAMETER);
        if constexpr (sizeof(Char) == 1) {
            message = plat::AnsiToWide(static_cast<const char*>(source));
        } else {
            message = static_cast<const WCHAR*>(source);
        }
    } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        const char* text = SystemText(id);
        if (!text) return plat::FailWith(ERROR_MR_MID_NOT_FOUND);
        for (const char* p = text; *p; ++p) message += static_cast<char16_t>(*p);
        message += u"\r\n";
    } else {
        // Message tables of modules are not kept by this layer.
        return plat::FailWith(ERROR_MR_MID_NOT_FOUND);
    }
    Inserts args;
    if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY)
        args.array = reinterpret_cast<const DWORD_PTR*>(arguments);
    else
        args.list = arguments;
    std::u16string out;
    // Expand has already set the last error, so nothing is added here.
    if (!Expand<Char>(message, flags, args, out)) return 0;
    std::basic_string<Char> text;
    if constexpr (sizeof(Char) == 1) {
        text = plat::WideToAnsi(out);
    } else {
        text = out;
    }
    if (!buffer) return plat::FailWith(ERROR_INVALID_PARAMETER);
    Char* target = buffer;
    // In this mode buffer is really the address of the caller's pointer, and size is a minimum in
    // characters, not a limit. "Access is denied." with its line break has 19 characters, so size
    // 0 allocates 20, which is 40 bytes in the wide version.
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        size_t bytes = (std::max<size_t>(size, text.size() + 1)) * sizeof(Char);
        target = static_cast<Char*>(LocalAlloc(LMEM_FIXED, bytes));
        if (!target) return plat::FailWith(ERROR_NOT_ENOUGH_MEMORY);
        *reinterpret_cast<Char**>(buffer) = target;
    } else if (text.size() + 1 > size) {
        return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(target, text.c_str(), (text.size() + 1) * sizeof(Char));
    return static_cast<DWORD>(text.size());
}

// Local and global blocks carry their size in front of the caller's bytes.
struct BlockHeader {
    // The size the caller asked for, without the header; GlobalSize returns it.
    SIZE_T size;
    // Marks a live block. With 8-byte fields the header takes 16 bytes, so the caller's bytes keep
    // the 16-byte alignment that malloc gives on 64-bit systems.
    SIZE_T magic;
};
constexpr SIZE_T kBlockMagic = 0x4C4F43414C4D454Dull;

// Returns the address just behind the header, so it must go back through FreeBlock and never
// straight to free. A request for zero bytes still yields a non-null block, because the header is
// always allocated.
void* AllocBlock(SIZE_T bytes, bool zero) {
    auto* header = static_cast<BlockHeader*>(zero ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                                  : std::malloc(sizeof(BlockHeader) + bytes));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->size = bytes;
    header->magic = kBlockMagic;
    return header + 1;
}

// Steps back from the caller's address to the header and accepts it only if the mark matches. It
// reads memory in front of the block, so it must be given null or the start of a block from
// AllocBlock, not an address inside one.
BlockHeader* HeaderOf(void* block) {
    if (!block) return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    return header->magic == kBlockMagic ? header : nullptr;
}

// Follows the Windows convention that null means success and the block itself means failure.
// Freeing null succeeds and leaves the last error alone.
void* FreeBlock(void* block) {
    if (!block) return nullptr;
    BlockHeader* header = HeaderOf(block);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    header->magic = 0;
    std::free(header);
    return nullptr;
}

}  // namespace

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD id, DWORD, LPSTR buffer, DWORD size,
                            va_list* arguments) {
    // Char is deduced from the buffer's type, which selects the narrow version here and the wide
    // one in FormatMessageW. The language parameter is unnamed and has no effect.
    return Format(flags, source, id, buffer, size, arguments);
}

DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD id, DWORD, LPWSTR buffer, DWORD size,
                            va_list* arguments) {
    return Format(flags, source, id, buffer, size, arguments);
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
    // Zero filling is the only flag that matters. Fixed and movable requests both get a plain
    // pointer, which serves as the handle too.
    return AllocBlock(bytes, flags & LMEM_ZEROINIT);
}
HLOCAL WINAPI LocalFree(HLOCAL block) { return FreeBlock(block); }
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    return AllocBlock(bytes, flags & GMEM_ZEROINIT);
}
// Shares FreeBlock with LocalFree, so a block from either family can be released through the
// other.
HGLOBAL WINAPI GlobalFree(HGLOBAL block) { return FreeBlock(block); }
LPVOID WINAPI GlobalLock(HGLOBAL block) {
    // Locking only checks the block and keeps no count. Handle and address are the same value, so
    // the pointer stays usable after GlobalUnlock, until the block is freed.
    if (!HeaderOf(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block;
}
BOOL WINAPI GlobalUnlock(HGLOBAL block) {
    // Windows answers FALSE with NO_ERROR once the lock count is zero; blocks here
    // are never moved, so the count is always zero after an unlock.
    SetLastError(HeaderOf(block) ? NO_ERROR : ERROR_INVALID_HANDLE);
    return FALSE;
}
SIZE_T WINAPI GlobalSize(HGLOBAL block) {
    BlockHeader* header = HeaderOf(block);
    // Zero can mean an invalid block or one allocated with zero bytes; the last error is not set
    // to tell them apart.
    return header ? header->size : 0;
}
