/*
 * Turns text commands into calls on a running PhotoPrinter, for the options, script files and
 * standard input lines that the main program passes in. A line is trimmed and split at its first
 * blank into a name and a value, and the name then selects one branch of a chain of exact
 * comparisons. A branch parses and range-checks its value before it calls the printer, so a value
 * refused by the parsing here reaches no setter. Failures travel back as false with a reason in
 * the caller's error string. Nothing is kept between calls except constant tables.
 */
#include "PrinterScript.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace emu {

namespace {

// Returns false so that a caller can report and leave in one statement; with a null error the
// reason is dropped.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Carriage return counts as a blank, so a line ending in CRLF loses it: "busy 1\r" becomes "busy
// 1". Text of blanks only gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

// Base 0 lets the prefix choose the base: "0x56" gives 86, "86" gives 86 and "010" is octal,
// giving 8. The result is written only on success, so a caller's initial value survives a failure.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t* value) {
    // strtoull takes a minus sign and wraps the result: "-1" would become the largest 64-bit value
    // and pass when max is UINT64_MAX.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // strtoull sets errno on overflow but does not clear it, so a value left by an earlier call
    // would look like a failure.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // The errno test matters when max is UINT64_MAX: an overflowing number saturates to exactly
    // that value and would pass the range test. The test on end refuses trailing text such as
    // "12ab".
    if (errno != 0 || end == text.c_str() || *end != '\0' || v > max) return false;
    *value = v;
    return true;
}

bool ParseStatusValue(const std::string& text, uint32_t* status) {
    static const std::pair<const char*, uint32_t> kNames[] = {
        {"ok", kStatusOk},
        {"paper-out", kStatusPaperOut},
        {"cover-open", kStatusCoverOpen},
        {"paper-jam", kStatusPaperJam},
        {"not-ready", kStatusNotReady},
        {"ribbon-used-up", kStatusRibbonUsedUp},
    };
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            *status = value;
            return true;
        }
    }
    // Text that matches no name may still be a raw status number, up to 32 bits.
    uint64_t v;
    if (!ParseNumber(text, UINT32_MAX, &v)) return false;
    *status = static_cast<uint32_t>(v);
    return true;
}

