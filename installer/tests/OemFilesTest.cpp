// The installer actions on OEM INF files through the outside set-up: the
// searches by package marker, catalogue and driver version in 8-bit and UTF-16
// files, the wrongly encoded fax package, the USB driver's INF copied into the
// system, and the plain deletions and copies.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "OstridFixtures.h"
#include "installer/SetupSession.h"
#include "machine/Prompts.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

using ostrid_test::Exists;
using ostrid_test::LogLines;
using ostrid_test::ReadFile;
using ostrid_test::WindowsFolder;
using ostrid_test::WriteFile;
using plat::installer::SetupSession;
using Lines = std::vector<std::string>;

// The quotation marks belong to the searched text, as the log lines that repeat it show.
constexpr const char* kMarker = "\"Corvane Suite Pro LL Driver Disk\"";

// Compares whole log lines, so trailing blanks and full stops in the expected texts count.
bool Logged(const std::string& text) {
    const Lines lines = LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The text as UTF-16 little-endian bytes, with the byte-order mark when asked.
std::string Utf16(const std::string& text, bool mark = true) {
    std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t c : plat::Utf8ToUtf16(text)) {
        // The low byte goes first. A character outside the basic plane arrives as two units and
        // gives four bytes.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string InfFolder() { return WindowsFolder() + "\\inf"; }

// Runs each test on Windows XP SP2 with an empty INF folder and no recorded prompts; a test for
// another system changes the version setting itself before it starts its session.
class OstridOemFiles : public ostrid_test::OstridTest {
protected:
    void SetUp() override {
        OstridTest::SetUp();
        ASSERT_TRUE(plat::SetSetting("version", "xpsp2"));
        // The system's INF folder holds only what the test puts there.
        std::error_code error;
        // The error code overload keeps a folder that doesn't exist from throwing.
        std::filesystem::remove_all(ostrid_test::HostPath(InfFolder()), error);
        CreateDirectoryA(InfFolder().c_str(), nullptr);
        plat::ResetPrompts();
    }
    // A fatal assertion here leaves this helper but not the calling test, which goes on with its
    // next statement.
    static void Start(SetupSession& session) {
        ASSERT_TRUE(session.Loaded());
        ASSERT_EQ(session.Call("Load").result, 1);
    }
    static std::string Pattern() { return "text:" + InfFolder() + "\\oem*.inf"; }
    // oem1: the package marker and the catalogue (8-bit); oem2: the catalogue
    // alone (UTF-16); oem3: neither; oem4: the catalogue alone, without a twin.
    static void SeedPackages() {
        // The four files separate the two searches: the marker search may take oem1 alone, the
        // catalogue search oem1, oem2 and oem4. The missing oem4.pnf serves to test a failed
        // deletion of a twin.
        const std::string inf = InfFolder();
        WriteFile(inf + "\\oem1.inf", "[Version]\r\nCatalogFile=glimora.cat\r\n[Strings]\r\nDisk=" +
                                          std::string(kMarker) + "\r\n");
        WriteFile(inf + "\\oem1.pnf", "compiled 1");
        WriteFile(inf + "\\oem2.inf", Utf16("[Version]\r\nCatalogFile=glimora.cat\r\n"));
        WriteFile(inf + "\\oem2.pnf", "compiled 2");
        WriteFile(inf + "\\oem3.inf", "[Version]\r\nCatalogFile=other.cat\r\n");
        WriteFile(inf + "\\oem3.pnf", "compiled 3");
        WriteFile(inf + "\\oem4.inf", "[Version]\r\nCatalogFile=glimora.cat\r\n");
    }
};

TEST_F(OstridOemFiles, PackagesAreFoundByMarkerAndCatalogue) {
    SeedPackages();
    const std::string inf = InfFolder();
    SetupSession session;
    Start(session);
    // The INF name given is not the file looked for: its extension is exchanged, so glimora.inf
    // makes the search look for glimora.cat inside the oem files.
    EXPECT_EQ(
        session.Call("SearchAndDeletePnpFiles", {Pattern(), "text:glimora.inf", "null"}).result, 1);
    EXPECT_FALSE(Exists(inf + "\\oem1.inf"));
    EXPECT_FALSE(Exists(inf + "\\oem1.pnf"));
    // oem2 and oem4 name the right catalogue but lack the marker, so this form leaves them alone.
    for (const char* kept : {"oem2.inf", "oem2.pnf", "oem3.inf", "oem3.pnf", "oem4.inf"})
        EXPECT_TRUE(Exists(inf + "\\" + kept)) << kept;
    // These lines show the order of the checks. The encoding is determined first, and in the
    // UTF-16 file oem2 the catalogue is found while the marker is not, which is why the file
    // stays.
    for (const std::string& line :
         {"SearchAndDeletePnpFiles(" + inf + "\\oem*.inf)",
          std::string("Catalog file (glimora.cat) to search in glimora.inf file"),
          "File name (" + inf + "\\oem1.inf) is not an Unicode file.",
          "String (" + std::string(kMarker) + ") has been founded in " + inf + "\\oem1.inf file",
          "File founded : " + inf + "\\oem1.inf", inf + "\\oem1.inf has been deleted",
          inf + "\\oem1.pnf has been deleted",
          "File name (" + inf + "\\oem2.inf) is an Unicode file.",
          "Pattern (glimora.cat) founded in file (" + inf + "\\oem2.inf).",
          "String (" + std::string(kMarker) + ") has not been founded in " + inf +
              "\\oem2.inf file",
          "String (glimora.cat) has not been founded in " + inf + "\\oem3.inf file"})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_FALSE(Logged("File founded : " + inf + "\\oem2.inf"));

    // The catalogue alone is enough for the second form; the last file has no
    // twin to delete, which is the result.
    EXPECT_EQ(
        session.Call("SearchAndDeletePnpFiles2", {Pattern(), "text:glimora.inf", "null"}).result,
        0);
    for (const char* gone : {"oem2.inf", "oem2.pnf", "oem4.inf"})
        EXPECT_FALSE(Exists(inf + "\\" + gone)) << gone;
    EXPECT_TRUE(Exists(inf + "\\oem3.inf"));
    // Error 2 is the system's "file not found". oem4 is the last match, so its missing twin sets
    // the result to 0 although the INF files were deleted.
    EXPECT_TRUE(Logged(inf + "\\oem4.pnf has not been deleted: 2"));
    EXPECT_TRUE(Logged("SearchAndDeletePnpFiles2(" + inf + "\\oem*.inf)"));

    // A name too short for its catalogue is refused.
    EXPECT_EQ(session.Call("SearchAndDeletePnpFiles", {Pattern(), "text:ab", "null"}).result, 0);
    EXPECT_TRUE(Logged("SearchAndDeletePnpFiles : INF file name too short, left out : ab"));
    EXPECT_TRUE(Exists(inf + "\\oem3.inf"));
}

TEST_F(OstridOemFiles, OnVistaPackagesGoThroughTheDriverPackageRemoval) {
    // The version must be set before the session loads the library, so that its start already sees
    // Vista.
    ASSERT_TRUE(plat::SetSetting("version", "vista"));
    SeedPackages();
    const std::string inf = InfFolder();
    SetupSession session;
    Start(session);
    EXPECT_EQ(
        session.Call("SearchAndDeletePnpFiles2", {Pattern(), "text:glimora.inf", "null"}).result,
        0);
    // The result is 0 here even though the matching packages are gone with their twins, so the
    // test has to look at the files themselves.
    for (const char* gone : {"oem1.inf", "oem1.pnf", "oem2.inf", "oem2.pnf", "oem4.inf"})
        EXPECT_FALSE(Exists(inf + "\\" + gone)) << gone;
    EXPECT_TRUE(Exists(inf + "\\oem3.inf"));
    EXPECT_TRUE(Logged("Nom du Fichier " + inf + "\\oem1.inf"));
    const Lines log = LogLines();
    // Neither the deletion lines nor the "File founded" lines of the older systems may appear,
    // which proves that the files went by the other way.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.find("has been deleted") != std::string::npos ||
                                       l.rfind("File founded", 0) == 0;
                            }),
              0);

    // Without the removal library the set-up is told and the file stays.
    WriteFile(inf + "\\oem5.inf", "[Version]\r\nCatalogFile=glimora.cat\r\n");
    // Makes the removal library impossible to load for the calls that follow.
    ASSERT_TRUE(plat::SetSetting("absentmodules", "difxapi.dll"));
    EXPECT_EQ(
        session.Call("SearchAndDeletePnpFiles2", {Pattern(), "text:glimora.inf", "null"}).result,
        0);
    EXPECT_TRUE(Exists(inf + "\\oem5.inf"));
    const auto prompts = plat::PromptRecords();
    // oem3 doesn't match and oem5 is the one match left, so exactly one prompt is expected. It
    // also shows that the first, successful run asked nothing.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, u"KO");
}

