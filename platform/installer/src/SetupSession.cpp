/*
 * Turns argument specifications given as text into machine words, calls an export of the loaded
 * library through its declared C++ type, and writes the results back into named properties. A
 * constant table ties each known export name to its argument count and a typed caller, both
 * derived from the header's declaration. Call looks the name up, fills one slot of storage per
 * argument, passes the words on, and copies the output slots into the property map, where later
 * arguments can read them. The window and event handles are kept until the session ends, and an
 * event has to be watched before it can be waited for.
 */
#include "installer/SetupSession.h"

#include <windows.h>

#include <richedit.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

// The actions' prototypes, which a set-up script declares before it calls them.
#include "Ostrid.h"

namespace plat::installer {

namespace {

constexpr size_t kMaxArguments = 8;
constexpr long long kMaxBuffer = 65536;

using Word = std::uintptr_t;

// A negative number survives the trip through the unsigned word: int:-1 becomes a word of all
// ones, which narrows back to -1 for an int parameter.
template <class T>
T FromWord(Word word) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(word);
    } else {
        static_assert(std::is_integral_v<T>);
        return static_cast<T>(word);
    }
}

// An export called through its own type, its arguments taken from the words.
template <class Function>
struct Prototype;

// Only int functions with the WINAPI convention match; the general template has no definition, so
// any other signature stops the build.
template <class... Args>
struct Prototype<int(WINAPI*)(Args...)> {
    static constexpr size_t kArity = sizeof...(Args);
    static_assert(kArity <= kMaxArguments);

    static int Call(FARPROC entry, const Word* words) {
        auto function =
            reinterpret_cast<int(WINAPI*)(Args...)>(reinterpret_cast<void (*)()>(entry));
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return function(FromWord<Args>(words[I])...);
        }
        (std::index_sequence_for<Args...>{});
    }
};

struct Action {
    std::string_view name;
    size_t arity;
    int (*call)(FARPROC entry, const Word* words);
};

// decltype does not evaluate its operand, so the table takes the type from the header without
// needing the export at link time.
#define SETUP_ACTION(name)                                                                     \
    Action {                                                                                   \
#name, Prototype < decltype(&::name)> ::kArity, &Prototype < decltype(&::name)> ::Call \
    }

// An export missing here is refused even when the library has it. A new entry needs a declaration
// in the actions' header that returns int and takes at most eight integers or pointers.
constexpr Action kActions[] = {
    SETUP_ACTION(Load),
    SETUP_ACTION(LoadInstDLLAppendLogFile),
    SETUP_ACTION(UnLoad),
    SETUP_ACTION(WriteToFileIS),
    SETUP_ACTION(FindKeyValue),
    SETUP_ACTION(UninstallVESK),
    SETUP_ACTION(UpdateInformationsXMLFile),
    SETUP_ACTION(Send_Message),
    SETUP_ACTION(RebootSystem),
    SETUP_ACTION(GetPrimaryLangID),
    SETUP_ACTION(GetRegionalSettings),
    SETUP_ACTION(GetOsLanguageId),
    SETUP_ACTION(_ISCtrlSetMLERichText),
    SETUP_ACTION(DeleteGlimoraPrinter),
    SETUP_ACTION(GetGlimoraPrinterJobs),
    SETUP_ACTION(DeleteGlimoraPrinterDriver),
    SETUP_ACTION(MyDeletePrinterDriverPP),
    SETUP_ACTION(DeleteGlimoraLanguageMonitor),
    SETUP_ACTION(MyAdd9xPrinterDriver),
    SETUP_ACTION(MyGetPrinterDriverDirectory),
    SETUP_ACTION(MyGetPrintProcessorDirectory),
    SETUP_ACTION(SetMultiStringFieldValueKeyDependentFiles),
    SETUP_ACTION(SetMultiStringFieldValueKeyPreviousNames),
    SETUP_ACTION(DeleteDeviceClass),
    SETUP_ACTION(DeleteGlimoraDeviceClassUnknown),
    SETUP_ACTION(DeleteGlimoraDeviceClassUSB),
    SETUP_ACTION(DeleteGlimoraDeviceClassNULL),
    SETUP_ACTION(DeleteGlimoraDeviceClassPrinter),
    SETUP_ACTION(GetGlimoraDeviceInfFileName),
    SETUP_ACTION(SearchAndDeleteVarno),
    SETUP_ACTION(SearchAndDeletePnpFiles),
    SETUP_ACTION(SearchAndDeletePnpFiles2),
    SETUP_ACTION(SearchVersionPnpFiles),
    SETUP_ACTION(GetOemFileVersion_UnicodeFile),
    SETUP_ACTION(Install2kOrXpUsbDriver),
    SETUP_ACTION(Erase2kOemFiles),
    SETUP_ACTION(DeleteVeskOemFiles),
    SETUP_ACTION(Win9xDeleteDriverDatabase),
    SETUP_ACTION(SaveDllFile),
};

