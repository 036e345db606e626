// The machine-root tool, and a second process sharing this test's registry.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "ChildProcess.h"
#include "machine/Adapters.h"
#include "machine/Root.h"

namespace {

// Result of one finished tool run, filled in by Finish. exitCode stays -1 unless the process ended
// by itself, so a failed pipe or fork, or a child killed by a signal, can't be taken for the 0, 1
// or 2 the tests expect. out holds standard output only.
struct ToolRun {
    int exitCode = -1;
    std::string out;
};

// A tool process that may still be running, with the read end of the pipe on its standard output.
// Finish closes the descriptor and reaps the process, so hand each Child to it exactly once. Both
// fields stay -1 when no pipe could be made.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Starts the tool (built next to this test) with this process's environment, so
// it works on the same machine root unless told otherwise with --root.
Child StartTool(const std::vector<std::string>& args) {
    // Found through the running executable rather than the working directory, so the test can be
    // started from any folder.
    std::string tool =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "machine-root").string();
    // execv takes writable char pointers, so argv points into these copies and into tool; neither
    // may change after the pointers are taken. All of it is built before fork, which leaves the
    // child only system calls to make.
    std::vector<std::string> copies(args);
    std::vector<char*> argv;
    argv.push_back(tool.data());
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    Child child;
    int fds[2];
    // Without a pipe the Child keeps its -1 fields, and Finish turns it into an empty output with
    // exit code -1.
    if (pipe(fds) != 0) return child;
    child.pid = fork();
    if (child.pid == 0) {
        // The pipe's write end becomes the child's standard output. The two original descriptors
        // are then closed, so only descriptor 1 still holds the pipe in the child.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        // Standard error is dropped, so a test that needs the tool's error messages can't get them
        // from here. If /dev/null can't be opened, the child keeps the inherited standard error.
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        execv(tool.c_str(), argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and buffered output copied
        // from the test process; 127 is none of the codes the tests expect from the tool.
        _exit(127);
    }
    // The parent must give up its copy of the write end, or the read loop in Finish would never
    // see the end of the output. Doing it here also keeps tools started later from inheriting it.
    close(fds[1]);
    child.out = fds[0];
    return child;
}

// Drains the output first and waits second. In the other order, a tool writing more than the pipe
// holds would block on its write while this process blocked in waitpid.
ToolRun Finish(Child child) {
    ToolRun run;
    char buf[4096];
    ssize_t n;
    // read gives 0 once the last write end is closed, normally when the tool exits; an error ends
    // the loop as well. Longer output is gathered in pieces of up to 4096 bytes.
    while (child.out >= 0 && (n = read(child.out, buf, sizeof buf)) > 0) {
        run.out.append(buf, static_cast<size_t>(n));
    }
    if (child.out >= 0) close(child.out);
    int status = 0;
    if (child.pid > 0 && waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

// Returns only after the tool has ended, so a test may check the tool's effects on the next line.
// Use StartTool and Finish separately to have several running at once.
ToolRun RunTool(const std::vector<std::string>& args) { return Finish(StartTool(args)); }

// Keeps one handle open while other processes read, write and finally delete the same key. The
// paths differ in case between the two sides on purpose, since matching must ignore it.
TEST(MachineRoot, SecondProcessSharesTheRegistry) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared\\Here", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // Five bytes: c, a, f, 0xE9 and the terminating null. 0xE9 is é in the Windows-1252 code page,
    // and the tool must print it as the two UTF-8 bytes C3 A9.
    ASSERT_EQ(RegSetValueExA(k, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>("caf\xe9"), 5),
              ERROR_SUCCESS);

    // This process writes, the other reads (UTF-8 on its output).
    ToolRun got = RunTool({"reg", "get", "HKLM\\Software\\shared\\here", "greeting"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.out, "caf\xc3\xa9\n");

    // The other writes, this one reads.
    ASSERT_EQ(RunTool({"reg", "set", "HKLM\\Software\\Shared\\Here", "Count", "REG_DWORD", "0x2a"})
                  .exitCode,
              0);
    DWORD count = 0, cb = 4, type = 0;
    EXPECT_EQ(RegQueryValueExW(k, u"Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    // The tool was given hexadecimal 0x2a, which is 2 * 16 + 10 = 42, and this process reads it
    // through the handle opened before the write.
    EXPECT_EQ(count, 42u);

    // The other deletes the key under this one's open handle.
    ASSERT_EQ(RunTool({"reg", "delete", "HKLM\\Software\\Shared"}).exitCode, 0);
    // Deleting Shared takes Here with it. The old handle must report the deletion itself, not a
    // missing value, and it still has to be closed.
    EXPECT_EQ(RegQueryValueExW(k, u"Count", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    RegCloseKey(k);
}

// Four tool processes and this one write below the same key at the same time. An exit code other
// than 0, a failed call or a wrong count would show that a write was refused or lost under
// contention.
TEST(MachineRoot, ProcessesWritingAtOnceLoseNothing) {
    constexpr int kChildren = 4;
    constexpr int kOwnWrites = 50;
    std::vector<Child> children;
    for (int i = 0; i < kChildren; ++i) {
        // Each tool writes to a subkey of its own, Child0 to Child3. Busy may not exist yet, so
        // whichever process comes first has to create it without upsetting the others.
        children.push_back(
            StartTool({"reg", "set", "HKCU\\Software\\Busy\\Child" + std::to_string(i), "v",
                       "REG_DWORD", std::to_string(i)}));
    }
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Busy", &k), ERROR_SUCCESS);
    for (int i = 0; i < kOwnWrites; ++i) {
        DWORD v = static_cast<DWORD>(i);
        std::string name = "own" + std::to_string(i);
        EXPECT_EQ(RegSetValueExA(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
                  ERROR_SUCCESS);
    }
    // All the tools must have ended before the counts are taken, or a subkey still on its way
    // would be missed.
    for (auto& child : children) EXPECT_EQ(Finish(child).exitCode, 0);
    DWORD subKeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Each tool's value v lies inside its own subkey, so Busy itself has 4 subkeys and only the 50
    // values own0 to own49.
    EXPECT_EQ(subKeys, DWORD(kChildren));
    EXPECT_EQ(values, DWORD(kOwnWrites));
    RegCloseKey(k);
    // The tests work on the same root, so the tree is removed, which also shows that a key with
    // subkeys can be deleted whole.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Busy"), ERROR_SUCCESS);
}

// Works on a second root inside this test's own one, addressed both as "--root DIR" and as
// "--root=DIR". The last check makes sure that the option really kept the tool away from the root
// in the environment.
TEST(MachineRoot, MakesAndEditsARootNamedOnTheCommandLine) {
    std::string root = plat::RootPath() + "/made-by-tool";
    ToolRun made = RunTool({"--root", root, "create"});
    ASSERT_EQ(made.exitCode, 0);
    EXPECT_EQ(made.out, root + "\n");
    EXPECT_TRUE(std::filesystem::exists(root + "/registry.db"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/c/WINDOWS/system32"));

    ASSERT_EQ(RunTool({"--root", root, "set-version", "nt4"}).exitCode, 0);
    ASSERT_EQ(RunTool({"--root=" + root, "set-lang", "0x411"}).exitCode, 0);
    ASSERT_EQ(RunTool({"--root", root, "set", "codepage", "932"}).exitCode, 0);
    std::ifstream conf(root + "/machine.conf");
    std::stringstream text;
    text << conf.rdbuf();
    // The settings were given in the order version, langid, codepage but are written sorted by
    // name, and 0x411 is padded to four digits.
    EXPECT_EQ(text.str(), "codepage=932\nlangid=0x0411\nversion=nt4\n");

    const std::string key = "HKCU\\Software\\Tool";
    // Takes its arguments by value so that it can put the root option and "reg" in front of them.
    auto reg = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--root", root, "reg"});
        return RunTool(args);
    };
    EXPECT_EQ(reg({"set", key, "Text", "REG_SZ", "hello world"}).exitCode, 0);
    // An empty name means the key's default value. The text must be stored and shown unexpanded,
    // with the percent signs.
    EXPECT_EQ(reg({"set", key, "", "REG_EXPAND_SZ", "%TEMP%"}).exitCode, 0);
    EXPECT_EQ(reg({"set", key, "List", "REG_MULTI_SZ", "one", "two"}).exitCode, 0);
    // 4294967296 is 2^32, one more than 32 bits can hold; cut down to a DWORD it would come back
    // as 0.
    EXPECT_EQ(reg({"set", key, "Big", "REG_QWORD", "4294967296"}).exitCode, 0);
    // Upper and lower case hex digits are accepted together, while the listing prints them in
    // lower case. The leading 00 byte must survive.
    EXPECT_EQ(reg({"set", key, "Raw", "REG_BINARY", "00fF10"}).exitCode, 0);
    EXPECT_EQ(reg({"set", key + "\\Child", "n", "REG_DWORD", "7"}).exitCode, 0);
    ToolRun list = reg({"list", "hkey_current_user\\software\\tool"});
    EXPECT_EQ(list.exitCode, 0);
    // Subkeys come first, marked by a backslash, although Child was made last. The values follow
    // in the order they were set, not sorted. The strings of a REG_MULTI_SZ are parted by a
    // visible backslash and zero here, whereas get prints one per line.
    EXPECT_EQ(list.out,
              "Child\\\n"
              "Text\tREG_SZ\thello world\n"
              "(default)\tREG_EXPAND_SZ\t%TEMP%\n"
              "List\tREG_MULTI_SZ\tone\\0two\n"
              "Big\tREG_QWORD\t4294967296\n"
              "Raw\tREG_BINARY\t00ff10\n");
    EXPECT_EQ(reg({"get", key, "list"}).out, "one\ntwo\n");
    EXPECT_EQ(reg({"get", key}).out, "%TEMP%\n");
    EXPECT_EQ(reg({"delete", key, "Text"}).exitCode, 0);
    EXPECT_EQ(reg({"get", key, "Text"}).exitCode, 1);
    // Without a value name, delete removes the key itself together with Child. With a name, as
    // above, only that value goes.
    EXPECT_EQ(reg({"delete", key}).exitCode, 0);
    EXPECT_EQ(reg({"list", key}).exitCode, 1);

    // This test's own root saw none of it.
    HKEY k = nullptr;
    // The same path was never created in this process's root.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Tool", 0, KEY_READ, &k),
              ERROR_FILE_NOT_FOUND);
}

// Adapters are written by the tool and read back both through the library in this process and
// through the tool's own listing, so the two readers must agree on what was stored.
TEST(MachineRoot, AddsListsAndClearsNetworkAdapters) {
    ASSERT_EQ(
        RunTool({"add-adapter", "{AAAA0000-0000-4000-8000-000000000001}", "Onboard LAN", "wired",
                 "dhcp", "192.168.0.5/255.255.255.0", "10.0.0.5/255.0.0.0", "gw=192.168.0.1"})
            .exitCode,
        0);
    ASSERT_EQ(RunTool({"add-adapter", "{AAAA0000-0000-4000-8000-000000000002}", "Wireless Card",
                       "wifi", "static"})
                  .exitCode,
              0);
    // The checks index the result directly, so they rely on adapters, and the addresses within
    // each, coming back in the order they were given.
    std::vector<plat::net::Adapter> adapters = plat::net::Adapters();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].description, "Onboard LAN");
    EXPECT_TRUE(adapters[0].dhcp);
    ASSERT_EQ(adapters[0].addresses.size(), 2u);
    EXPECT_EQ(adapters[0].addresses[1].mask, "255.0.0.0");
    EXPECT_EQ(adapters[0].gateways, std::vector<std::string>{"192.168.0.1"});
    EXPECT_TRUE(adapters[1].wifi);
    EXPECT_FALSE(adapters[1].dhcp);

    ToolRun listed = RunTool({"list-adapters"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out,
              "{AAAA0000-0000-4000-8000-000000000001} wired dhcp leased Onboard LAN\n"
              "  192.168.0.5/255.255.255.0\n  10.0.0.5/255.0.0.0\n  gw=192.168.0.1\n"
              "{AAAA0000-0000-4000-8000-000000000002} wifi static leased Wireless Card\n");

    // Bad requests must end with the usage code 2. The rows cover a GUID without braces, an
    // unknown kind, an unknown address mode, an octet of 256 (the highest is 255), a gateway of
    // three parts and missing arguments.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"add-adapter", "no-braces", "x", "wired", "dhcp"},
             {"add-adapter", "{A}", "x", "cable", "dhcp"},
             {"add-adapter", "{A}", "x", "wired", "sometimes"},
             {"add-adapter", "{A}", "x", "wired", "dhcp", "192.168.0.256/255.0.0.0"},
             {"add-adapter", "{A}", "x", "wired", "dhcp", "gw=1.2.3"},
             {"add-adapter", "{A}", "x"}}) {
        EXPECT_EQ(RunTool(bad).exitCode, 2) << bad[1] << " " << bad.size();
    }
    // Still the two from before: a refused command must not leave a partly written adapter behind.
    EXPECT_EQ(plat::net::Adapters().size(), 2u);
    EXPECT_EQ(RunTool({"clear-adapters"}).exitCode, 0);
    EXPECT_TRUE(plat::net::Adapters().empty());
}

// A value of a key below HKLM as "TYPE:bytes" (texts in the ANSI form).
std::string ModemValue(const std::string& key, const char* name) {
    // A missing key and a missing value give different texts, so a test can tell that a refused
    // command did not even create the key.
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "no key";
    char data[512] = {};
    DWORD type = 0, size = sizeof data;
    const LSTATUS rc =
        RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    // Closed before the result is looked at, so the early return below doesn't leak the handle.
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return "none";
    if (type == REG_DWORD) return "dword:" + std::to_string(*reinterpret_cast<DWORD*>(data));
    // size counts the terminators too: one null for a REG_SZ, two for a REG_MULTI_SZ. They are cut
    // off at the end, and nulls left inside become bars, so "a", "b" in a REG_MULTI_SZ reads
    // "multi:a|b".
    std::string text(data, size);
    while (!text.empty() && text.back() == 0) text.pop_back();
    for (char& c : text) c = c ? c : '|';
    // The type is part of the answer, so the right text stored under the wrong type still fails
    // the comparison.
    return (type == REG_SZ ? "sz:" : type == REG_MULTI_SZ ? "multi:" : "other:") + text;
}

TEST(MachineRoot, AddsModemsUnderTheDeviceEnumeration) {
    ASSERT_EQ(RunTool({"add-modem", "ROOT\\MDMGEN\\0003", "COM4", "Office Modem"}).exitCode, 0);
    // The instance id given to the tool becomes the path below Enum, with each backslash opening a
    // further subkey.
    const std::string nt = "SYSTEM\\ControlSet001\\Enum\\ROOT\\MDMGEN\\0003";
    const struct {
        const std::string& key;
        const char* name;
        const char* expected;
    } kCases[] = {
        {nt, "Class", "sz:Modem"},
        {nt, "ClassGUID", "sz:{4D36E96D-E325-11CE-BFC1-08002BE10318}"},
        {nt, "Driver", "sz:{4D36E96D-E325-11CE-BFC1-08002BE10318}\\0003"},
        {nt, "DeviceDesc", "sz:Office Modem"},
        {nt, "FriendlyName", "sz:Office Modem"},
        {nt, "HardwareID", "multi:MDMGEN56"},
        {nt, "Mfg", "sz:(Standard Modem Types)"},
        {nt, "PortName", "sz:COM4"},
        {nt, "Capabilities", "dword:503"},
        {nt, "ConfigFlags", "dword:0"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ModemValue(c.key, c.name), c.expected) << c.key << " " << c.name;

    // The same instance again replaces its values.
    ASSERT_EQ(RunTool({"add-modem", "ROOT\\MDMGEN\\0003", "COM5"}).exitCode, 0);
    // The second run leaves out the description. DeviceDesc must then fall back to the standard
    // text instead of keeping "Office Modem" from the first run.
    EXPECT_EQ(ModemValue(nt, "PortName"), "sz:COM5");
    EXPECT_EQ(ModemValue(nt, "DeviceDesc"), "sz:Standard 56000 bps Modem");

    // The rows cover a missing port, an empty instance id, an empty part in its middle, a
    // backslash at its start or end, line breaks in the port or description, and one argument too
    // many.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"add-modem", "ROOT\\MDMGEN\\0009"},
                                               {"add-modem", "", "COM1"},
                                               {"add-modem", "ROOT\\\\0009", "COM1"},
                                               {"add-modem", "\\ROOT\\0009", "COM1"},
                                               {"add-modem", "ROOT\\0009\\", "COM1"},
                                               {"add-modem", "ROOT\\0009", "COM1\n"},
                                               {"add-modem", "ROOT\\0009", "COM1", "two\nlines"},
                                               {"add-modem", "ROOT\\0009", "COM1", "x", "y"}}) {
        EXPECT_EQ(RunTool(bad).exitCode, 2) << bad.size() << " " << bad.back();
    }
    // Neither path was created, so the arguments are checked before anything is written.
    EXPECT_EQ(ModemValue("SYSTEM\\ControlSet001\\Enum\\ROOT\\0009", "Class"), "no key");
    EXPECT_EQ(ModemValue("SYSTEM\\ControlSet001\\Enum\\ROOT\\MDMGEN\\0009", "Class"), "no key");
}

TEST(MachineRoot, SettingsReachTheProcessesOfTheRoot) {
    ASSERT_EQ(RunTool({"set-version", "98"}).exitCode, 0);
    // The setting was changed by another process, so this process drops its cached state of the
    // root before asking again.
    plat::ResetRootCache();
    // The fallback passed here is empty, so "98" can only have come from the stored setting.
    EXPECT_EQ(plat::GetSetting("version", ""), "98");
    // Setting an empty value takes the setting away: the next read returns the caller's fallback,
    // xpsp2.
    ASSERT_EQ(RunTool({"set", "version", ""}).exitCode, 0);
    plat::ResetRootCache();
    EXPECT_EQ(plat::GetSetting("version", "xpsp2"), "xpsp2");
}

TEST(MachineRoot, AddsPrintersOfTheFamilyOnBothKindsOfPort) {
    // The short form names a local port only; a network port takes the host and TCP port as two
    // further arguments.
    ASSERT_EQ(RunTool({"add-printer", "Tessaro 200", "USB001"}).exitCode, 0);
    ASSERT_EQ(RunTool({"add-printer", "Glimora 500", "IP_127.0.0.1", "127.0.0.1", "9100"}).exitCode,
              0);
    for (const char16_t* name : {u"Tessaro 200", u"Glimora 500"}) {
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &printer, nullptr));
        BYTE buffer[4096];
        DWORD needed = 0;
        // Level 2 fills the buffer with a PRINTER_INFO_2W followed by the strings it points to.
        // info is therefore valid only as long as buffer is, and the call fails if 4096 bytes
        // can't hold both.
        ASSERT_TRUE(GetPrinterW(printer, 2, buffer, sizeof buffer, &needed));
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
        // The first letter of the name picks the expected port. Wrapping the pointers in strings
        // compares the texts, not the addresses.
        EXPECT_EQ(std::u16string(info->pPortName), name[0] == u'T' ? u"USB001" : u"IP_127.0.0.1");
        EXPECT_EQ(std::u16string(info->pDriverName), u"Tessaro Photo Driver");
        ClosePrinter(printer);
    }
}

// A failed request names its cause with the system's text, a damaged registry included.
TEST(MachineRoot, FailuresCarryTheSystemText) {
    const std::string damaged = plat::RootPath() + "/damaged-root";
    std::filesystem::create_directories(damaged);
    // 8192 bytes of x lack the header every SQLite file starts with, so the file exists but can't
    // be opened as a database.
    std::ofstream(damaged + "/registry.db", std::ios::binary) << std::string(8192, 'x');
    const std::string corrupt = "(error 1015: The configuration registry database is corrupt)";
    // One failing request and a piece of text its output must contain. args leaves out the program
    // itself, which the loop puts in front.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"reg", "get", "HKLM\\Software\\Nothing\\Here"},
         "opening HKLM\\Software\\Nothing\\Here failed (error 2: The system cannot find the "
         "file specified)"},
        {{"reg", "list", "HKLM\\\\Software"}, "(error 161: The specified path is invalid)"},
        {{"--root", damaged, "reg", "list", "HKLM\\SOFTWARE"}, corrupt},
        {{"--root", damaged, "reg", "set", "HKCU\\Software\\X", "v", "REG_SZ", "x"}, corrupt},
        {{"--root", damaged, "add-printer", "Tessaro 200", "USB001"},
         "installing the printing road failed " + corrupt},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{plat::testing::BuiltProgram("machine-root")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The output comes from RunProgram because StartTool discards standard error.
        std::string out;
        EXPECT_EQ(plat::testing::RunProgram(args, &out), 1) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}

// Separates the two failure codes: 2 for a request that is malformed in itself, 1 for a
// well-formed one that the registry turns down.
TEST(MachineRoot, RefusesBadInputWithClearExitCodes) {
    // Several rows sit just past a limit: 4294967296 is one above the largest DWORD, 0x12345 needs
    // more than 16 bits, and abc has an odd number of hex digits. A setting name with an equals
    // sign would be ambiguous in the name=value lines of machine.conf.
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"frobnicate"},
        {"--root"},
        {"set-version", "3.11"},
        {"set-lang", "0x12345"},
        {"set-lang", "english"},
        {"set", "a=b", "c"},
        {"reg", "get"},
        {"reg", "get", "HKXX\\Software"},
        {"reg", "set", "HKLM\\Software\\X", "v", "REG_DWORD", "4294967296"},
        {"reg", "set", "HKLM\\Software\\X", "v", "REG_DWORD", "-1"},
        {"reg", "set", "HKLM\\Software\\X", "v", "REG_BINARY", "abc"},
        {"reg", "set", "HKLM\\Software\\X", "v", "REG_LINK", "x"},
        {"reg", "set", "HKLM\\Software\\X", "v", "REG_SZ"},
        {"reg", "delete", "HKLM"},
        {"reg", "explode", "HKLM\\Software"},
        {"add-printer", "Tessaro 200"},
        {"add-printer", "Glimora 500", "IP_1", "127.0.0.1", "port"},
    };
    for (const auto& args : usage) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        // All rows share one expectation, so the trace names the command that failed.
        SCOPED_TRACE(joined);
        EXPECT_EQ(RunTool(args).exitCode, 2);
    }
    // Well-formed requests that fail on the registry exit with 1.
    EXPECT_EQ(RunTool({"reg", "get", "HKLM\\Software\\Nothing\\Here"}).exitCode, 1);
    // Keys directly below HKLM are hives and can't be created through the API, so this fails
    // although the command is well formed.
    EXPECT_EQ(RunTool({"reg", "set", "HKLM\\NewHive", "v", "REG_SZ", "x"}).exitCode, 1);
    EXPECT_EQ(RunTool({"reg", "list", "HKLM\\\\Software"}).exitCode, 1);
    EXPECT_EQ(RunTool({"--help"}).exitCode, 0);
}