TEST_F(OstridOemFiles, VersionsDecideWhetherInstalledCopiesGo) {
    const std::string inf = InfFolder();
    // Two installed packages share one catalogue but differ in encoding. oem5 is UTF-16 and
    // carries the version compared with the references below; oem6 is 8-bit.
    WriteFile(inf + "\\oem5.inf",
              Utf16("[Version]\r\nDriverVer=07/01/2008,2.1.300.4\r\nCatalogFile=varno.cat\r\n"));
    WriteFile(inf + "\\oem6.inf",
              "[Version]\r\nDriverVer=07/01/2008,9.0\r\nCatalogFile=varno.cat\r\n");
    struct Case {
        const char* pattern;
        const char* reference;
        int result;
        int found;
        int compared;  // CompareFileVersion's answer; -1: never asked
        const char* last;
    };
    const Case cases[] = {
        {"oem*.inf", "2.1.300.4", 1, 1, 0, "Varno file(s) must be deleted, update is necessary."},
        {"oem*.inf", "2.1", 1, 1, 1, "Varno file(s) must be deleted, update is necessary."},
        {"oem*.inf", "2.1.301.4", 0, 1, 2, "One Varno oem file has been found."},
        {"oem*.inf", "10", 0, 1, 2, "One Varno oem file has been found."},
        // The 8-bit file holds the catalogue but is never version-checked.
        {"oem6.inf", "1.0", 0, 0, -1, "Varno oem file has NOT been found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.reference);
        SetupSession session;
        Start(session);
        // Starting from 7 shows that the call writes the flag even when the answer is 0.
        session.SetNumber("found", 7);
        EXPECT_EQ(session
                      .Call("SearchVersionPnpFiles",
                            {"text:" + inf + "\\" + c.pattern, "text:varno.inf",
                             std::string("text:") + c.reference, "null", "null", "int*:found"})
                      .result,
                  c.result);
        EXPECT_EQ(session.Number("found"), c.found);
        const Lines log = LogLines();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.last);
        EXPECT_TRUE(Logged("Reference version (" + std::string(c.reference) + ")"));
        EXPECT_TRUE(Logged("Catalog file (varno.cat) to search in varno.inf file"));
        // For -1 this looks for a line that must not exist, so one comparison covers both the
        // expected answer and the case where no version was compared.
        const bool compared =
            Logged("Return CompareFileVersion Fct : " + std::to_string(c.compared));
        EXPECT_EQ(compared, c.compared >= 0);
    }
    // The 8-bit file is reported as found by its catalogue, yet the found flag stays 0 because no
    // version was checked.
    EXPECT_TRUE(Logged("Inf File founded : " + inf + "\\oem6.inf"));
    EXPECT_FALSE(Logged("bVarnoOemFileFound set to TRUE"));
    // The search only advises: even the cases that answer 1 leave the file on disk.
    EXPECT_TRUE(Exists(inf + "\\oem5.inf"));
}

