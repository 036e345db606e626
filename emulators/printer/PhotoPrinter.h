// An emulated photo printer for the tests and the demo. It listens on the USB
// printer socket of a port in the machine root and/or on TCP, reads the print
// stream (job header, the driver's record stream, job-language requests, end of
// job), answers status, cancel and resume requests on the same connection from its
// current status record (and, over TCP, the information record), "prints" pages
// at a configurable pace, and keeps a log of every job. Scripting setters make it
// busy, report errors, pace its input buffer, stay silent, drop the connection or
// garble and split its replies.
//
// On a USB port it also answers the USB control requests on a second socket
// (machine/Devices.h): the family's vendor requests (status record, information
// record, log count and entries, cancel, resume) and the printer class requests.
// The products 0x56 to 0x58 also take firmware updates (UpdateDevice.h): busy and
// silent then hold for the update's exchanges too.
//
// With a Wi-Fi module it joins the machine's emulated Wi-Fi network that its network
// record names and then also answers on TCP 9100 at a loopback address of its own.
//
// Each of its two connections serves one client at a time; a second client waits
// in the listen backlog until the first disconnects. Its input buffer holds only
// the record stream (job-language blocks pass through it at once); an error status
// halts it, so the advertised room only shrinks until the error is cleared.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "JobStreamParser.h"
#include "machine/Devices.h"
#include "StatusRecord.h"
#include "UpdateDevice.h"
#include "VendorRequests.h"