// A command given wrongly says what is wrong (the arguments missing, the first one
// too many) and shows its own entry of the help, not the whole help.
TEST(MachineRoot, UsageErrorsShowTheEntryThatApplies) {
    // One wrong command with the two lines it must print first. The entry texts are compared
    // whole, spacing included, so a change to the tool's help has to be repeated here.
    const struct {
        std::vector<std::string> args;
        std::string problem;
        std::string entry;  // the first line shown after the problem
    } cases[] = {
        {{"reg", "set", "HKCU\\Software\\X", "v"},
         "reg set: TYPE and VALUE missing",
         "  reg set KEY NAME TYPE VALUE...  TYPE: REG_SZ REG_EXPAND_SZ REG_MULTI_SZ"},
        {{"reg", "set", "HKCU\\Software\\X"},
         "reg set: NAME, TYPE and VALUE missing",
         "  reg set KEY NAME TYPE VALUE...  TYPE: REG_SZ REG_EXPAND_SZ REG_MULTI_SZ"},
        {{"reg", "set", "HKCU\\Software\\X", "v", "REG_LINK", "x"},
         "unknown type REG_LINK",
         "  reg set KEY NAME TYPE VALUE...  TYPE: REG_SZ REG_EXPAND_SZ REG_MULTI_SZ"},
        {{"reg", "get"},
         "reg get: KEY missing",
         "  reg get KEY [NAME]              print a value (the default one without NAME)"},
        {{"reg", "list", "HKLM", "extra"},
         "reg list: unexpected argument extra",
         "  reg list KEY                    subkeys (ending in '\\'), then values"},
        {{"reg", "explode", "HKLM"},
         "unknown reg verb explode",
         "  reg get KEY [NAME]              print a value (the default one without NAME)"},
        {{"reg"},
         "reg: get, set, list or delete missing",
         "  reg get KEY [NAME]              print a value (the default one without NAME)"},
        {{"create", "now"},
         "create: unexpected argument now",
         "  create                          make the root's folders and registry; every"},
        {{"set-version", "3.11"},
         "unknown version 3.11",
         "  set-version 95|98|me|nt4|2000|xp|xpsp2|vista"},
        {{"set"},
         "set: KEY and VALUE missing",
         "  set KEY VALUE                   any machine.conf setting"},
        {{"add-printer", "Glimora 500", "IP_1", "127.0.0.1"},
         "add-printer: TCPPORT missing",
         "  add-printer NAME PORT [HOST TCPPORT]"},
        {{"add-adapter", "{A}"},
         "add-adapter: DESCRIPTION, wired|wifi and dhcp|static missing",
         "  add-adapter GUID DESCRIPTION wired|wifi dhcp|static [IP/MASK]... [gw=GATEWAY]..."},
        {{"restart-job", "Tessaro 200"},
         "restart-job: ID missing",
         "  restart-job PRINTER ID          queues the job again, to print from its start"},
        {{"unplug"},
         "unplug needs an instance id",
         "  unplug [ROOT] INSTANCEID        marks the device and its children not present"},
        {{"frobnicate"},
         "bad command: frobnicate",
         "usage: machine-root [--root DIR] COMMAND (machine-root --help lists the commands)"},
        {{"--root"},
         "--root needs a folder",
         "usage: machine-root [--root DIR] COMMAND (machine-root --help lists the commands)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{plat::testing::BuiltProgram("machine-root")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string out;
        EXPECT_EQ(plat::testing::RunProgram(args, &out), 2) << out;
        // Only the first two lines are compared exactly: the problem after the program's name,
        // then the help entry or the short usage line.
        std::istringstream lines(out);
        std::string problem, entry;
        std::getline(lines, problem);
        std::getline(lines, entry);
        EXPECT_EQ(problem, "machine-root: " + c.problem) << out;
        EXPECT_EQ(entry, c.entry) << out;
        // The entry and, for the reg commands, the line on keys; never the whole help.
        EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 12) << out;
        // add-modem stands for the rest of the help, since no row uses that command. The last
        // check of this test proves that the full help does contain it.
        EXPECT_EQ(out.find("add-modem"), std::string::npos) << out;
    }
    // The whole help is --help's, on standard output.
    std::string help;
    EXPECT_EQ(
        plat::testing::RunProgram({plat::testing::BuiltProgram("machine-root"), "--help"}, &help),
        0);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // help begins with this line.
    EXPECT_EQ(help.rfind("usage: machine-root [--root DIR] COMMAND\n", 0), 0u) << help;
    EXPECT_NE(help.find("  add-modem INSTANCEID PORT [DESCRIPTION]\n"), std::string::npos);
}