TEST_F(OstridOemFiles, TheDriverVersionOfAUtf16Inf) {
    struct Case {
        std::string content;
        int result;
        std::string version;
        std::vector<long long> fields;
        std::string line;
    };
    // A missing DriverVer, a date without a comma and a version of 300 characters all answer 0 and
    // leave the four fields as they were. Short versions are filled up with zeros, so 1.2 becomes
    // 1, 2, 0, 0. The version is read up to the line end: with none after 7.8, the call answers 1
    // with an empty text and zero fields.
    const Case cases[] = {
        {"[Version]\r\nDriverVer=01/01/2008,1.2\r\n",
         1,
         "1.2",
         {1, 2, 0, 0},
         "FileVersion : (1.2) => Major: (1) Minor: (2) Build: (0) ExtraBuild: (0) ."},
        {"DriverVer=01/01/2008,3.4.5.6\r\nX", 1, "3.4.5.6", {3, 4, 5, 6}, "File version 3.4.5.6 "},
        {"[Version]\r\nClass=Printer\r\n",
         0,
         "",
         {9, 9, 9, 9},
         "Pattern (DriverVer=) has not been found in file !!!"},
        {"DriverVer=01/01/2008\r\n", 0, "", {9, 9, 9, 9}, "bFound KO !!!"},
        {"DriverVer=01/01/2008,7.8", 1, "", {0, 0, 0, 0}, "File version  "},
        {"DriverVer=x," + std::string(300, '1') + "\r\n",
         0,
         "",
         {9, 9, 9, 9},
         "File version too long, refused : 300"},
    };
    const std::string path = WindowsFolder() + "\\version.inf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile(path, Utf16(c.content));
        SetupSession session;
        Start(session);
        // The 9 tells a field that was never written from one that was set to 0.
        for (const char* field : {"a", "b", "c", "d"}) session.SetNumber(field, 9);
        EXPECT_EQ(
            session
                .Call("GetOemFileVersion_UnicodeFile",
                      {"wtext:" + path, "out:version:260", "int*:a", "int*:b", "int*:c", "int*:d"})
                .result,
            c.result);
        EXPECT_EQ(session.Text("version"), c.version);
        EXPECT_EQ((std::vector<long long>{session.Number("a"), session.Number("b"),
                                          session.Number("c"), session.Number("d")}),
                  c.fields);
        EXPECT_TRUE(Logged(c.line));
    }
    SetupSession session;
    Start(session);
    const std::string missing = WindowsFolder() + "\\missing.inf";
    // The file can't be opened, so the call answers 0 and logs the path.
    EXPECT_EQ(session
                  .Call("GetOemFileVersion_UnicodeFile",
                        {"wtext:" + missing, "out:version:260", "null", "null", "null", "null"})
                  .result,
              0);
    EXPECT_TRUE(Logged("Pb to open file name (" + missing + ") "));
}