namespace emu {

struct PrinterConfig {
    std::string usbPort;  // e.g. "USB001"; empty: no USB connection
    bool tcp = false;
    std::string tcpHost = "127.0.0.1";
    uint16_t tcpPort = 9100;  // 0: any free port (see PhotoPrinter::TcpPort)
    // The line-printer side of the network connection, on tcpHost: it takes
    // connections and reads what comes like the raw port (0: none).
    uint16_t lprPort = 0;
    uint16_t vendorId = kDefaultVendorId;
    uint16_t productId = kDefaultProductId;
    std::string serial = "VQ0000000001";  // at most 16 characters
    std::string firmware = "1.00";        // at most 8 characters
    uint32_t bufferSize = 1024 * 1024;    // input buffer advertised as flow control
    uint32_t consumeRate = 0;             // bytes per second of the layer clock; 0: at once
    uint32_t pageTimeMs = 0;              // printing time of a page once its bytes are taken
    size_t rawCap = 16 * 1024 * 1024;     // raw bytes kept per job
    // What the information, log and identification requests answer.
    std::string bootVersion = "1.02";
    std::string firmwareCheck = "F1C5";
    std::string bootCheck = "B00C";
    std::string headResistor = "3150";
    uint32_t photoCounterBase = 1200;  // counter 1 before the pages printed here
    uint32_t photoCounter2 = 37;
    uint32_t internalCounter1 = 5000;
    uint16_t internalCounter2 = 12;
    uint16_t internalCounter3 = 7;
    uint16_t internalCounter4 = 1;
    std::vector<LogEntry> log = {{120, 0x0001, 0}, {340, 0x0102, 1}, {560, 0x0001, 0}};
    std::string deviceId1284 = "MFG:Kovel;CMD:VQL;MDL:Tessaro Alpha;CLS:PRINTER;";
    // What the identification queries answer: manufacturer, model ("INFO ID") and
    // the printer languages of the configuration reply.
    std::string manufacturer = "Kovel";
    std::string model = "Tessaro Alpha";
    std::vector<std::string> languages = {"VQGDI"};
    // The firmware update of the products that take one (0x56 to 0x58): the
    // virtual serial port's number (0: none) and the update device's socket port
    // (empty: the USB port's name).
    UpdateSettings update;
    int comPort = 0;
    std::string updatePort;
    // The Wi-Fi module (WifiLink.h). With it the printer joins the machine's emulated
    // network that its record names, at start and after every change of the record,
    // reporting its progress as its Wi-Fi status; once joined it takes jobs on TCP
    // 9100 at wifiAddress (empty: the address WifiAddressFor gives its serial) and
    // its NetBIOS name 2 resolves there (machine/EmulatedHosts.h). Without it the
    // Wi-Fi status is only what is scripted.
    bool wifi = false;
    std::string wifiAddress;
};

// How status replies are spoiled, to test the reader's failure paths.
enum class ReplyGarble {
    None,
    LowerCaseHex,     // the 88 digits in lower case
    BrokenKey,        // "VQSTATUS:" instead of "VQSTATUS="
    ShortHex,         // only 40 digits
    MissingFinalUel,  // the closing UEL is left out (every reply kind)
    BadSignature,     // the record starts "XESK"
    NoFormFeed,       // identification replies end with CR LF, without the form feed
    Unquoted,         // manufacturer and model without quotes, the language list without "["
};

// What the printer received in one job.
struct JobLog {
    uint32_t number = 0;  // 1 for the first job since the printer started
    std::string via;      // "usb" or "tcp"
    uint32_t pagesBegun = 0;
    uint32_t pagesEnded = 0;
    uint32_t pagesPrinted = 0;
    uint64_t dataBytes = 0;  // contents of the DATA records
    uint32_t documentRecords = 0;
    uint32_t unknownRecords = 0;
    uint32_t statusRequests = 0;
    uint32_t cancelRequests = 0;
    uint32_t resumeRequests = 0;
    bool endOfJob = false;   // the end-of-job sequence arrived
    bool aborted = false;    // the connection ended (or a new job began) before it
    bool cancelled = false;  // a cancel request arrived; its queued pages are dropped
    bool finished = false;   // ended or aborted, and every ended page printed or dropped
    std::string raw;         // the bytes from the job header's UEL to the closing UEL
    bool rawTruncated = false;
    // When it finished, in real time: what a benchmark times a job to, without the
    // delay of a waiter's wake-up.
    std::chrono::steady_clock::time_point finishedAt{};
};

struct PrinterCounters {
    uint32_t connectionsAccepted = 0;
    uint32_t connectionsClosed = 0;
    uint32_t requests = 0;  // status, cancel and resume requests read
    uint32_t repliesSent = 0;
    uint32_t replyPieces = 0;      // sends that made up the replies
    uint32_t requestsDropped = 0;  // request blocks over the size limit
    uint64_t bytesReceived = 0;    // everything read from the connections
    uint64_t overrunBytes = 0;     // record bytes beyond the room the printer advertised
    uint32_t controlRequests = 0;  // USB control transfers answered or stalled
    uint32_t controlStalls = 0;
    uint32_t vendorCancels = 0;  // cancel and resume vendor requests taken
    uint32_t vendorResumes = 0;
    uint32_t lanCancels = 0;  // cancel and resume requests outside a job (the agent's own)
    uint32_t lanResumes = 0;
    uint32_t infoRequests = 0;      // information requests over TCP
    uint32_t identityRequests = 0;  // manufacturer, model and configuration queries
    uint32_t networkReads = 0;      // Wi-Fi network record requests taken
    uint32_t networkWrites = 0;
    uint32_t networkResets = 0;
    uint32_t wifiChanges = 0;  // Wi-Fi statuses the module reported
};

class PhotoPrinter {
public:
    explicit PhotoPrinter(PrinterConfig config);
    ~PhotoPrinter();
    PhotoPrinter(const PhotoPrinter&) = delete;
    PhotoPrinter& operator=(const PhotoPrinter&) = delete;

    // Opens the connections and starts serving. False (with a reason) when a socket
    // cannot be made; nothing is left open then.
    bool Start(std::string* error);
    // Closes every connection and ends the threads; the log stays readable.
    void Stop();

    // "<root>/devices/<port>.sock", empty without USB.
    std::string UsbSocketPath() const;
    // "<root>/devices/<port>.ctl.sock", empty without USB.
    std::string UsbControlPath() const;
    // Plugs the printer into the machine's device tree as a USB printing-class device
    // with its vendor, product, serial and firmware on its USB port, so that the
    // device searches find it and its interface path opens a channel to it.
    // ERROR_INVALID_FUNCTION without a USB port.
    DWORD PlugIntoDeviceTree(plat::PluggedUsbPrinter* out = nullptr) const;
    // Marks that device not present.
    DWORD UnplugFromDeviceTree() const;

    // The bound TCP port (the real one when 0 was asked for), 0 without TCP.
    uint16_t TcpPort() const;
    // The bound line-printer port, 0 without one.
    uint16_t LprPort() const;