#undef SETUP_ACTION

const Action* FindAction(const std::string& name) {
    for (const Action& action : kActions)
        if (action.name == name) return &action;
    return nullptr;
}

bool ParseNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // Base 0 reads 0x10 as 16, 010 as 8 and 10 as ten. Anything left over, as in 12abc, is a
    // failure.
    value = std::strtoll(text.c_str(), &end, 0);
    return end && *end == 0;
}

// The storage behind one argument while the call runs, and what it gives back.
struct Slot {
    enum Kind { Plain, Out, IntOut, WordOut } kind = Plain;
    std::string property;
    std::string text;     // a text argument's bytes
    std::u16string wide;  // a UTF-16 text argument
    std::unique_ptr<char[]> buffer;
    int number = 0;
    WORD word = 0;
    // What the call receives. For texts and outputs it is an address inside this slot or of memory
    // it owns, so a slot must not move once this is set.
    Word value = 0;
};

}  // namespace

SetupSession::SetupSession(const std::string& library) {
    module_ = LoadLibraryA(library.c_str());
    if (!module_) loadError_ = GetLastError();
}

SetupSession::~SetupSession() {
    for (auto& [name, event] : events_) CloseHandle(event);
    if (richEdit_) DestroyWindow(richEdit_);
    if (module_) FreeLibrary(module_);
}

void SetupSession::SetText(const std::string& name, const std::string& value) {
    properties_[name] = value;
}

void SetupSession::SetNumber(const std::string& name, long long value) {
    properties_[name] = std::to_string(value);
}

std::string SetupSession::Text(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? std::string() : it->second;
}

long long SetupSession::Number(const std::string& name) const {
    long long value = 0;
    return ParseNumber(Text(name), value) ? value : 0;
}