bool ApplyScriptCommand(PhotoPrinter& printer, const std::string& name, const std::string& value,
                        std::string* error) {
    uint64_t n = 0;
    // Leaves the parsed value in n and reports its own failure, so a branch only has to return
    // false. Each limit passed matches the type n is cast to, which keeps the casts lossless.
    auto number = [&](uint64_t max) {
        return ParseNumber(value, max, &n) ? true : Fail(error, "bad value for " + name);
    };
    if (name == "busy" || name == "silent" || name == "close-at-request") {
        // A value is required here: "busy" alone is refused, as empty text is no number. The
        // command-line options get their " 1" from the main program.
        if (!number(1)) return false;
        if (name == "busy") printer.SetBusy(n != 0);
        if (name == "silent") printer.SetSilent(n != 0);
        if (name == "close-at-request") printer.CloseAtNextRequest(n != 0);
        return true;
    }
    if (name == "status") {
        uint32_t status;
        if (!ParseStatusValue(value, &status)) return Fail(error, "bad status: " + value);
        printer.SetStatus(status);
        return true;
    }
    if (name == "state") {
        // Clearing the override differs from overriding with zero, so it needs a word of its own.
        if (value == "auto") {
            printer.SetStateOverride(std::nullopt);
            return true;
        }
        if (!number(255)) return false;
        printer.SetStateOverride(static_cast<uint8_t>(n));
        return true;
    }
    if (name == "wifi") {
        if (!number(255)) return false;
        printer.SetWifiStatus(static_cast<uint8_t>(n));
        return true;
    }
    if (name == "rate" || name == "buffer" || name == "page-time" || name == "reply-delay") {
        if (!number(UINT32_MAX)) return false;
        uint32_t v = static_cast<uint32_t>(n);
        if (name == "rate") printer.SetConsumeRate(v);
        if (name == "buffer") printer.SetBufferSize(v);
        if (name == "page-time") printer.SetPageTime(v);
        if (name == "reply-delay") printer.SetReplyDelay(v);
        return true;
    }
    if (name == "close-after") {
        if (!number(UINT64_MAX)) return false;
        printer.CloseAfterBytes(n);
        return true;
    }
    if (name == "garble") {
        static const std::pair<const char*, ReplyGarble> kKinds[] = {
            {"none", ReplyGarble::None},
            {"lower-hex", ReplyGarble::LowerCaseHex},
            {"broken-key", ReplyGarble::BrokenKey},
            {"short-hex", ReplyGarble::ShortHex},
            {"no-final-uel", ReplyGarble::MissingFinalUel},
            {"no-form-feed", ReplyGarble::NoFormFeed},
            {"unquoted", ReplyGarble::Unquoted},
            {"bad-signature", ReplyGarble::BadSignature},
        };
        for (const auto& [kindName, kind] : kKinds) {
            if (value == kindName) {
                printer.SetGarble(kind);
                return true;
            }
        }
        return Fail(error, "bad garble: " + value);
    }
    if (name == "pjl-manufacturer") {
        return printer.SetManufacturer(value) ? true : Fail(error, "manufacturer over 200 bytes");
    }
    if (name == "pjl-model") {
        return printer.SetModel(value) ? true : Fail(error, "model over 200 bytes");
    }
    if (name == "pjl-languages") {
        std::vector<std::string> languages;
        // "none" gives an empty list, while an empty value gives a list with one empty name.
        if (value != "none") {
            size_t at = 0;
            for (;;) {
                size_t comma = value.find(',', at);
                // For the last name comma is npos, and npos minus at still exceeds the remaining
                // length, so substr takes the rest.
                languages.push_back(value.substr(at, comma - at));
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        }
        return printer.SetLanguages(std::move(languages)) ? true
                                                          : Fail(error, "bad languages: " + value);
    }
    if (name == "pjl-languages-count") {
        uint64_t count = 0;
        if (value == "auto") {
            printer.SetAnnouncedLanguageCount(std::nullopt);
            return true;
        }
        if (!ParseNumber(value, UINT32_MAX, &count)) return Fail(error, "bad languages-count");
        printer.SetAnnouncedLanguageCount(static_cast<uint32_t>(count));
        return true;
    }
    if (name == "split") {
        size_t colon = value.find(':');
        uint64_t pieces = 0, pause = 0;
        // "4:250" gives 4 pieces and a pause of 250; "4" alone keeps the pause at 0, and "4:" is
        // refused because the part after the colon is empty.
        if (!ParseNumber(value.substr(0, colon), 1024, &pieces) || pieces == 0 ||
            (colon != std::string::npos &&
             !ParseNumber(value.substr(colon + 1), UINT32_MAX, &pause)))
            return Fail(error, "bad split: " + value);
        printer.SetReplySplit(static_cast<unsigned>(pieces), static_cast<uint32_t>(pause));
        return true;
    }
    if (name == "serial") {
        return printer.SetSerial(value) ? true : Fail(error, "serial over 16 characters");
    }
    if (name == "firmware") {
        return printer.SetFirmware(value) ? true : Fail(error, "firmware over 8 characters");
    }
    if (name == "log-fail" || name == "stall") {
        if (value == "none") {
            if (name == "log-fail")
                printer.FailLogEntry(std::nullopt);
            else
                printer.StallRequest(std::nullopt);
            return true;
        }
        if (!number(name == "stall" ? 255 : 65535)) return false;
        if (name == "log-fail")
            printer.FailLogEntry(static_cast<uint16_t>(n));
        else
            printer.StallRequest(static_cast<uint8_t>(n));
        return true;
    }
    static const char* const kUpdateCommands[] = {"flash-time",   "next-firmware",  "stale",
                                                  "unplug-after", "update-devices", "power-cycle"};
    for (const char* command : kUpdateCommands) {
        if (name != command) continue;
        // Null when the product takes no firmware updates; these commands then fail before their
        // value is looked at.
        UpdateDevice* update = printer.Update();
        if (!update) return Fail(error, "no firmware update on this product: " + name);
        // Handled ahead of the others because its byte count may need 64 bits and would not fit v.
        if (name == "unplug-after") {
            if (!number(UINT64_MAX)) return false;
            update->UnplugAfterImageBytes(n);
            return true;
        }
        if (!number(name == "update-devices" ? 8 : UINT32_MAX)) return false;
        uint32_t v = static_cast<uint32_t>(n);
        if (name == "flash-time") update->SetPhaseTime(v);
        if (name == "next-firmware") update->SetNextFirmware(v);
        if (name == "stale") update->SetStaleAnswers(v);
        if (name == "update-devices") {
            if (v == 0) return Fail(error, "update-devices needs 1 to 8");
            update->SetUpdateDevices(v);
        }
        // "power-cycle 0" is accepted and does nothing.
        if (name == "power-cycle" && v != 0) update->PowerCycle();
        return true;
    }
    if (name == "log") {
        // PAGES:EVENT:FLASH entries separated by ',' (empty: no entries).
        std::vector<LogEntry> log;
        size_t at = 0;
        // An empty value skips the loop and sets an empty log. A comma at the end adds no entry,
        // since at then equals the size.
        while (at < value.size() && log.size() < 0xFFFF) {
            size_t end = value.find(',', at);
            if (end == std::string::npos) end = value.size();
            std::string item = value.substr(at, end - at);
            at = end + 1;
            // For "12:3:4" c1 is 2 and c2 is 4, which cuts out "12", "3" and "4". A third colon
            // stays in the last part, where ParseNumber refuses it.
            size_t c1 = item.find(':'), c2 = c1 == std::string::npos ? c1 : item.find(':', c1 + 1);
            uint64_t pages = 0, event = 0, flash = 0;
            if (c2 == std::string::npos || !ParseNumber(item.substr(0, c1), UINT32_MAX, &pages) ||
                !ParseNumber(item.substr(c1 + 1, c2 - c1 - 1), 0xFFFF, &event) ||
                !ParseNumber(item.substr(c2 + 1), 0xFFFF, &flash))
                return Fail(error, "bad log entry: " + item);
            log.push_back({static_cast<uint32_t>(pages), static_cast<uint16_t>(event),
                           static_cast<uint16_t>(flash)});
        }
        // Reached only when each entry read has parsed, so one bad entry leaves the printer's log
        // as it was.
        printer.SetLog(std::move(log));
        return true;
    }
    return Fail(error, "unknown command: " + name);
}

bool ApplyScriptLine(PhotoPrinter& printer, const std::string& line, std::string* error) {
    std::string text = Trim(line);
    // Blank lines and comments count as success, so on standard input they are answered "OK" too.
    // A # further along the line is ordinary text.
    if (text.empty() || text[0] == '#') return true;
    size_t space = text.find_first_of(" \t");
    std::string name = text.substr(0, space);
    // Without a blank, space is npos and substr(npos) would throw, hence the separate case. Blanks
    // inside the value stay: "pjl-model A B" gives "A B".
    std::string value = space == std::string::npos ? std::string() : Trim(text.substr(space));
    return ApplyScriptCommand(printer, name, value, error);
}

}  // namespace emu