    // ---- scripting (any time, from any thread) ----
    void SetBusy(bool busy);                              // reports busy (2) instead of ready
    void SetStatus(uint32_t status);                      // VqStatus; non-zero halts printing
    void SetStateOverride(std::optional<uint8_t> state);  // report this VqState whatever
    void SetWifiStatus(uint8_t wifiStatus);
    // The network record the Wi-Fi requests read and write (the factory record at
    // start).
    void SetNetworkRecord(const NetworkRecordBytes& record);
    void SetConsumeRate(uint32_t bytesPerSecond);  // 0: bytes are taken at once
    void SetBufferSize(uint32_t bytes);
    void SetPageTime(uint32_t ms);
    void SetSilent(bool silent);  // requests are read but never answered
    // Closes the connection once this many more bytes have arrived (0: never).
    void CloseAfterBytes(uint64_t bytes);
    // Closes the connection, without a reply, at the next request.
    void CloseAtNextRequest(bool enable);
    void SetGarble(ReplyGarble garble);
    // The identification answers; each text at most 200 bytes, at most 64 languages
    // of at most 300 bytes (longer ones are refused: false).
    bool SetManufacturer(const std::string& text);
    bool SetModel(const std::string& text);
    bool SetLanguages(std::vector<std::string> languages);
    // The count the language list announces (nullopt: the number of languages).
    void SetAnnouncedLanguageCount(std::optional<uint32_t> count);
    // What the agent's own cancel and resume requests (outside a job) are answered
    // with; 0 (done) for both at start.
    void SetLanAnswers(uint32_t cancelAnswer, uint32_t resumeAnswer);
    // Sends each reply in this many pieces with a pause (layer clock) between them.
    void SetReplySplit(unsigned pieces, uint32_t pauseMs);
    // Waits this long (layer clock) before answering.
    void SetReplyDelay(uint32_t ms);
    bool SetSerial(const std::string& serial);      // false when over 16 characters
    bool SetFirmware(const std::string& firmware);  // false when over 8 characters
    void SetLog(std::vector<LogEntry> log);         // at most 65535 entries are kept
    // The log entry request for this index stalls (nullopt: none does).
    void FailLogEntry(std::optional<uint16_t> index);
    // Every vendor request with this code stalls (nullopt: none does).
    void StallRequest(std::optional<uint8_t> code);
    // The answers to vendor requests with this code stop after `length` bytes
    // (nullopt: every answer is whole).
    void ShortenAnswers(std::optional<uint8_t> code, size_t length);
    // The firmware-update side, for its own scripting and observation; none for a
    // product without firmware updates.
    UpdateDevice* Update() const { return update_.get(); }

    // ---- observation ----
    StatusRecordBytes CurrentRecord();
    NetworkRecordBytes NetworkRecord() const;
    std::vector<JobLog> Jobs() const;
    std::optional<JobLog> Job(uint32_t number) const;
    uint32_t JobCount() const;
    PrinterCounters Counters() const;
    std::vector<LogEntry> Log() const;

    // Waits (real time) until job `number` has finished; false on time-out.
    bool WaitForJobFinished(uint32_t number, std::chrono::milliseconds timeout);
    // Waits until job `number` has arrived whole (or broke off); its pages may still
    // be printing.
    bool WaitForJobReceived(uint32_t number, std::chrono::milliseconds timeout);
    // Waits until at least `count` requests have been read.
    bool WaitForRequests(uint32_t count, std::chrono::milliseconds timeout);
    // Waits until the input buffer has been taken in full.
    bool WaitForBufferEmpty(std::chrono::milliseconds timeout);
    // Waits until at least `count` connections have ended.
    bool WaitForConnectionsClosed(uint32_t count, std::chrono::milliseconds timeout);

    // ---- the Wi-Fi module ----
    // The loopback address it answers on once joined (empty without the module).
    std::string WifiAddress() const;
    // The Wi-Fi statuses the module went through since the printer started, oldest
    // first (the last 64); with changes, how many it reported in all.
    std::vector<uint8_t> WifiStatuses(uint32_t* changes = nullptr) const;
    // Waits until the Wi-Fi status is `status`.
    bool WaitForWifiStatus(uint8_t status, std::chrono::milliseconds timeout);
    // Waits until the module has reported at least `count` statuses.
    bool WaitForWifiChanges(uint32_t count, std::chrono::milliseconds timeout);

private:
    class Connection;
    struct QueuedPage {
        size_t job;          // index into jobs_
        uint64_t endOffset;  // input position of the page's end
        bool printing = false;
        uint64_t startMs = 0;
    };
    struct JobState {
        JobLog log;
        uint32_t queued = 0;  // ended pages not yet printed
    };