TEST_F(OstridOemFiles, WronglyEncodedFaxPackagesAreRemoved) {
    char root[MAX_PATH] = {};
    // The action logs the INF folder under the SystemRoot variable, so the test builds its paths
    // from the same value.
    ASSERT_GT(GetEnvironmentVariableA("SystemRoot", root, sizeof root), 0u);
    const std::string folder = std::string(root) + "\\INF";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string both = "[Strings]\r\nCat=\"VARNO.cat\"\r\nName=\"Corvane Suite Pro LL\"\r\n";
    // UTF-16 text without the byte-order mark is what counts as wrongly encoded. Both the
    // catalogue and the product name must be in it as well.
    WriteFile(folder + "\\oem1.inf", Utf16(both, false));
    WriteFile(folder + "\\oem1.pnf", "compiled");
    // A read-only twin must be deleted all the same.
    SetFileAttributesA((folder + "\\oem1.pnf").c_str(), FILE_ATTRIBUTE_READONLY);
    // Each file from here on misses one condition: oem2 has its mark, oem3 is empty, oem4 lacks
    // the product name and oem5 is 8-bit text.
    WriteFile(folder + "\\oem2.inf", Utf16(both));
    WriteFile(folder + "\\oem3.inf", "");
    WriteFile(folder + "\\oem4.inf", Utf16("Cat=\"VARNO.cat\"\r\n", false));
    WriteFile(folder + "\\oem5.inf", both);
    SetupSession session;
    Start(session);
    // The result is 0 even though a package was removed; the log and the files tell what happened.
    EXPECT_EQ(session.Call("SearchAndDeleteVarno").result, 0);
    EXPECT_FALSE(Exists(folder + "\\oem1.inf"));
    EXPECT_FALSE(Exists(folder + "\\oem1.pnf"));
    for (const char* kept : {"oem2.inf", "oem3.inf", "oem4.inf", "oem5.inf"})
        EXPECT_TRUE(Exists(folder + "\\" + kept)) << kept;
    const Lines log = LogLines();
    auto at = std::find(log.begin(), log.end(), "INF directory : " + folder);
    ASSERT_NE(at, log.end());
    // The four lines right after the folder's line must belong to oem1, in the order check,
    // verdict, INF, twin.
    EXPECT_EQ(
        Lines(at + 1, at + 5),
        (Lines{"Check " + folder + "\\oem1.inf ", "#### WRONG VARNO FOUND #### ",
               "\"" + folder + "\\oem1.inf\" deleted", "\"" + folder + "\\oem1.pnf\" deleted"}));
    EXPECT_TRUE(Logged("\"" + folder + "\\oem3.inf\" is empty."));
    EXPECT_EQ(log.back(), "END Varno Treatment");
    EXPECT_EQ(std::count(log.begin(), log.end(), "#### WRONG VARNO FOUND #### "), 1);
}

