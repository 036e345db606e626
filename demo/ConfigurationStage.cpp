/*
 * Writes the two input files of the configuration program, then runs that program and returns its
 * outcome as the stage's own. The texts here and the expected results in ConfigurationProgram.cpp
 * belong together: a changed SetupCommand, language tag or French text must be changed there too.
 * The tables are UTF-8 bytes, so the à of the French texts is spelled \xC3\xA0.
 */
#include "ConfigurationStage.h"

#include <cstdio>
#include <string>

#include "OwnProgram.h"

namespace demo {
namespace {

// French is listed for every region and may be installed; anything unlisted falls
// back to the defaults, English (United States).
const char kLanguages[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<LangageList Class=\"LangageList\" DefaultPLI=\"0x09\" DefaultSLI=\"0x01\">\n"
    "  <French Class=\"Langage\" PLI=\"0x0c\" SLI=\"\" DESCRIPTION=\"French\" "
    "AUTHORIZED=\"TRUE\" SetupCommand=\"/L1036\" XmlTagLanguage=\"French\"/>\n"
    "  <German Class=\"Langage\" PLI=\"0x07\" SLI=\"0x01\" DESCRIPTION=\"German\" "
    "AUTHORIZED=\"TRUE\" SetupCommand=\"/L1031\" XmlTagLanguage=\"German\"/>\n"
    "  <English Class=\"Langage\" PLI=\"0x09\" SLI=\"0x01\" DESCRIPTION=\"English (United "
    "States)\" AUTHORIZED=\"TRUE\" SetupCommand=\"/L1033\" XmlTagLanguage=\"English\"/>\n"
    "</LangageList>\n";

// The updater's texts; "Retry" has no French text yet.
const char kStringTable[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Updater Class=\"StringTable\">\n"
    "  <StringItem Class=\"StringItem\" Id=\"Title\">\n"
    "    <English>Firmware update</English>\n"
    "    <French>Mise \xC3\xA0 jour du micrologiciel</French>\n"
    "  </StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"Retry\">\n"
    "    <English>Try again</English>\n"
    "  </StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"Done\">\n"
    "    <English>The printer is up to date.</English>\n"
    "    <French>L'imprimante est \xC3\xA0 jour.</French>\n"
    "  </StringItem>\n"
    "</Updater>\n";

}  // namespace

bool RunConfigurationStage() {
    std::printf("\n== Configuration: set-up language and string tables ==\n");
    // Both files must be in place before the program starts, since it reads them as it runs. If
    // the first cannot be written, the second is not tried and the stage fails at once.
    if (!WriteProgramFile(u"Languages.xml", kLanguages) ||
        !WriteProgramFile(u"Updater.StringTable", kStringTable))
        return false;
    std::printf("  (the library's UNICODE build runs as its own program, suite-demo-config)\n");
    return RunOwnProgram(u"suite-demo-config.exe", "configuration");
}

}  // namespace demo