// Only create makes a root: every other command, named with --root or through the
// environment, refuses a missing one and makes nothing.
TEST(MachineRoot, OnlyCreateMakesARoot) {
    // Two levels are missing, so the check on "/no" below also catches a command that made just
    // the parent folder.
    const std::string missing = plat::RootPath() + "/no/such";
    const std::string tool = plat::testing::BuiltProgram("machine-root");
    const std::vector<std::vector<std::string>> commands = {
        {"reg", "list", "HKLM\\Software"},
        {"reg", "get", "HKLM\\Software", "x"},
        {"reg", "set", "HKCU\\Software\\X", "v", "REG_SZ", "x"},
        {"reg", "delete", "HKCU\\Software\\X"},
        {"set-version", "xp"},
        {"set-lang", "0x409"},
        {"set", "codepage", "1252"},
        {"add-printer", "Tessaro 200", "USB001"},
        {"plug-usb-printer", "1A5C", "2A", "SN1", "1.00"},
        {"unplug", "USB\\VID_1A5C&PID_002A\\SN1"},
        {"list-devices"},
        {"list-jobs", "Tessaro 200"},
        {"restart-job", "Tessaro 200", "1"},
        {"delete-job", "Tessaro 200", "1"},
    };
    for (bool fromEnvironment : {false, true}) {
        for (const auto& command : commands) {
            std::vector<std::string> args = {tool};
            if (fromEnvironment) {
                // The variable is changed for this one run only and put back before any check.
                setenv("PLATFORM_ROOT", missing.c_str(), 1);
            } else {
                args.insert(args.end(), {"--root", missing});
            }
            args.insert(args.end(), command.begin(), command.end());
            std::string output;
            int rc = plat::testing::RunProgram(args, &output);
            // RootPath is asked while the variable still names the missing folder. This works only
            // if it keeps answering the root found earlier, so don't reset the root cache between
            // the two calls.
            if (fromEnvironment) setenv("PLATFORM_ROOT", plat::RootPath().c_str(), 1);
            SCOPED_TRACE(command[0] + (fromEnvironment ? " (environment)" : " (--root)"));
            EXPECT_EQ(rc, 1) << output;
            EXPECT_NE(output.find("no machine root at " + missing), std::string::npos) << output;
            EXPECT_FALSE(std::filesystem::exists(plat::RootPath() + "/no"));
        }
    }
    // The same path is then accepted by create, which makes both missing levels, and the listing
    // that was refused before now succeeds.
    std::string output;
    EXPECT_EQ(plat::testing::RunProgram({tool, "--root", missing, "create"}, &output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(missing + "/registry.db"));
    EXPECT_EQ(plat::testing::RunProgram({tool, "--root", missing, "reg", "list", "HKLM"}, &output),
              0)
        << output;
}

// What a program committed is in the registry's main file once the program has
// ended: losing the write-ahead log afterwards loses nothing.
TEST(MachineRoot, CommittedValuesReachTheMainFileWhenTheProgramEnds) {
    const std::string root = plat::RootPath() + "/checkpointed";
    ASSERT_EQ(RunTool({"--root", root, "create"}).exitCode, 0);
    ASSERT_EQ(RunTool({"--root", root, "reg", "set", "HKCU\\Software\\Kept", "v", "REG_SZ", "kept"})
                  .exitCode,
              0);
    // Both tools have ended, so the value has to be in registry.db by now. remove doesn't fail
    // when the log is already gone, so the test holds whether or not the log outlived the
    // programs.
    std::filesystem::remove(root + "/registry.db-wal");
    ToolRun got = RunTool({"--root", root, "reg", "get", "HKCU\\Software\\Kept", "v"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.out, "kept\n");
}

}  // namespace

// Puts two one-shot watches on one key, for names of the key itself and for values anywhere below
// it, then lets the tool make one change for each. Child is created beforehand so that setting its
// value later changes no key names.
TEST(MachineRoot, ChangesOfAnotherProcessAreNotified) {
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Watched\\Child", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Watched", 0, KEY_NOTIFY, &k),
              ERROR_SUCCESS);
    // Manual-reset events that start unsignalled: once set they stay set, so a wait doesn't use up
    // what a later check would look at.
    HANDLE names = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE below = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(names && below);

    // Requests the call cannot take.
    EXPECT_EQ(RegNotifyChangeKeyValue(k, FALSE, 0, names, TRUE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegNotifyChangeKeyValue(k, FALSE, 0x100, names, TRUE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegNotifyChangeKeyValue(k, FALSE, REG_NOTIFY_CHANGE_NAME, nullptr, TRUE),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegNotifyChangeKeyValue(reinterpret_cast<HKEY>(0x7777), FALSE, REG_NOTIFY_CHANGE_NAME,
                                      names, TRUE),
              ERROR_INVALID_HANDLE);

    // The third argument picks the kind of change and the second whether the subtree counts. This
    // watch sees subkeys coming and going directly below Watched; the next one sees values set at
    // any depth.
    ASSERT_EQ(RegNotifyChangeKeyValue(k, FALSE, REG_NOTIFY_CHANGE_NAME, names, TRUE),
              ERROR_SUCCESS);
    ASSERT_EQ(RegNotifyChangeKeyValue(k, TRUE, REG_NOTIFY_CHANGE_LAST_SET, below, TRUE),
              ERROR_SUCCESS);

    // A value set below the key reaches the subtree's watcher only.
    ASSERT_EQ(RunTool({"reg", "set", "HKLM\\Software\\Watched\\Child", "Count", "REG_DWORD", "1"})
                  .exitCode,
              0);
    // The change comes from another process and may take a moment to arrive, hence up to ten
    // seconds. Once it is here, a wait of zero on the other event shows that it was left alone.
    EXPECT_EQ(WaitForSingleObject(below, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(names, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // A new subkey changes the key's names.
    ASSERT_EQ(
        RunTool({"reg", "set", "HKLM\\Software\\Watched\\New", "Count", "REG_DWORD", "1"}).exitCode,
        0);
    EXPECT_EQ(WaitForSingleObject(names, 10000), WAIT_OBJECT_0);

    // Windows signals a pending watch when its key handle is closed, so the handle stays open
    // until both waits are over.
    RegCloseKey(k);
    CloseHandle(names);
    CloseHandle(below);
}