TEST_F(OstridOemFiles, TheUsbDriverInfIsCopiedIntoTheSystem) {
    CreateDirectoryA("C:\\Drivers", nullptr);
    WriteFile("C:\\Drivers\\glimousb.inf", "[Version]\r\nClass=USB\r\n");
    SetupSession session;
    Start(session);
    EXPECT_EQ(session
                  .Call("Install2kOrXpUsbDriver",
                        {"text:C:\\Drivers", "text:glimousb.inf", "out:destination:260"})
                  .result,
              1);
    const std::string copy = session.Text("destination");
    // The INF folder is empty at this point, so the copy gets the first number, 0.
    EXPECT_EQ(copy, InfFolder() + "\\oem0.inf");
    EXPECT_EQ(ReadFile(copy), ReadFile("C:\\Drivers\\glimousb.inf"));
    const Lines log = LogLines();
    ASSERT_GE(log.size(), 2u);
    // The destination is logged twice, first as a bare path and then with its label.
    EXPECT_EQ(Lines(log.end() - 2, log.end()),
              (Lines{copy, "PSetupCopyOEMInf destination filename : " + copy}));

    EXPECT_EQ(session
                  .Call("Install2kOrXpUsbDriver",
                        {"text:C:\\Drivers", "text:missing.inf", "out:destination:260"})
                  .result,
              0);
    EXPECT_EQ(LogLines().back(), "SetupCopyOEMInf ko: 2");
    // 260 characters are more than a path of MAX_PATH can hold together with the folder, so the
    // call refuses the name before copying.
    EXPECT_EQ(session
                  .Call("Install2kOrXpUsbDriver",
                        {"text:C:\\Drivers", "text:" + std::string(260, 'x'), "null"})
                  .result,
              0);
    EXPECT_EQ(LogLines().back().rfind("Install2kOrXpUsbDriver : path too long, left out : ", 0),
              0u);

    // On Windows 98 the copy is not bound: nothing happens.
    session.Call("UnLoad");
    ASSERT_TRUE(plat::SetSetting("version", "98"));
    SetupSession old;
    Start(old);
    EXPECT_EQ(old.Call("Install2kOrXpUsbDriver",
                       {"text:C:\\Drivers", "text:glimousb.inf", "out:destination:260"})
                  .result,
              0);
    // oem0.inf is taken, so a second copy would have been named oem1.inf.
    EXPECT_FALSE(Exists(InfFolder() + "\\oem1.inf"));
}

