// Emulated printers on loopback, each on its own 127.0.x.y address with the fixed
// raw (9100) and line-printer (9700) ports, scripted line by line.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PhotoPrinter.h"
#include "PrinterScript.h"

// The two widths run at the same time: each has its own third address byte (the
// language probe's tests take the hosts below 100).
#ifdef UNICODE
constexpr int kNetwork = 62;
#else
constexpr int kNetwork = 61;
#endif

inline std::string Address(int host) {
    return "127.0." + std::to_string(kNetwork) + "." + std::to_string(host);
}

class ScriptedPrinter {
public:
    ScriptedPrinter(int host, bool raw, bool lpr, const std::vector<std::string>& script) {
        emu::PrinterConfig config;
        config.tcp = raw;
        config.tcpHost = Address(host);
        config.tcpPort = 9100;
        config.lprPort = lpr ? 9700 : 0;
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        for (const std::string& line : script) {
            EXPECT_TRUE(emu::ApplyScriptLine(*printer_, line, &error)) << line << ": " << error;
        }
        EXPECT_TRUE(printer_->Start(&error)) << error;
    }
    ~ScriptedPrinter() { printer_->Stop(); }
    ScriptedPrinter(const ScriptedPrinter&) = delete;
    ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;
    emu::PhotoPrinter& operator*() { return *printer_; }
    emu::PhotoPrinter* operator->() { return printer_.get(); }

private:
    std::unique_ptr<emu::PhotoPrinter> printer_;
};