// The returned reference lasts until the next Call, as adding a record may move the earlier ones.
const CallRecord& SetupSession::Call(const std::string& name,
                                     const std::vector<std::string>& args) {
    CallRecord record;
    record.name = name;
    record.args = args;
    const Action* action = FindAction(name);
    FARPROC entry = module_ && action ? GetProcAddress(module_, name.c_str()) : nullptr;
    // Sized once and never grown, because the words point into the slots; short strings may keep
    // their characters inside the string object itself.
    std::vector<Slot> slots(args.size());
    bool ok = entry && args.size() <= action->arity;
    for (size_t i = 0; ok && i < args.size(); ++i) {
        const std::string& spec = args[i];
        Slot& slot = slots[i];
        long long number = 0;
        if (spec.rfind("text:", 0) == 0 || spec.rfind("prop:", 0) == 0) {
            slot.text = spec[0] == 't' ? spec.substr(5) : Text(spec.substr(5));
            slot.value = reinterpret_cast<Word>(slot.text.c_str());
        } else if (spec.rfind("wtext:", 0) == 0) {
            const std::string text = spec.substr(6);
            // Length -1 makes the count include the closing zero. If the conversion fails, one
            // zero unit stays and the export gets an empty text.
            const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
            slot.wide.assign(length > 0 ? static_cast<size_t>(length) : 1, u'\0');
            if (length > 0)
                MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, slot.wide.data(), length);
            slot.value = reinterpret_cast<Word>(slot.wide.c_str());
        } else if (spec.rfind("int:", 0) == 0) {
            ok = ParseNumber(spec.substr(4), number);
            slot.value = static_cast<Word>(number);
        } else if (spec == "null") {
            slot.value = 0;
        } else if (spec.rfind("out:", 0) == 0) {
            // For out:A:16 the last colon is at 5, giving name A and size 16. A colon at 4 or
            // before means an empty name or no size, which is refused.
            const size_t colon = spec.rfind(':');
            ok = colon > 4 && ParseNumber(spec.substr(colon + 1), number) && number > 0 &&
                 number <= kMaxBuffer;
            if (ok) {
                slot.kind = Slot::Out;
                slot.property = spec.substr(4, colon - 4);
                // make_unique zeroes the buffer, and its extra byte ends the text even if the
                // export fills all SIZE bytes.
                slot.buffer = std::make_unique<char[]>(static_cast<size_t>(number) + 1);
                slot.value = reinterpret_cast<Word>(slot.buffer.get());
            }
        } else if (spec.rfind("int*:", 0) == 0) {
            slot.kind = Slot::IntOut;
            slot.property = spec.substr(5);
            slot.number = static_cast<int>(Number(slot.property));
            slot.value = reinterpret_cast<Word>(&slot.number);
        } else if (spec.rfind("word*:", 0) == 0) {
            slot.kind = Slot::WordOut;
            slot.property = spec.substr(6);
            slot.word = static_cast<WORD>(Number(slot.property));
            slot.value = reinterpret_cast<Word>(&slot.word);
        } else if (spec == "richedit") {
            // Makes an editable window if there is none yet; a read-only one has to be requested
            // earlier.
            slot.value = reinterpret_cast<Word>(RichEdit());
        } else {
            ok = false;
        }
    }
    if (ok) {
        // Every export takes integers and pointers only; those not given are 0.
        Word words[kMaxArguments] = {};
        for (size_t i = 0; i < slots.size(); ++i) words[i] = slots[i].value;
        // Cleared so that an earlier error is not taken for one of this call; lastError is read
        // right after the call, before the write-back below can change it.
        SetLastError(ERROR_SUCCESS);
        record.result = action->call(entry, words);
        record.lastError = GetLastError();
        record.found = true;
        // Results are stored in argument order, so the last one wins when two name the same
        // property.
        for (Slot& slot : slots) {
            if (slot.kind == Slot::Out) SetText(slot.property, slot.buffer.get());
            if (slot.kind == Slot::IntOut) SetNumber(slot.property, slot.number);
            if (slot.kind == Slot::WordOut) SetNumber(slot.property, slot.word);
        }
    }
    calls_.push_back(std::move(record));
    return calls_.back();
}

HWND SetupSession::RichEdit(bool readOnly) {
    if (!richEdit_) {
        DWORD style = WS_VISIBLE | ES_MULTILINE | (readOnly ? ES_READONLY : 0);
        richEdit_ = CreateWindowExA(0, RICHEDIT_CLASSA, "", style, 0, 0, 400, 200, nullptr, nullptr,
                                    nullptr, nullptr);
    }
    return richEdit_;
}

std::string SetupSession::RichEditText() const {
    if (!richEdit_) return {};
    const int length = GetWindowTextLengthA(richEdit_);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // The buffer has room for the closing zero, which the returned count leaves out, so resize
    // drops it.
    text.resize(static_cast<size_t>(GetWindowTextA(richEdit_, text.data(), length + 1)));
    return text;
}

bool SetupSession::RichEditReadOnly() const {
    return richEdit_ && (GetWindowLongA(richEdit_, GWL_STYLE) & ES_READONLY);
}

bool SetupSession::WatchEvent(const std::string& name) {
    if (events_.count(name)) return true;
    // If an event of this name already exists, this opens it and ignores the two flags. The handle
    // stays open, which keeps the event alive until the session ends.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, name.c_str());
    if (!event) return false;
    events_[name] = event;
    return true;
}

bool SetupSession::WaitForEvent(const std::string& name, DWORD timeout) {
    auto it = events_.find(name);
    // With an auto-reset event a successful wait uses up the signal, so a second wait needs a new
    // one.
    return it != events_.end() && WaitForSingleObject(it->second, timeout) == WAIT_OBJECT_0;
}

}  // namespace plat::installer