TEST_F(OstridOemFiles, OemFilesAndTheDriverDatabaseAreDeleted) {
    const std::string inf = WindowsFolder() + "\\Inf";
    WriteFile(inf + "\\oem7.inf", "seven");
    WriteFile(inf + "\\oem7.pnf", "compiled seven");
    // The read-only attribute must not stop the deletion.
    SetFileAttributesA((inf + "\\oem7.inf").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFile(inf + "\\vesk1.inf", "vesk");
    WriteFile(inf + "\\vesk1.PNF", "compiled vesk");
    WriteFile(inf + "\\Drvdata.bin", "data");
    SetupSession session;
    Start(session);
    // Marks the end of the log, so that the checks below see what the later calls add and nothing
    // from the start.
    const size_t before = LogLines().size();
    EXPECT_EQ(session.Call("Erase2kOemFiles", {"text:oem7.inf"}).result, 1);
    EXPECT_FALSE(Exists(inf + "\\oem7.inf"));
    EXPECT_FALSE(Exists(inf + "\\oem7.pnf"));
    // A name that is too short also answers 1. Neither call adds a line to the log, which the next
    // check relies on.
    EXPECT_EQ(session.Call("Erase2kOemFiles", {"text:ab"}).result, 1);
    EXPECT_EQ(LogLines().size(), before);

    session.Call("DeleteVeskOemFiles", {"text:" + inf + "\\vesk*.inf"});
    EXPECT_FALSE(Exists(inf + "\\vesk1.inf"));
    EXPECT_FALSE(Exists(inf + "\\vesk1.PNF"));
    Lines log = LogLines();
    // Starting at the remembered position makes this the complete output of DeleteVeskOemFiles, as
    // Erase2kOemFiles wrote nothing.
    EXPECT_EQ(Lines(log.begin() + static_cast<long>(before), log.end()),
              (Lines{"VESK OEM files cleaning", "File being tested is :", inf + "\\vesk1.inf",
                     "INF File has been deleted", "Associated PNF File has been deleted"}));

    // Drvdata.bin is deleted; Drvidx.bin was never created, so its failure is logged while the
    // result stays 1.
    EXPECT_EQ(session.Call("Win9xDeleteDriverDatabase").result, 1);
    EXPECT_FALSE(Exists(inf + "\\Drvdata.bin"));
    log = LogLines();
    EXPECT_EQ(Lines(log.end() - 2, log.end()),
              (Lines{"Win9xDeleteDriverDatabase()", "Drvidx.bin not deleted"}));

    CreateDirectoryA((WindowsFolder() + "\\temp").c_str(), nullptr);
    // An older copy is already there, so the call must overwrite it and not merely create a file.
    WriteFile(WindowsFolder() + "\\temp\\ostrid.dll", "older");
    WriteFile("C:\\Ostrid.dll", "library bytes");
    EXPECT_EQ(session.Call("SaveDllFile", {"text:C:\\Ostrid.dll"}).result, 1);
    EXPECT_EQ(ReadFile(WindowsFolder() + "\\temp\\ostrid.dll"), "library bytes");
}

// The name of each PNF twin goes to the set-up's standard output, not the log.
TEST_F(OstridOemFiles, TwinNamesOfDeletedOemFilesGoToStandardOutput) {
    const std::string inf = WindowsFolder() + "\\Inf";
    WriteFile(inf + "\\vesk1.inf", "vesk one");
    WriteFile(inf + "\\vesk1.PNF", "compiled one");
    WriteFile(inf + "\\vesk2.inf", "vesk two");
    // The program runs as a process of its own and needs the real path of the script, while the
    // script's contents go on using the Windows paths.
    const std::string script = ostrid_test::HostPath("C:\\vesk.txt");
    WriteFile("C:\\vesk.txt", "load\ncall Load\ncall DeleteVeskOemFiles \"text:" + inf +
                                  "\\vesk*.inf\"\ncall UnLoad\n");
    std::string output;
    // The program's output is added to the failure message, because an exit code alone wouldn't
    // show which call went wrong.
    EXPECT_EQ(
        plat::testing::RunProgram({plat::testing::BuiltProgram("ostrid-run"), script}, &output), 0)
        << output;
    // The twin's name has only its third-last character changed; ostrid-run writes
    // its report after the calls, so the printed lines come first.
    const std::string printed = "Le PNF correspondant est : " + inf + "\\vesk1.Pnf\n" +
                                "Le PNF correspondant est : " + inf + "\\vesk2.Pnf\n";
    // The whole output is compared, so an extra printed line fails the test as well.
    // DeleteVeskOemFiles is reported as 1.
    EXPECT_EQ(output, printed + "Load() = 1\nDeleteVeskOemFiles(text:" + inf +
                          "\\vesk*.inf) = 1\nUnLoad() = 1\n");
    EXPECT_FALSE(Exists(inf + "\\vesk1.inf"));
    EXPECT_FALSE(Exists(inf + "\\vesk1.PNF"));
    EXPECT_FALSE(Exists(inf + "\\vesk2.inf"));
    const Lines log = LogLines();
    // The line is logged once for each INF, including vesk2, for which no twin was created.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Associated PNF File has been deleted"), 2);
}

}  // namespace
