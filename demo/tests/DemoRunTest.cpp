// The demo as a user runs it: the whole program on this test's fresh machine
// root, ending well and showing what each stage is there to show.
#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"

namespace {

TEST(Demo, RunsToTheEndShowingEachStage) {
    std::string output;
    int rc = plat::testing::RunProgram({plat::testing::BuiltProgram("suite-demo")}, &output);
    EXPECT_EQ(rc, 0) << output;
    const char* expected[] = {
        "job 1: printed",
        "printer data: SerialNumber \"TS200-00012345\", FirmwareVersion \"2.04\"",
        "job 2: printed",
        // The applet's icon with its tip, its menu answered with "Close".
        "[0] \"Tessaro 200: ready\" icon=",
        "[ ] &Close",
        "icons left in the notification area: 0",
        "the applet's program exited with 0",
        // The utility library's own program: the product from the file the stage
        // wrote, the records' XML and archive forms, both loaded back equal.
        "product file written: C:\\Program Files\\Photo Suite\\Cfg\\Product.id (NAME=Tessaro)",
        "product: Tessaro (\"Tessaro Photo Suite\")",
        "3 printer records saved as XML: "
        "C:\\Program Files\\Photo Suite\\Data\\Tessaro\\Printers.xml",
        "<PrinterList Class='PrinterList' Count='3'>",
        "<Printer Class='Printer' Name='Tessaro 200' Pages='340' Default='TRUE' Id='0'>",
        "saved as an archive: "
        "C:\\Program Files\\Photo Suite\\Data\\Tessaro\\Printers.dat, 121 bytes",
        "0000  0B 00 00 00 50 72 69 6E 74 65 72 4C 69 73 74 03  ....PrinterList.",
        "0020  00 00 54 65 73 73 61 72 6F 20 32 30 30 54 01 00  ..Tessaro 200T..",
        "loaded from the XML file: 3 records, equal to the saved ones",
        "loaded from the archive: 3 records, equal to the saved ones",
        "Tessaro 200: 340 pages, the default printer",
        // The records through the three XML kernels: each reads back what it saved;
        // kernel 1 keeps the indentation of kernels 0 and 2 as white-space nodes, so of
        // their files it loads the first record only. Its XPath and XSLT on the records.
        "style sheet installed: C:\\Program Files\\Photo Suite\\PrinterTable.xsl",
        "              kernel 0  kernel 1  kernel 2\n"
        "    kernel 0  3 equal   1 of 3    3 equal\n"
        "    kernel 1  3 equal   3 equal   3 equal\n"
        "    kernel 2  3 equal   1 of 3    3 equal\n",
        "<PrinterList> holds: white space, Printer, white space, Printer, white space, Printer, "
        "white space",
        "so kernel 1 loads only the first record of kernel 0's and kernel 2's files",
        "XPath /PrinterList/Printer[@Pages > 0] (kernel 1): 2 printers: Tessaro 200, Glimora 500",
        "XSLT C:\\Program Files\\Photo Suite\\PrinterTable.xsl (kernel 1) makes the table:\n"
        "    Printer        Pages  Default\n"
        "    Tessaro 200      340  yes\n"
        "    Glimora 500       12  no\n"
        "    Tessaro LAN        0  no\n"
        "    3 printers, 352 pages\n",
        "kernel-object name: Tessaro_Printers",
        "a mutex of that name made twice: the second finds the first",
        // The library's helpers: the product's folders, today's date packed and
        // back, the system per emulated Windows, and the two logs the debug-filter
        // file switched on.
        "product data           C:\\Program Files\\Photo Suite\\Data\\Tessaro\\",
        "back: ",
        "(the same date)",
        "98     -> Windows 98 (3), system language 0x040C French",
        "2000   -> Windows 2000 (6), system language 0x0407 German",
        "xpsp2  -> Windows XP (7), system language 0x0409 English",
        "vista  -> Windows Vista (8), system language 0x0410 Italian",
        "debug-filter file suite-demo-basewerk_Logs.xml: the filter \"Demo\" is on",
        "C:\\Program Files\\Photo Suite\\suite-demo-basewerk_Demo.txt, first lines:",
        "ms  : 0 > >> ERROR << paper out on Tessaro 200",
        "ms  : 1 > >> WARNING << ribbon low: 5% left",
        "ms  : 2 > job <1> & <2> printed",
        "<TITLE>C:\\Program Files\\Photo Suite\\suite-demo-basewerk_Demo.htm</TITLE>",
        "color=\"#3300FF\">job &lt;1&gt; &amp; &lt;2&gt; printed</FONT></b><br>",
        // An array file of two small files, a task counting its timer's ticks, and a
        // block shared with a second process.
        "array file compiled from two files: c:\\Demo\\Demo.dat, 153 bytes, 2 members",
        "    Hello.txt   24 bytes at offset 108",
        "member Notes.txt read back: \"two members, one file\"",
        "task \"TickCounter\" running in a worker thread of its own: yes",
        "its timer (every 20 ms) ticked 5 times in the worker",
        "stopped: the worker heard the quit message and ended",
        "shared block \"TessaroDemoBlock\" (64 bytes): made by this process (owner: yes)",
        "the second process opened it (not its owner) and wrote: \"written by the second process\"",
        "this process was told of the change in its notify thread: \"written by the second "
        "process\"",
        // The process list with an emulated printer among the processes, the printer
        // ended by its program's name; an INI file, registry values, an input mask.
        "suite-demo-basewerk.exe            (this program)",
        "photo-printer-emulator.exe         (the emulated printer)",
        "photo-printer-emulator.exe ended by its name: no longer listed",
        "Demo.ini read back: Model=Tessaro 200 Copies=3 Borderless=yes Tray=(default)",
        "registry key HKEY_CURRENT_USER\\Software\\Photo Suite\\Demo read back (4 values):\n"
        "    Printer (text)          Tessaro 200\n"
        "    Pages (number)          340\n"
        "    Trays (several texts)   Photo, Postcard\n"
        "    Colour (bytes)          20 80 FF\n",
        "    555-1234   valid\n"
        "    55-1234    refused\n"
        "    555x1234   refused\n",
        // Address texts, then the printer-language probe of two emulated network
        // printers: the languages described for the first, the line-printer
        // description chosen for the second, which answers on that port only.
        "address texts: 192.168.1.10 valid, 0.1.2.3 refused, 192.168.1.a refused",
        "Lanvor.xml (3 descriptions)",
        "printer at 127.0.0.95 (raw port 9100): Corvane, hardware id CorvaneTessaro_LAN2F34\n"
        "    described languages: 2 (PCL, POSTSCRIPT); the user picks one",
        "printer at 127.0.0.96 (line-printer port 9700 only): chosen \"Tessaro LAN\" for "
        "127.0.0.96, no query sent (0)",
        "the library's program exited with 0",
        // The set-up language for a listed system language and for one that takes the
        // list's defaults, and French texts with the English fall-back.
        "written: C:\\Program Files\\Photo Suite\\Languages.xml",
        "    | IsInstallAuthorized return TRUE\n"
        "    | Parameters found in XML file => SETUPCOMMAND: /L1036 LOCALIZELANGUAGE: French\n"
        "    -> read: set-up command \"/L1036\", localisation language \"French\"",
        "    | IsInstallAuthorized return FALSE\n"
        "    | Calling IsInstallAuthorized function with default parameters\n"
        "    | IsInstallAuthorized with default parameters return TRUE\n"
        "    | Parameters found in XML file => SETUPCOMMAND: /L1033 LOCALIZELANGUAGE: English\n"
        "    -> read: set-up command \"/L1033\", localisation language \"English\"",
        "\"Title\" -> \"Mise \xC3\xA0 jour du micrologiciel\" (the French text)",
        "\"retry\" -> \"Try again\" (no French text: the English one)",
        "\"Cancel\" -> \"!No String Description!\" (no such key)",
        "the configuration's program exited with 0",
        // The device tree and the agent's list.
        "USB\\VID_1A5C&PID_002A\\TS200-00012345",
        "Tessaro 200 on USB001 (USB), connected, link \\\\?\\usb#vid_1a5c&pid_002a#ts200-00012345#",
        "information record: serial TS200-00012345, firmware 2.04",
        "the agent's window is told: an error begins",
        "status record: ready, error 0x80000001",
        "the agent's window is told: the error ends",
        "the agent's window is told: disconnected",
        "the agent's window is told: connected",
        // The agent at work: its tray icon, a LAN printer on the maker's monitor, each
        // status window through a job, paper out and a cancel that reaches the printer.
        "Tessaro LAN on IP_LAN (LAN), connected",
        "[0] \"Tessaro Status Monitor\" icon=icon 131",
        "printing with progress, its status window shown:",
        "Static #1009 \"Task\"",
        "Static #1005 \"Out of paper\"",
        "Cancel pressed in the status window: the printer took 1 cancel request(s)",
        "paper loaded again, its status window hidden:",
        // Cancel pressed while the language monitor prints a real job: through the
        // monitor's console event, not a request of the agent's own.
        "Cancel pressed while the language monitor prints it: the printer took 1 cancel "
        "request(s) within the job, 0 outside it",
        "job 4: cancelled",
        // A printer's information tree and its exports.
        "Serial Number : \"TS200-00012345\"",
        "information written: C:\\Tessaro 200.Info",
        "| VqAgent : Device Information : ",
        "event log written: C:\\Tessaro 200.Log",
        "| Event : 0x0102, nbPages : 340, Flash : 0x0001",
        "the agent's loop ended with 0",
        // The driver's pages.
        "cancelled: the answer is IDCANCEL",
        "Static #12 \"TS200-00012345\"",
        "Static #11 \"2.04\"",
        "cancelled: nothing applied",
        // The device proxy: the whole road on the in-process emulated devices, then
        // on the emulated printer over USB with the version changed by the update,
        // and the busy printer's refusal.
        "normal mode: device type 0x80506 \"8.5.6\", boot loader 0x10203 \"1.2.3  (, )\", "
        "firmware 0xA1403 \"10.20.3  (, )\", op-code 0x0",
        "    progress: phase 0 of 10\n"
        "    progress: phase 1 of 10\n"
        "    progress: phase 2 of 10\n"
        "    progress: phase 3 of 10\n"
        "    progress: phase 4 of 10\n"
        "    progress: phase 5 of 10\n"
        "    progress: phase 6 of 10\n"
        "    progress: phase 7 of 10\n"
        "    progress: phase 8 of 10\n"
        "    progress: phase 9 of 10\n"
        "    progress: phase 10 of 10\n"
        "    the observer is told: upload finished\n"
        "  11 progress lines, the upload succeeded\n"
        "  the emulator kept the image in c:\\image.txt: 49152 bytes, the same\n"
        "  reboot: acknowledged\n",
        "the printer restarted into its boot loader: its update device is plugged",
        "update mode: device type 0x80556 \"8.5.86\", boot loader 0x10200 \"1.2  (B00C, )\", "
        "firmware 0x10000 \"1.0  (F1C5, )\", op-code 0x101",
        "  11 progress lines, the upload succeeded\n"
        "  the printer took the image: the same bytes\n"
        "  reboot sent: the printer is back in normal mode, its USB node plugged again\n",
        "firmware version: \"1.0  (F1C5, )\" -> \"1.0.1  (F1C5, )\"",
        "| DeviceUpdate: CDeviceProxy switch to FU mode",
        "    the observer is told: refused to get ready\n"
        "  the busy printer refused to get ready and stays in normal mode",
        "the device proxy's program exited with 0",
        // The updater on the emulated printer: its wait and progress dialogs as they
        // come up, the success box, the image taken and the version changed; then the
        // damaged file refused before the printer is asked anything.
        "  Flashwick -s -u -o C:\\Firmware\\Tessaro-1.0.1.fwf\n"
        "  dialog up:\n"
        "    | #32770 \"Flashwick Firmware Update\"",
        "    |   CtrlvaneTovaLabel #1051 \"The device is getting ready for the update. Please "
        "wait...\"",
        "    |   CtrlvaneProgressX #1059 \"\" at (11,52) 309x20 band 20..50 of 0..100 (at 50, "
        "width 30) colours 0xC8D0D4 0xFF0000\n"
        "    |   Button #1 \"OK\"",
        "    |   Static #1045 \"Loading the firmware into the device.\\nDo not disconnect it.\"",
        "    |   msctls_progress32 #1044 ",
        "  message box \"Flashwick Firmware Update\": \"The firmware was updated successfully. / "
        "The device restarts.\"\n"
        "  the printer took the image: 128 KiB; it is back in normal mode, firmware 0x10001\n",
        "  Flashwick -s -u -o C:\\Firmware\\Tessaro-1.0.1-damaged.fwf\n"
        "  message box \"Error\": \"This is not a valid firmware file.\"\n"
        "  the printer is untouched: firmware 0x10001, 2 update requests as before\n",
        "the firmware updater's program exited with 0",
        // The fax report a device mailed, through the device-mail parser: its type, its
        // parameters (the subject's encoded word as its raw ISO-8859-1 bytes) and the
        // PDF it carried, written to a temporary file.
        "mail read: FaxReport.eml, 948 bytes",
        "parsed: yes",
        "message type: 11 (crfax)",
        "  Subject (ISO-8859-1)   Rapport_d'\\xE9mission",
        "  correspondent name     Bureau Lyon",
        "  duration               102 s",
        "  end of communication   2026-12-17 10:15:30",
        "  sender's domain        tessaro-200.lan",
        "  fax number in To       0140506070",
        "attachment files: 1\n  C:\\WINDOWS\\TEMP\\PJ",
        ".TMP, 101 bytes, beginning \"%PDF-1.4\"",
        // The LAN device interface: a program outside the suite loads Nettrove and
        // reaches the emulated LAN device over HTTP (status read, a setting put and
        // read back), then hears of the system's suspend and resume through its power
        // callbacks, called on its loading thread while it dispatches messages.
        "the emulated LAN device serves http://127.0.0.5/ (port ",
        "HttpConnect(127.0.0.5) : 0\n"
        "HttpOpenURL(get /status.xml) : 0\n"
        "<?xml version=\"1.0\"?>\n"
        "<Status><Model>Tessaro LAN</Model><Power>On</Power><Paper>Loaded</Paper></Status>\n",
        "HttpOpenURL(put /settings.xml, 52 bytes) : 0\n",
        "HttpOpenURL(get /settings.xml) : 0\n"
        "<Settings><SleepMinutes>30</SleepMinutes></Settings>\n",
        "PowRegister : 0\n"
        "  callback: query suspend -> TRUE\n"
        "broadcast PBT_APMQUERYSUSPEND: 1 window(s) answered, granted\n"
        "  callback: suspend\n"
        "broadcast PBT_APMSUSPEND: 1 window(s) answered, granted\n"
        "  callback: resume suspend, status 0\n"
        "broadcast PBT_APMRESUMESUSPEND: 1 window(s) answered, granted\n"
        "PowUnregister : 0\n",
        "the LAN interface's program exited with 0",
        "the device received: PUT /settings.xml "
        "<Settings><SleepMinutes>30</SleepMinutes></Settings>",
        // Two devices on the emulated LAN answer the broadcast discovery request:
        // each is shown with its eight info fields, then one is tested for
        // reachability.
        "DevStartAsyncSearch : 0\n"
        "DevStopAsyncSearch : 0\n"
        "2 device(s) answered the broadcast\n"
        "device 127.0.0.6\n"
        "  DeviceType    513\n"
        "  SerialNumber  TL0600123\n"
        "  IEEEAddress   TL-A06\n"
        "  IP            127.0.0.6\n"
        "  Mnemo         Front desk\n"
        "  IsRegistered  1\n"
        "  NetBIOSName1  TESSARO-FRONT\n"
        "  NetBIOSName2  PHOTOLAB\n"
        "device 127.0.0.7\n",
        "DevIsReachable(127.0.0.7) : 0\n"
        "  DeviceType    513\n"
        "  SerialNumber  TL0700456\n"
        "  IEEEAddress   TL-A07\n"
        "  IP            127.0.0.7\n"
        "  Mnemo         Studio\n"
        "  IsRegistered  0\n",
        "the LAN discovery's program exited with 0",
        // The Wi-Fi library: the interfaces typed through the NDIS device, the Wi-Fi
        // adapter moved onto the printer's ad hoc WEP network, and its signal.
        "IT_ETHERNET {3F2504E0-4F89-11D3-9A0C-0305E82C3301} Onboard Gigabit Ethernet "
        "192.168.1.20",
        "IT_WIFI {3F2504E0-4F89-11D3-9A0C-0305E82C3302} Wireless Mini PCI Adapter 169.254.12.7",
        "Wi-Fi interface on \"HomeNet\"",
        "Wi-Fi configuration supported: yes",
        "settings written: SSID and ad hoc mode (0), open authentication with a 64-bit WEP "
        "key (0)",
        "preferred network handed to the service: 720 bytes, entry of 92 bytes",
        "the adapter is on \"Tessaro-7F21\", channel 11, -54 dBm",
        "signal level: 56% (0)",
        "the Wi-Fi library's program exited with 0",
        // The installer actions clean up an earlier installation: the machine before,
        // the set-up script's calls on Ostrid with the uninstaller answered, the log,
        // and the machine after (the printer with a pending job kept).
        "== Ostrid, the installer actions ==\n  before:\n    uninstall entry: {Glimora}\n",
        "    printer: Glimora Studio (Tessaro Gamma WiFi), 1 job(s)\n",
        "    language monitor key: present\n    devices of product 0x0050: 2\n"
        "    device: USB\\VID_1A5C&PID_0050\\GL000001 (USB), driver key present\n",
        "    INF folder: oem10.inf oem10.pnf oem11.inf oem11.pnf oem12.inf oem12.pnf\n",
        "GetGlimoraPrinterJobs(null) = 1\n"
        "DeleteGlimoraPrinter() = 0\n"
        "DeleteGlimoraLanguageMonitor(text:Glimora Language Monitor) = 0\n"
        "DeleteGlimoraDeviceClassUSB(text:USB\\VID_1A5C&PID_0050) = 0\n"
        "SearchAndDeleteVarno() = 0\n"
        "SearchAndDeletePnpFiles(text:C:\\WINDOWS\\inf\\oem*.inf, text:glimora.inf, null) = 1\n"
        "UninstallVESK() = 1\n"
        "launched: C:\\Program Files\\Glimora\\unins000.exe /SILENT\n"
        "Install2kOrXpUsbDriver(text:C:\\Setup, text:glimousb.inf, out:Destination:260) = 1\n"
        "Destination = C:\\WINDOWS\\inf\\oem0.inf\n"
        "UnLoad() = 1\n",
        "  the set-up script's program exited with 0\n  C:\\WINDOWS\\Ostrid.log:\n",
        " : Job(s) founded in \"Glimora Studio\" printer.\n",
        " : MyDeletePrinter ko : 1 jobs en cours\n",
        " : SetupDiCallClassInstaller DIF_REMOVE OK\n",
        " : #### WRONG VARNO FOUND #### \n",
        " : \"C:\\WINDOWS\\INF\\oem11.pnf\" deleted\n",
        " : C:\\WINDOWS\\inf\\oem10.pnf has been deleted\n",
        "  after:\n    uninstall entry: {Glimora}\n"
        "    printer: Glimora 500 (Tessaro Photo Driver), 0 job(s)\n"
        "    printer: Glimora Studio (Tessaro Gamma WiFi), 1 job(s)\n"
        "    language monitor key: gone\n"
        "    devices of product 0x0050: 0\n"
        "    INF folder: oem0.inf oem12.inf oem12.pnf\n",
        // The LAN printer of "Lanvor.xml" installed on XP through the maker's port record
        // and the printer-installation command, and on 98 through the spooler and the
        // monitor's registry settings, then a page printed on it.
        "  Windows XP: \"Tessaro Gamma LAN\" for Tessaro Gamma on port IP_127.0.0.61 of the "
        "Corvane TCP/IP Monitor\n"
        "    the monitor's \"AddPort\" record, 548 bytes (port name, address, TCP port):\n"
        "      0000  49 00 50 00 5F 00 31 00 32 00 37 00 2E 00 30 00\n"
        "      0200  31 00 32 00 37 00 2E 00 30 00 2E 00 30 00 2E 00 36 00 31 00\n"
        "      0220  8C 23 00 00\n"
        "    command: rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Gamma\" /b \"Tessaro "
        "Gamma "
        "LAN\" /r IP_127.0.0.61 /f \"C:\\Program Files\\Photo Suite\\Cfg\\Tessaro\\Tessaro.INF\"\n"
        "    Run: 0\n"
        "    printer \"Tessaro Gamma LAN\" present: port IP_127.0.0.61, driver Tessaro Gamma",
        "  Windows 98: \"Tessaro Gamma LAN (1)\" on port Tessaro_98\n"
        "    Run: 0\n"
        "    monitor Corvane TCP/IP Monitor: Portquill.DLL\n"
        "    monitor Monvale9x: Monvale9x.dll\n"
        "    HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane "
        "TCP/IP "
        "Monitor: SilentInstall = Tessaro_98\n"
        "    ...\\Ports\\Tessaro_98: IPAddress = 127.0.0.61, PortNumber = 9100\n"
        "    driver Tessaro Gamma (Windows 4.0): glimo.drv, language monitor Monvale9x, dependent "
        "files glimo.drv, glimo.cat, unidrv.hlp, unidrv.dll, iconlib.dll, dmcolor.dll\n"
        "    printer \"Tessaro Gamma LAN (1)\" present: port Tessaro_98, driver Tessaro Gamma, "
        "attributes 0x00000A40",
        "the printer at 127.0.0.61:9100 received 1 page(s)",
        // A LAN device added to the devices configuration: its set-up thread probes the
        // printer, which reports PCL alone, installs the PCL description of the file's
        // two on the device's own port, and deleting the device removes that printer.
        "  LAN device \"Tessaro LAN\" at 127.0.0.61 added to the devices configuration: "
        "device 1, a new printer port: yes\n"
        "    the printer set-up installed \"Tessaro Gamma PCL LAN(127.0.0.61)\"\n"
        "    printer \"Tessaro Gamma PCL LAN(127.0.0.61)\" present: on the device's port, driver "
        "Tessaro Gamma PCL\n"
        "    Devices.xml, device 1:\n"
        "      <name>Tessaro LAN</name>\n"
        "      <netBiosOrIP>127.0.0.61</netBiosOrIP>\n"
        "      <connectionType>Lan</connectionType>\n"
        "      <PrinterPortName>(the device's new port)</PrinterPortName>\n"
        "  device 1 deleted from the devices configuration\n"
        "    printer \"Tessaro Gamma PCL LAN(127.0.0.61)\": missing\n"
        "    Devices.xml: no device 1\n"
        "    set-up log: C:\\WINDOWS\\CorvaneLanvor.log\n",
        "the installation's program exited with 0",
        "\nDone.\n",
        // Device mail: the emulated device mails a fax report to its host's mail port,
        // the caller's event is set and it drains the report's XML notification; a
        // stored mail pushed to the device arrives whole.
        "NtfRegister(127.0.0.9) : 0\n",
        "  the mail server answered 250\nthe caller's event is set\nNtfQueueRemoveHead : 0\n"
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n"
        "<CRFAX_NOTIFICATION>\r\n",
        ">118</JOBID>",
        ">Bureau Lyon</MNEMOCOR>",
        "notifications drained: 1\nNtfUnregister : 0\n",
        "PshStartSend(127.0.0.9, push.eml) : 0\n"
        "the push ended: PshGetCompletionResult 0\n"
        "PshClose : 0\n"
        "the device shows a mail from box@pc-office.lan to fax@tessaro-200.lan:\n"
        "  | From: <box@pc-office.lan> ENVID=demo-1\n"
        "  | To: <fax@tessaro-200.lan>\n"
        "  | MIME-Version: 1.0\n"
        "  | Subject: Print the attached photo\n"
        "  | \n"
        "  | Hello from the PC.\n",
        "the mail stage's program exited with 0",
        // The set-up wizard by script: with the cable the printer's record is written
        // over USB, the printer joins the home network, the test passes and a page is
        // printed over Wi-Fi; without the cable the PC joins the printer's own
        // network; with a wrong key the test fails and the diagnosis explains it.
        "== Wizmora, the set-up wizard ==",
        "    |   \"Standard installation (recommended)\" checked\n",
        "  [Key: Tess1]\n",
        "The printer is connected to the Wi-Fi network. / The computer gets its usual network "
        "settings back. / The printer answers on the network: click Next to install it.",
        "    the light is green\n",
        "  the printer's record now: \"HomeNet\"; it is on the network at 127.0.0.",
        "  installed: printer \"Tessaro Gamma WiFi\" on port VQ00000042 (present at the spooler)",
        "printed; the printer received 1 page(s) over Wi-Fi at 127.0.0.",
        "  => the set-up with the cable succeeded",
        "    the PC's adapter is now on \"VQ-Setup\" (ad hoc, channel 10)",
        "on port VQ00000077 (present at the spooler)",
        "  => the set-up without the cable succeeded",
        "    the light is red\n",
        "  -- the diagnosis dialog --\n"
        "    | \"Connection diagnosis\"",
        "    |   \"The printer's encryption key is refused by the network.\"\n",
        "    explanation: Check the WEP key and its format: they must be the network's.",
        "  => the connection test failed, and the diagnosis named the cause",
        "the set-up wizard's program exited with 0",
    };
    for (const char* line : expected)
        EXPECT_NE(output.find(line), std::string::npos) << "missing: " << line << "\n" << output;
}

}  // namespace
