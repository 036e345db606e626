// Runs one emulated LAN device until it is told to stop (SIGTERM, SIGINT or the
// end of its standard input):
//   lan-device-emulator [--address A] [--port P] [--page PATH=FILE]...
//                       [--status PATH=CODE]... [--slow PATH=MS]... [--endless PATH]...
//                       [--network NET [--mnemo TEXT]]
//                       [--mailbox PORT [--mailbox-mode accept|saturated|refuse|silent]]
//                       [--report FILE --host-key KEY]
// It prints "listening ADDRESS PORT" once it serves. With --network it also
// answers discovery and hello requests on UDP 1001 of its address, joined to the
// emulated LAN NET (an emulated adapter's network number), and then prints
// "answering ADDRESS 1001". It prints "mailbox ADDRESS PORT" once its mail port
// listens (0 takes a free one), then "report mailed: 250" once it has mailed FILE
// to the port its host keeps in "SMTPPort" under HKLM\KEY (26 when the key holds
// none); a report not mailed is said on standard error, and the program ends with
// 1. As it stops, it shows each mail pushed to it.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DeviceMail.h"
#include "DiscoveryResponder.h"
#include "LanDevice.h"

namespace {

bool Split(const std::string& arg, std::string* path, std::string* value) {
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    *path = arg.substr(0, eq);
    *value = arg.substr(eq + 1);
    return true;
}

int Usage() {
    std::cerr << "usage: lan-device-emulator [--address A] [--port P] [--page PATH=FILE]..."
                 " [--status PATH=CODE]... [--slow PATH=MS]... [--endless PATH]..."
                 " [--network NET [--mnemo TEXT]] [--mailbox PORT [--mailbox-mode MODE]]"
                 " [--report FILE --host-key KEY]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    emu::LanDeviceConfig config;
    std::string network, mnemo;
    struct Step {
        std::string option, path, value;
    };
    std::vector<Step> steps;
    int mailboxPort = -1;
    emu::MailboxMode mode = emu::MailboxMode::kAccept;
    std::string reportFile, hostKey;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string arg = argv[++i];
        try {
            if (option == "--address") {
                config.address = arg;
            } else if (option == "--port") {
                config.port = std::stoi(arg);
            } else if (option == "--network") {
                network = arg;
            } else if (option == "--mnemo") {
                mnemo = arg;
            } else if (option == "--mailbox") {
                mailboxPort = std::stoi(arg);
            } else if (option == "--mailbox-mode") {
                const std::pair<const char*, emu::MailboxMode> modes[] = {
                    {"accept", emu::MailboxMode::kAccept},
                    {"saturated", emu::MailboxMode::kSaturated},
                    {"refuse", emu::MailboxMode::kRefuse},
                    {"silent", emu::MailboxMode::kSilent}};
                bool known = false;
                for (const auto& [name, value] : modes) {
                    if (arg == name) {
                        mode = value;
                        known = true;
                    }
                }
                if (!known) return Usage();
            } else if (option == "--report") {
                reportFile = arg;
            } else if (option == "--host-key") {
                hostKey = arg;
            } else if (option == "--endless") {
                steps.push_back({option, arg, ""});
            } else if (option == "--page" || option == "--status" || option == "--slow") {
                Step step{option, "", ""};
                if (!Split(arg, &step.path, &step.value)) return Usage();
                steps.push_back(step);
            } else {
                return Usage();
            }
        } catch (const std::exception&) {
            return Usage();
        }
    }

    if (reportFile.empty() != hostKey.empty()) return Usage();
    emu::DeviceReport report;
    if (!reportFile.empty()) {
        std::ifstream in(reportFile, std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << reportFile << "\n";
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        report.mail = text.str();
    }

    emu::LanDevice device(config);
    for (const Step& step : steps) {
        try {
            if (step.option == "--page") {
                std::ifstream in(step.value, std::ios::binary);
                if (!in) {
                    std::cerr << "cannot read " << step.value << "\n";
                    return 1;
                }
                std::ostringstream text;
                text << in.rdbuf();
                device.SetPage(step.path, text.str());
            } else if (step.option == "--status") {
                device.SetStatus(step.path, std::stoi(step.value));
            } else if (step.option == "--slow") {
                device.SetSlow(step.path, std::stoi(step.value));
            } else {
                device.SetEndless(step.path);
            }
        } catch (const std::exception&) {
            return Usage();
        }
    }

    // Every thread blocks the stop signals; the main thread waits for one.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::string error;
    if (!device.Start(&error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << "listening " << device.Address() << " " << device.Port() << std::endl;
    std::unique_ptr<emu::DiscoveryResponder> responder;
    if (!network.empty()) {
        emu::DiscoveryConfig discovery;
        discovery.address = config.address;
        discovery.network = network;
        discovery.identity.mnemo = mnemo;
        responder = std::make_unique<emu::DiscoveryResponder>(discovery);
        if (!responder->Start(&error)) {
            std::cerr << error << "\n";
            device.Stop();
            return 1;
        }
        std::cout << "answering " << config.address << " 1001" << std::endl;
    }
    emu::DeviceMailbox mailbox;
    if (mailboxPort >= 0) {
        mailbox.SetMode(mode);
        if (!mailbox.Start(config.address, mailboxPort, &error)) {
            std::cerr << error << "\n";
            if (responder) responder->Stop();
            device.Stop();
            return 1;
        }
        std::cout << "mailbox " << config.address << " " << mailbox.Port() << std::endl;
    }
    if (!reportFile.empty()) {
        const int keyed = emu::HostMailPort(hostKey, -1);
        const int port = keyed < 0 ? 26 : keyed;
        const int code = emu::MailReport(config.address, port, report, 60000, &error);
        if (code != 250) {
            // Whoever waits for the report learns that it never left.
            if (code >= 0)
                error = "the mail server on port " + std::to_string(port) + " answered " +
                        std::to_string(code);
            if (keyed < 0)
                error += " (HKLM\\" + hostKey + " holds no \"SMTPPort\"; 26 is the default)";
            std::cerr << "lan-device-emulator: report not mailed: " << error << std::endl;
            if (responder) responder->Stop();
            mailbox.Stop();
            device.Stop();
            return 1;
        }
        std::cout << "report mailed: " << code << std::endl;
    }
    // Standard input closing stops the device too, so a parent that dies takes it along.
    std::thread input([] {
        char c;
        while (std::cin.get(c)) {
        }
        kill(getpid(), SIGTERM);
    });
    input.detach();
    int signal = 0;
    sigwait(&stops, &signal);
    if (responder) responder->Stop();
    mailbox.Stop();
    for (const emu::ReceivedMail& mail : mailbox.WaitForMails(0, 0))
        std::cout << "mail from " << mail.from << " to " << mail.to << ", " << mail.mail.size()
                  << " bytes" << std::endl;
    device.Stop();
    return 0;
}