    void ServeListener(int listenFd, const char* via);
    void ServeConnection(int fd, const char* via);
    void ServeControl();
    // The answer to one control transfer; false: the request stalls. `after` is
    // carried out once the answer is sent.
    // `data` is the data stage of a host-to-device request.
    bool AnswerControl(const ControlSetup& setup, const std::vector<uint8_t>& data,
                       std::vector<uint8_t>* answer, UpdateSteps* after);
    // The firmware left for the boot loader, or came back with this version.
    void FirmwareGone();
    void FirmwareBack(const std::string& version);
    void EngineLoop();
    // The Wi-Fi module's thread: it configures on the layer's clock, then serves the
    // printing port while joined (PhotoPrinterWifi.cpp).
    void WifiLoop();
    void SetWifiStatusLocked(uint8_t status);
    // The record changed: the module leaves its network and configures again.
    void RejoinLocked();
    bool WaitFor(std::chrono::milliseconds timeout, const std::function<bool()>& done);

    // Callers hold mutex_.
    void Advance(uint64_t nowMs);
    void AddInputLocked(uint64_t bytes);
    void CheckFinished(size_t job);
    StatusFields CurrentFieldsLocked();
    InformationFields CurrentInformationLocked() const;
    void QueuePageLocked(size_t job);
    void DropQueuedPagesLocked(size_t job);

    PrinterConfig config_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;  // log, counters and the engine's wake-ups

    bool busy_ = false;
    uint32_t status_ = kStatusOk;
    std::optional<uint8_t> stateOverride_;
    uint8_t wifiStatus_ = 0;
    enum class WifiPhase { Idle, Network, Ip };
    WifiPhase wifiPhase_ = WifiPhase::Idle;
    uint64_t wifiSinceMs_ = 0;     // layer clock, when the phase began
    uint64_t wifiGeneration_ = 0;  // counts the changes of the record
    std::deque<uint8_t> wifiStatuses_;
    int wifiPipe_[2] = {-1, -1};  // wakes the module's thread at a change of the record
    NetworkRecordBytes networkRecord_{};
    bool silent_ = false;
    uint64_t closeAfterBytes_ = 0;
    bool closeAtNextRequest_ = false;
    ReplyGarble garble_ = ReplyGarble::None;
    std::optional<uint32_t> announcedLanguages_;
    uint32_t cancelAnswer_ = 0;
    uint32_t resumeAnswer_ = 0;
    unsigned splitPieces_ = 1;
    uint32_t splitPauseMs_ = 0;
    uint32_t replyDelayMs_ = 0;
    std::optional<uint16_t> failingLogEntry_;
    std::optional<uint8_t> stalledRequest_;
    std::optional<std::pair<uint8_t, size_t>> shortenedAnswers_;

    uint64_t received_ = 0;  // record bytes into the input buffer (not job language)
    uint64_t consumed_ = 0;  // bytes the engine has taken out of it
    uint64_t credit_ = 0;    // byte-milliseconds of paced consumption not yet whole bytes
    uint64_t lastAdvanceMs_ = 0;
    uint32_t openPages_ = 0;  // begun, not ended
    std::deque<QueuedPage> pages_;
    std::vector<JobState> jobs_;
    PrinterCounters counters_;

    bool started_ = false;
    bool stopping_ = false;
    int wakePipe_[2] = {-1, -1};
    int usbFd_ = -1;
    int tcpFd_ = -1;
    int lprFd_ = -1;
    uint16_t boundLprPort_ = 0;
    int controlFd_ = -1;
    int usbClaimFd_ = -1;  // the claim on the USB port's sockets (SocketClaim.h)
    std::string usbPath_;
    std::string controlPath_;
    uint16_t boundTcpPort_ = 0;
    std::set<int> activeFds_;
    std::vector<std::thread> threads_;
    // Whether the USB node is in the tree by PlugIntoDeviceTree, and whether the
    // boot loader took it out (to put it back at the reboot).
    mutable bool inTree_ = false;
    mutable bool outForUpdate_ = false;
    std::unique_ptr<UpdateDevice> update_;
};

}  // namespace emu
