/*
 * Emulates a photo printer behind a Unix socket for its USB port, a second one for control
 * requests, and TCP ports. Each job listener has a thread that serves one connection at a time and
 * feeds the bytes to a parser, whose events create jobs, fill the input buffer and queue pages.
 * The buffer is two running totals, received and consumed, and Advance moves consumption and
 * printing up to the present clock time whenever state is about to be read or changed. That shared
 * state is guarded by mutex_, and changed_ wakes the engine and the waiting observers. Start opens
 * the ports before it starts the threads; Stop wakes and joins them before it closes anything.
 */
#include "PhotoPrinter.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "machine/Clock.h"
#include "machine/Devices.h"
#include "machine/Root.h"
#include "SocketClaim.h"

namespace emu {

namespace {

constexpr size_t kReadChunk = 4096;
// Pages ended but not yet printed; beyond this a page counts as printed at once,
// so a flood of page ends cannot grow the queue without bound.
constexpr size_t kMaxQueuedPages = 65536;
// How often (layer clock) the engine looks again while there is work.
constexpr uint64_t kEngineTickMs = 10;

// The passes of one page in the order the printer runs them.
constexpr uint8_t kPassOrder[] = {kPassYellow, kPassMagenta, kPassCyan, kPassCoating, kPassFeedOut};

// Reads errno as it stands, so it has to be called straight after the failing call and before any
// cleanup that could overwrite it.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Loops because send may take just part of the data, and resumes after a signal. MSG_NOSIGNAL
// turns a peer that has gone away into a false return instead of a SIGPIPE that would end the
// process.
bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// What one request is answered with. The agent's own requests over TCP (outside
// a job) also carry the printer's answer to a cancel or resume ("0": done).
struct ReplyContent {
    StatusRecordBytes record{};
    InformationRecordBytes information{};
    bool standalone = false;
    uint32_t cancelAnswer = 0;
    uint32_t resumeAnswer = 0;
    std::string manufacturer;
    std::string model;
    std::vector<std::string> languages;
    // When set, this number is announced in place of the real count, while the list itself stays
    // as it is.
    std::optional<uint32_t> announcedLanguages;
};

// The identification replies: the query's echo, the answer, and the form feed
// that ends every one.
std::string BuildIdentificationReply(RequestKind kind, const ReplyContent& content,
                                     ReplyGarble garble) {
    // The Unquoted garble strips the brackets around the language count as well as the quotes
    // around names.
    const bool quoted = garble != ReplyGarble::Unquoted;
    auto quote = [&](const std::string& text) { return quoted ? "\"" + text + "\"" : text; };
    std::string reply;
    if (kind == RequestKind::Manufacturer) {
        reply = "@PJL INFO MANUFACTURER\r\n" + quote(content.manufacturer) + "\r\n";
    } else if (kind == RequestKind::Identity) {
        reply = "@PJL INFO ID\r\n" + quote(content.model) + "\r\n";
    } else {
        // With three languages and an announced count of 5, the reply says "LANGUAGES [5
        // ENUMERATED]" and is still followed by three language lines.
        uint32_t count =
            content.announcedLanguages.value_or(static_cast<uint32_t>(content.languages.size()));
        reply = "@PJL INFO CONFIG\r\nIN TRAYS [1 ENUMERATED]\r\n\tINTRAY1 PHOTO\r\n";
        reply += "LANGUAGES ";
        if (quoted) reply += "[";
        reply += std::to_string(count) + " ENUMERATED";
        if (quoted) reply += "]";
        reply += "\r\n";
        for (const std::string& language : content.languages) reply += "\t" + language + "\r\n";
        reply += "MEMORY=33554432\r\n";
    }
    if (garble != ReplyGarble::NoFormFeed) reply += "\f";
    return reply;
}

// Lays a reply out as the echo line (if the block had one), a UEL, the answer and a closing UEL.
// Identification queries take a separate path and carry neither echo nor UEL. The content is taken
// by value because a garble may alter the record in place.
std::string BuildReply(RequestKind kind, const std::string& echo, ReplyContent content,
                       ReplyGarble garble) {
    if (kind == RequestKind::Manufacturer || kind == RequestKind::Identity ||
        kind == RequestKind::Config)
        return BuildIdentificationReply(kind, content, garble);
    std::string reply;
    if (!echo.empty()) reply = echo + "\r\n";
    reply += kUel;
    bool upper = garble != ReplyGarble::LowerCaseHex;
    switch (kind) {
        case RequestKind::Status: {
            StatusRecordBytes& record = content.record;
            // The signature is spoiled before the conversion, so the hex text stays well formed
            // and just the decoded record is wrong.
            if (garble == ReplyGarble::BadSignature) record[0] = 'X';
            std::string hex = ToHex(record, upper);
            // Cuts the text to 40 characters; the key before it and the line end after it are
            // still sent, so the line looks complete but its value is short.
            if (garble == ReplyGarble::ShortHex) hex.resize(40);
            reply += "@PJL INFO CURRENT_STATUS\r\n";
            reply += garble == ReplyGarble::BrokenKey ? "VQSTATUS:" : "VQSTATUS=";
            reply += hex + "\r\n";
            break;
        }
        case RequestKind::Info: {
            std::string hex = ToHex(content.information.data(), content.information.size(), upper);
            if (garble == ReplyGarble::ShortHex) hex.resize(40);
            reply += "@PJL INFO INFORMATIONS\r\n";
            reply += garble == ReplyGarble::BrokenKey ? "VQCONFIG:" : "VQCONFIG=";
            reply += hex + "\r\n";
            break;
        }
        case RequestKind::Cancel:
        case RequestKind::Resume: {
            bool cancel = kind == RequestKind::Cancel;
            reply += cancel ? "@PJL CANCEL_JOB\r\n" : "@PJL RESUME_JOB\r\n";
            // Inside a job the answer is just the command's name. Outside one, a result line
            // follows: a cancelAnswer of 0 gives CANCEL_STATUS="0".
            if (content.standalone) {
                reply += cancel ? "CANCEL_STATUS" : "RESUME_STATUS";
                reply += garble == ReplyGarble::BrokenKey ? ":" : "=";
                reply += "\"" +
                         std::to_string(cancel ? content.cancelAnswer : content.resumeAnswer) +
                         "\"\r\n";
            }
            break;
        }
        default:
            break;
    }
    if (garble != ReplyGarble::MissingFinalUel) reply += kUel;
    return reply;
}

}  // namespace

// One accepted connection: the parser's listener, which turns the stream's events
// into the printer's state and answers requests on the connection.
class PhotoPrinter::Connection : public JobStreamListener {
public:
    // The descriptor is borrowed: ServeConnection closes it. The via text is kept as a pointer, so
    // it must outlive the connection, as the string literals given to ServeListener do.
    Connection(PhotoPrinter& printer, int fd, const char* via)
        : printer_(printer), fd_(fd), via_(via) {}

    // The parser needs its listener when it is constructed, so the link back can be made only
    // afterwards. Until then SyncInputLocked counts zero bytes.
    void SetParser(const JobStreamParser* parser) { parser_ = parser; }

    // Puts the record bytes the parser has taken so far into the input buffer, so
    // that a page's end lies exactly after its own bytes. Caller holds the lock.
    void SyncInputLocked() {
        // The parser's total is cumulative, so just the growth since the last call is added: with
        // synced_ at 4096 and a total of 5000, 904 bytes go into the buffer.
        uint64_t total = parser_ ? parser_->RecordBytes() : 0;
        if (total > synced_) printer_.AddInputLocked(total - synced_);
        synced_ = total;
    }

    // A job's number is its index plus one, which Job() and the waits rely on. Jobs are appended
    // and not removed, so the index held in job_ stays valid.
    void OnJobStart() override {
        std::lock_guard lock(printer_.mutex_);
        JobState state;
        state.log.number = static_cast<uint32_t>(printer_.jobs_.size() + 1);
        state.log.via = via_;
        printer_.jobs_.push_back(std::move(state));
        job_ = printer_.jobs_.size() - 1;
        openPages_ = 0;
        printer_.changed_.notify_all();
    }

    void OnPageBegin() override {
        std::lock_guard lock(printer_.mutex_);
        if (!job_) return;
        printer_.jobs_[*job_].log.pagesBegun++;
        // Both counters rise together, so that this connection can later take exactly its own
        // share back out of the printer's total. The limit keeps its own count from wrapping to
        // zero.
        if (openPages_ < UINT32_MAX) {
            ++openPages_;
            ++printer_.openPages_;
        }
    }

    void OnPageEnd() override {
        std::lock_guard lock(printer_.mutex_);
        if (!job_) return;
        // Must come before the page is queued, because QueuePageLocked records received_ as the
        // place where the page's data ends.
        SyncInputLocked();
        // A page end without a matching begin leaves the counters alone but still queues a page.
        if (openPages_ > 0) {
            --openPages_;
            --printer_.openPages_;
        }
        printer_.QueuePageLocked(*job_);
        printer_.changed_.notify_all();
    }

    void OnDataBytes(uint64_t count) override {
        std::lock_guard lock(printer_.mutex_);
        if (job_) printer_.jobs_[*job_].log.dataBytes += count;
    }

    void OnDocumentRecord(uint16_t) override {
        std::lock_guard lock(printer_.mutex_);
        if (job_) printer_.jobs_[*job_].log.documentRecords++;
    }

    void OnUnknownRecord(uint16_t) override {
        std::lock_guard lock(printer_.mutex_);
        if (job_) printer_.jobs_[*job_].log.unknownRecords++;
    }

    void OnRequestDropped() override {
        std::lock_guard lock(printer_.mutex_);
        printer_.counters_.requestsDropped++;
        printer_.changed_.notify_all();
    }

    // Counts the request, applies a cancel, and builds the whole reply under the lock. The delays
    // and the sending happen after the lock is released, so a slow peer does not stop the engine
    // or other connections. Returning false makes the parser halt, and ServeConnection then closes
    // the connection.
    bool OnRequest(RequestKind kind, const std::string& echo) override {
        std::string reply;
        unsigned pieces;
        uint32_t pauseMs, delayMs;
        {
            std::lock_guard lock(printer_.mutex_);
            // Brings in the record bytes that came before the request, so that the free space
            // reported in a status reply already accounts for them.
            SyncInputLocked();
            printer_.counters_.requests++;
            printer_.changed_.notify_all();
            if (!job_) {
                if (kind == RequestKind::Cancel) printer_.counters_.lanCancels++;
                if (kind == RequestKind::Resume) printer_.counters_.lanResumes++;
            }
            if (kind == RequestKind::Info) printer_.counters_.infoRequests++;
            if (kind == RequestKind::Manufacturer || kind == RequestKind::Identity ||
                kind == RequestKind::Config)
                printer_.counters_.identityRequests++;
            if (job_) {
                JobLog& log = printer_.jobs_[*job_].log;
                if (kind == RequestKind::Status) log.statusRequests++;
                if (kind == RequestKind::Cancel) log.cancelRequests++;
                if (kind == RequestKind::Resume) log.resumeRequests++;
                // A repeated cancel is counted but drops nothing more. Once the flag is set,
                // QueuePageLocked also refuses the pages that end later in the job.
                if (kind == RequestKind::Cancel && !log.cancelled) {
                    log.cancelled = true;
                    printer_.DropQueuedPagesLocked(*job_);
                }
            }
            // Works once and then clears itself. The request has already been counted, and a
            // cancel has already taken effect, when the connection closes without an answer.
            if (printer_.closeAtNextRequest_) {
                printer_.closeAtNextRequest_ = false;
                return false;
            }
            // Returning true keeps the parser going, so a silent printer goes on receiving the job
            // and merely leaves requests unanswered.
            if (printer_.silent_) return true;
            // Settles consumption and printing up to this moment; otherwise the reply would
            // describe the state at the engine's last look.
            printer_.Advance(plat::ClockNowMs());
            ReplyContent content;
            content.record = BuildStatusRecord(printer_.CurrentFieldsLocked());
            content.information = BuildInformationRecord(printer_.CurrentInformationLocked());
            content.standalone = !job_.has_value();
            content.cancelAnswer = printer_.cancelAnswer_;
            content.resumeAnswer = printer_.resumeAnswer_;
            content.manufacturer = printer_.config_.manufacturer;
            content.model = printer_.config_.model;
            content.languages = printer_.config_.languages;
            content.announcedLanguages = printer_.announcedLanguages_;
            reply = BuildReply(kind, echo, content, printer_.garble_);
            // Every piece must hold at least one byte, so there can be no more pieces than bytes.
            // The reply is not empty for any request kind, which keeps the clamp's bounds in
            // order.
            pieces =
                std::clamp<unsigned>(printer_.splitPieces_, 1, static_cast<unsigned>(reply.size()));
            pauseMs = printer_.splitPauseMs_;
            delayMs = printer_.replyDelayMs_;
        }
        if (delayMs > 0) Sleep(delayMs);
        size_t at = 0;
        for (unsigned i = 0; i < pieces; ++i) {
            // Computing each end from the full size spreads the rounding and makes the last piece
            // end exactly at the reply's end: 100 bytes in 3 pieces end at 33, 66 and 100.
            size_t end = reply.size() * (i + 1) / pieces;
            if (i > 0 && pauseMs > 0) Sleep(pauseMs);
            {
                // Counted before the send, so that a peer holding the bytes sees them.
                std::lock_guard lock(printer_.mutex_);
                // A reply counts as sent from its first piece, even if a later piece fails to go
                // out.
                if (i == 0) printer_.counters_.repliesSent++;
                printer_.counters_.replyPieces++;
                printer_.changed_.notify_all();
            }
            if (!SendAll(fd_, reply.data() + at, end - at)) return false;
            at = end;
        }
        return true;
    }

    void OnJobEnd(std::string&& raw, bool rawTruncated, bool complete) override {
        std::lock_guard lock(printer_.mutex_);
        // Record bytes up to the end of the job are put into the buffer while the job is still the
        // open one.
        SyncInputLocked();
        if (!job_) return;
        JobLog& log = printer_.jobs_[*job_].log;
        log.raw = std::move(raw);
        log.rawTruncated = rawTruncated;
        log.endOfJob = complete;
        log.aborted = !complete;
        // A page still open at the end of the job never got all of its data: it is
        // dropped, as when the connection breaks.
        printer_.openPages_ -= openPages_;
        openPages_ = 0;
        size_t job = *job_;
        // From here on requests on this connection count as outside a job. The index was copied
        // first because CheckFinished still needs it.
        job_.reset();
        // Finishes the job at once if none of its pages are queued; otherwise Advance does so
        // after the last page is printed.
        printer_.CheckFinished(job);
        printer_.changed_.notify_all();
    }

    // The stream broke off inside a job: what was open is dropped.
    void Abandon(std::string&& raw, bool rawTruncated) {
        std::lock_guard lock(printer_.mutex_);
        // ServeConnection calls this at the end of every connection, so having no open job is the
        // normal case after a complete one. Pages of the broken job that were already queued still
        // print, and the job finishes after them.
        if (!job_) return;
        JobLog& log = printer_.jobs_[*job_].log;
        log.raw = std::move(raw);
        log.rawTruncated = rawTruncated;
        log.aborted = true;
        printer_.openPages_ -= openPages_;
        openPages_ = 0;
        size_t job = *job_;
        job_.reset();
        printer_.CheckFinished(job);
        printer_.changed_.notify_all();
    }

private:
    PhotoPrinter& printer_;
    int fd_;
    const char* via_;
    const JobStreamParser* parser_ = nullptr;
    // How many of the parser's record bytes have already been added to the printer's buffer.
    uint64_t synced_ = 0;
    // Index into the printer's jobs_ of the job being received; empty between jobs, which is what
    // makes a request standalone.
    std::optional<size_t> job_;
    // This connection's share of the printer's openPages_, subtracted from it when the job ends or
    // breaks off.
    uint32_t openPages_ = 0;
};

PhotoPrinter::PhotoPrinter(PrinterConfig config) : config_(std::move(config)) {
    if (config_.serial.size() > kSerialMax) config_.serial.resize(kSerialMax);
    if (config_.firmware.size() > kFirmwareMax) config_.firmware.resize(kFirmwareMax);
    // The log's size is reported as a 16-bit number, so it may not exceed 0xFFFF entries.
    if (config_.log.size() > 0xFFFF) config_.log.resize(0xFFFF);
    lastAdvanceMs_ = plat::ClockNowMs();
    // Built after the serial has been cut to its limit, since the record is made from it.
    networkRecord_ = BuildFactoryNetworkRecord(config_.serial);
    // Other products have a null update_, which is why each use of it is guarded. The hooks
    // capture this object, so the update device has to be stopped before the printer goes away;
    // the destructor does that through Stop.
    if (TakesFirmwareUpdates(config_.productId)) {
        UpdateHooks hooks;
        hooks.firmwareGone = [this] { FirmwareGone(); };
        hooks.firmwareBack = [this](const std::string& version) { FirmwareBack(version); };
        UpdatePorts ports;
        ports.comPort = config_.comPort;
        ports.updatePort = config_.updatePort.empty() ? config_.usbPort : config_.updatePort;
        ports.vendorId = config_.vendorId;
        ports.productId = config_.productId;
        ports.serial = config_.serial;
        update_ =
            std::make_unique<UpdateDevice>(config_.update, std::move(ports), std::move(hooks));
    }
}

PhotoPrinter::~PhotoPrinter() { Stop(); }

// A failing step goes through fail, which calls Stop to close whatever was opened so far. The
// helpers below store each descriptor in its member straight away so that Stop can find it.
bool PhotoPrinter::Start(std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        Stop();
        return false;
    };
    if (started_) return fail("already started");
    started_ = true;
    stopping_ = false;
    // Every serving thread polls the read end, so the pipe has to exist before any of them starts.
    if (pipe2(wakePipe_, O_CLOEXEC) != 0) return fail(ErrnoText("pipe"));

    if (!config_.usbPort.empty()) {
        // The sockets live in the root's devices folder, which is the root owner's
        // alone; so are they.
        std::string folder = plat::RootPath() + "/devices";
        plat::MakeOwnerFolder(folder);
        // The port's sockets are this printer's only while no other printer serves
        // them; an earlier printer's, left when it ended, are taken over.
        usbClaimFd_ = ClaimSocketPath(UsbSocketPath());
        if (usbClaimFd_ < 0) {
            return fail(errno == EWOULDBLOCK ? "USB port " + config_.usbPort +
                                                   " is in use by another emulated printer"
                                             : ErrnoText(("claim " + UsbSocketPath()).c_str()));
        }
        auto listenOn = [&](const std::string& path, int* fd, std::string* bound) {
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // The comparison leaves room for the terminating zero, which the copy below includes.
            if (path.size() >= sizeof(addr.sun_path)) return fail("socket path too long: " + path);
            std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
            *fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (*fd < 0) return fail(ErrnoText("socket"));
            // Relies on the claim taken above: without it this could remove the socket of a
            // printer that is still serving the port.
            unlink(path.c_str());  // a stale socket of an earlier printer on the port
            if (bind(*fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
                return fail(ErrnoText(("bind " + path).c_str()));
            *bound = path;
            // A Unix socket refuses connections until listen is called, so the owner-only mode is
            // in force before the first client can get in.
            if (chmod(path.c_str(), 0600) != 0) return fail(ErrnoText(("chmod " + path).c_str()));
            if (listen(*fd, 16) != 0) return fail(ErrnoText("listen"));
            return true;
        };
        if (!listenOn(UsbSocketPath(), &usbFd_, &usbPath_)) return false;
        if (!listenOn(UsbControlPath(), &controlFd_, &controlPath_)) return false;
    }
    // Port 0 lets the system choose a free port, which is then read back with getsockname so that
    // TcpPort() and LprPort() report the real one. For LPR the caller treats 0 as switched off, so
    // just the plain TCP port can be chosen this way.
    auto listenTcp = [&](uint16_t port, int* fd, uint16_t* bound) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        if (inet_pton(AF_INET, config_.tcpHost.c_str(), &addr.sin_addr) != 1)
            return fail("not an IPv4 address: " + config_.tcpHost);
        *fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (*fd < 0) return fail(ErrnoText("socket"));
        int one = 1;
        // Lets a restarted printer bind the same port while connections of the previous run are
        // still in TIME_WAIT.
        setsockopt(*fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (bind(*fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
            return fail(ErrnoText("bind"));
        if (listen(*fd, 4) != 0) return fail(ErrnoText("listen"));
        socklen_t len = sizeof(addr);
        getsockname(*fd, reinterpret_cast<sockaddr*>(&addr), &len);
        *bound = ntohs(addr.sin_port);
        return true;
    };
    if (config_.tcp && !listenTcp(config_.tcpPort, &tcpFd_, &boundTcpPort_)) return false;
    if (config_.lprPort != 0 && !listenTcp(config_.lprPort, &lprFd_, &boundLprPort_)) return false;
    // The update device is handed the error string itself, so Stop is called directly; going
    // through fail would overwrite that text.
    if (update_ && !update_->Start(error)) {
        Stop();
        return false;
    }
    if (config_.wifi && pipe2(wifiPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(ErrnoText("pipe"));
    {
        std::lock_guard lock(mutex_);
        // Time that passed while the printer was not running must not count as time spent
        // consuming or printing.
        lastAdvanceMs_ = plat::ClockNowMs();
        // At power-on the module joins the network its stored record names.
        wifiStatuses_.clear();
        RejoinLocked();
    }
    // Threads start last, when every descriptor is in place. They read the descriptor members
    // without the lock, which holds because Stop changes those members only after joining them.
    threads_.emplace_back([this] { EngineLoop(); });
    if (usbFd_ >= 0) threads_.emplace_back([this] { ServeListener(usbFd_, "usb"); });
    if (tcpFd_ >= 0) threads_.emplace_back([this] { ServeListener(tcpFd_, "tcp"); });
    if (lprFd_ >= 0) threads_.emplace_back([this] { ServeListener(lprFd_, "lpr"); });
    if (controlFd_ >= 0) threads_.emplace_back([this] { ServeControl(); });
    if (config_.wifi) threads_.emplace_back([this] { WifiLoop(); });
    return true;
}

// Ends the threads in a fixed order: flag and notification for those waiting on changed_, the pipe
// for those in poll, then the join, and only then the closing. It can be called when nothing was
// started or after a partial start. The caller must not hold mutex_, since the threads need it to
// finish.
void PhotoPrinter::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // A reply blocked on a peer that does not read must not hold the stop.
        for (int fd : activeFds_) shutdown(fd, SHUT_RDWR);
        changed_.notify_all();
    }
    if (wakePipe_[1] >= 0) {
        // The serving loops do not read this byte, so the pipe stays readable and the one write
        // wakes every thread polling it.
        char b = 1;
        ssize_t ignored = write(wakePipe_[1], &b, 1);
        (void)ignored;
    }
    for (auto& t : threads_) t.join();
    threads_.clear();
    // Stopped after the join because the control thread calls into the update device.
    if (update_) update_->Stop();
    for (int* fd : {&usbFd_, &tcpFd_, &lprFd_, &controlFd_, &wakePipe_[0], &wakePipe_[1],
                    &wifiPipe_[0], &wifiPipe_[1]}) {
        // Closed after the threads are gone: a descriptor number closed earlier could be reused
        // while a thread still polls it. Setting it to -1 makes a second Stop skip it.
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    // The path is recorded only after a successful bind, so a failed start does not remove a
    // socket that this printer did not create.
    if (!usbPath_.empty()) unlink(usbPath_.c_str());
    usbPath_.clear();
    if (!controlPath_.empty()) unlink(controlPath_.c_str());
    controlPath_.clear();
    // Released after the sockets are unlinked; the other way round, a new printer could bind the
    // path first and lose its socket to this unlink.
    ReleaseSocketClaim(&usbClaimFd_);
    boundTcpPort_ = 0;
    boundLprPort_ = 0;
    started_ = false;
}

std::string PhotoPrinter::UsbSocketPath() const {
    if (config_.usbPort.empty()) return {};
    return plat::RootPath() + "/devices/" + config_.usbPort + ".sock";
}

std::string PhotoPrinter::UsbControlPath() const {
    if (config_.usbPort.empty()) return {};
    return plat::UsbControlSocketPath(config_.usbPort);
}

uint16_t PhotoPrinter::TcpPort() const { return boundTcpPort_; }

uint16_t PhotoPrinter::LprPort() const { return boundLprPort_; }

namespace {
plat::UsbPrinterPlug PlugOf(const PrinterConfig& config, const std::string& serial,
                            const std::string& firmware) {
    plat::UsbPrinterPlug plug;
    plug.vendorId = config.vendorId;
    plug.productId = config.productId;
    plug.serial = serial;
    plug.firmware = firmware;
    plug.port = config.usbPort;
    // The printer is in the machine while it runs: killed, it is gone.
    plug.heldByThisProcess = true;
    // The model the printer names in its identification.
    size_t at = config.deviceId1284.find("MDL:");
    // In "MFG:Maker;MDL:Photo 1;" the key is found at 10 and the semicolon at 21, so 21 - 10 - 4 =
    // 7 characters, "Photo 1", are taken. Without a closing semicolon the rest of the text is the
    // value, and without the key the field keeps its default.
    if (at != std::string::npos) {
        size_t end = config.deviceId1284.find(';', at);
        plug.model =
            config.deviceId1284.substr(at + 4, end == std::string::npos ? end : end - at - 4);
    }
    at = config.deviceId1284.find("MFG:");
    if (at != std::string::npos) {
        size_t end = config.deviceId1284.find(';', at);
        plug.manufacturer =
            config.deviceId1284.substr(at + 4, end == std::string::npos ? end : end - at - 4);
    }
    return plug;
}
}  // namespace

// A printer without a USB port has no place in the device tree. The lock covers just the reading
// of the configuration and the flag; the plugging itself runs without it.
DWORD PhotoPrinter::PlugIntoDeviceTree(plat::PluggedUsbPrinter* out) const {
    if (config_.usbPort.empty()) return ERROR_INVALID_FUNCTION;
    plat::UsbPrinterPlug plug;
    {
        std::lock_guard lock(mutex_);
        plug = PlugOf(config_, config_.serial, config_.firmware);
        inTree_ = true;
    }
    DWORD rc = plat::PlugUsbPrinter(plug, out);
    if (rc == ERROR_SUCCESS && update_) update_->SetInTree(true);
    return rc;
}

DWORD PhotoPrinter::UnplugFromDeviceTree() const {
    if (config_.usbPort.empty()) return ERROR_INVALID_FUNCTION;
    if (update_) update_->SetInTree(false);
    std::lock_guard lock(mutex_);
    inTree_ = false;
    // Reading and clearing the flag together also keeps FirmwareBack from plugging the printer in
    // again after it was deliberately removed.
    bool out = std::exchange(outForUpdate_, false);
    DWORD rc = plat::UnplugDevice(
        plat::UsbPrinterInstanceId(PlugOf(config_, config_.serial, config_.firmware)));
    // Taken out by the boot loader already: it is out, as asked.
    return out ? ERROR_SUCCESS : rc;
}

// Called by the update device when the running firmware goes away. It takes the printer out of the
// tree only if it was in, and remembers having done so for FirmwareBack.
void PhotoPrinter::FirmwareGone() {
    std::lock_guard lock(mutex_);
    if (!inTree_) return;
    plat::UnplugDevice(
        plat::UsbPrinterInstanceId(PlugOf(config_, config_.serial, config_.firmware)));
    outForUpdate_ = true;
}

// Stores the new version before plugging the printer back in, so the new tree entry carries it. A
// printer that FirmwareGone did not take out just gets the version.
void PhotoPrinter::FirmwareBack(const std::string& version) {
    std::lock_guard lock(mutex_);
    Advance(plat::ClockNowMs());
    config_.firmware = version.substr(0, kFirmwareMax);
    changed_.notify_all();
    if (!outForUpdate_) return;
    outForUpdate_ = false;
    plat::PlugUsbPrinter(PlugOf(config_, config_.serial, config_.firmware));
}

// ---- USB control requests -------------------------------------------------------

// Control transfers, any number on a connection and from several hosts at once
// (a status poller keeps its connection while a print job opens its own). A
// request must arrive whole within two seconds of its first byte: a slower peer
// is dropped, so that one stuck client cannot hold the device.
void PhotoPrinter::ServeControl() {
    using Clock = std::chrono::steady_clock;
    // A client beyond this number is accepted and closed at once rather than left waiting in the
    // backlog.
    constexpr size_t kMaxClients = 32;
    constexpr auto kRequestTime = std::chrono::seconds(2);
    struct Client {
        int fd;
        std::vector<uint8_t> in;  // the request received so far
        Clock::time_point deadline;
    };
    std::vector<Client> clients;
    // How many bytes the request needs in all, once its setup is in.
    auto needed = [](const std::vector<uint8_t>& in) {
        // The size is known in two stages. Until the setup is complete just the setup is wanted;
        // after that, a host-to-device request with length 64 needs kUsbSetupSize + 64 bytes. For
        // device-to-host the length is the most the host will accept, not data to wait for.
        if (in.size() < plat::kUsbSetupSize) return plat::kUsbSetupSize;
        ControlSetup setup = ParseSetup(in.data());
        return plat::kUsbSetupSize + (setup.DeviceToHost() ? 0 : size_t{setup.length});
    };
    std::vector<pollfd> fds;
    for (;;) {
        // Rebuilt on every round so that client k sits at index k + 2, after the listener and the
        // wake pipe.
        fds.assign({{controlFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}});
        int timeout = -1;
        auto now = Clock::now();
        for (const Client& c : clients) {
            fds.push_back({c.fd, POLLIN, 0});
            // A client with no request under way has no deadline and may stay connected idle for
            // as long as it likes.
            if (c.in.empty()) continue;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now);
            // The cast rounds down, so 0.4 ms would become 0 and the loop would spin until the
            // deadline. The extra millisecond makes poll wake just after it instead.
            int ms = static_cast<int>(std::max<int64_t>(left.count(), 0)) + 1;
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) break;
        now = Clock::now();
        // Clients are marked here and removed after the loop, since removing one now would break
        // the match between clients[k] and fds[k + 2].
        std::vector<bool> drop(clients.size(), false);
        for (size_t k = 0; k < clients.size(); ++k) {
            Client& c = clients[k];
            if (fds[k + 2].revents == 0) {
                drop[k] = !c.in.empty() && now >= c.deadline;
                continue;
            }
            size_t have = c.in.size();
            size_t want = needed(c.in);
            // Reads just the bytes this request still lacks, leaving a following request in the
            // socket. Complete requests are cleared below, so at least one byte is always wanted
            // and a return of 0 can only mean that the peer has closed.
            c.in.resize(want);
            ssize_t got = recv(c.fd, c.in.data() + have, want - have, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                got = 0;
            else if (got <= 0) {
                drop[k] = true;
                continue;
            }
            c.in.resize(have + static_cast<size_t>(got));
            // The deadline is set by the first bytes and not moved by later ones, so sending a
            // byte now and then does not stretch it.
            if (have == 0 && got > 0) c.deadline = now + kRequestTime;
            // Asked again because these bytes may have completed the setup and revealed a payload,
            // which a later round then reads.
            if (c.in.size() < needed(c.in)) continue;
            ControlSetup setup = ParseSetup(c.in.data());
            std::vector<uint8_t> data(c.in.begin() + plat::kUsbSetupSize, c.in.end());
            c.in.clear();
            std::vector<uint8_t> answer;
            UpdateSteps after;
            bool taken = AnswerControl(setup, data, &answer, &after);
            // The device sends no more than the host asked for.
            if (answer.size() > setup.length) answer.resize(setup.length);
            {
                std::lock_guard lock(mutex_);
                if (shortenedAnswers_ && setup.Vendor() &&
                    shortenedAnswers_->first == setup.request)
                    answer.resize(std::min(answer.size(), shortenedAnswers_->second));
            }
            // The reply starts with a result byte and the answer's length, low byte first: 300
            // bytes give 0x2C, 0x01. A stall has length 0 and no data.
            std::vector<uint8_t> reply = {taken ? plat::kUsbAnswerOk : plat::kUsbAnswerStall,
                                          static_cast<uint8_t>(taken ? answer.size() : 0),
                                          static_cast<uint8_t>(taken ? answer.size() >> 8 : 0)};
            if (taken) reply.insert(reply.end(), answer.begin(), answer.end());
            drop[k] = !SendAll(c.fd, reinterpret_cast<const char*>(reply.data()), reply.size());
            // Update steps run after the answer has gone out, so the host gets its reply to the
            // request that triggered them.
            if (update_ && !after.empty()) update_->Run(after, {});
        }
        // Goes from the back so that an erase does not shift the entries still to be looked at.
        for (size_t k = clients.size(); k-- > 0;) {
            if (!drop[k]) continue;
            close(clients[k].fd);
            clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(k));
        }
        // New clients are taken in last, after the indexes of this round are no longer needed and
        // dropped clients have freed their places.
        if (fds[0].revents & POLLIN) {
            int fd = accept4(controlFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && clients.size() >= kMaxClients) {
                close(fd);
            } else if (fd >= 0) {
                clients.push_back({fd, {}, {}});
            }
        }
    }
    for (const Client& c : clients) close(c.fd);
}

// Handles one complete request under the lock. False means a stall; true with an empty answer is a
// plain acknowledgement. Work that has to wait until the answer is sent is left in after for
// ServeControl.
bool PhotoPrinter::AnswerControl(const ControlSetup& setup, const std::vector<uint8_t>& data,
                                 std::vector<uint8_t>* answer, UpdateSteps* after) {
    std::lock_guard lock(mutex_);
    counters_.controlRequests++;
    changed_.notify_all();
    auto stall = [&] {
        counters_.controlStalls++;
        return false;
    };
    if (setup.Class()) {
        switch (setup.request) {
            case plat::kUsbGetDeviceId: {
                // The device ID starts with its length, high byte first, and that length includes
                // its own two bytes: 100 characters are announced as 102, sent as 0x00 0x66. The
                // limit keeps the total within 16 bits.
                size_t total = std::min<size_t>(config_.deviceId1284.size() + 2, 0xFFFF);
                answer->push_back(static_cast<uint8_t>(total >> 8));
                answer->push_back(static_cast<uint8_t>(total));
                answer->insert(answer->end(), config_.deviceId1284.begin(),
                               config_.deviceId1284.begin() + static_cast<ptrdiff_t>(total - 2));
                return true;
            }
            case plat::kUsbGetPortStatus:
                // Selected and no error, or paper empty with the error line low.
                answer->push_back(status_ == kStatusPaperOut ? 0x30 : 0x18);
                return true;
            case plat::kUsbSoftReset:
                return true;
            default:
                return stall();
        }
    }
    if (!setup.Vendor()) return stall();
    // A scripted stall is decided before the request is looked at further, so the request has no
    // effect beyond the counters.
    if (stalledRequest_ && *stalledRequest_ == setup.request) return stall();
    auto put = [answer](const auto& bytes) { answer->assign(bytes.begin(), bytes.end()); };
    // Each case checks the direction first, so a request sent the wrong way stalls before it
    // changes anything.
    bool get = setup.DeviceToHost();
    switch (setup.request) {
        case kRequestStatus:
            if (!get) return stall();
            Advance(plat::ClockNowMs());
            put(BuildStatusRecord(CurrentFieldsLocked()));
            return true;
        case kRequestInformation: {
            if (!get) return stall();
            put(BuildInformationRecord(CurrentInformationLocked()));
            return true;
        }
        case kRequestIdentify: {
            std::optional<Bytes> identification;
            // Identify is called only for a read on a printer that has an update device; an empty
            // result stalls too.
            if (!get || !update_ || !(identification = update_->Identify())) return stall();
            *answer = std::move(*identification);
            return true;
        }
        case kRequestGetReady:
            if (get || !update_ || !update_->GetReady(after)) return stall();
            return true;
        case kRequestGetNetwork:
            if (!get) return stall();
            counters_.networkReads++;
            put(networkRecord_);
            return true;
        case kRequestSetNetwork:
            // Only a whole record replaces the one kept.
            if (get || data.size() != kNetworkRecordSize) return stall();
            counters_.networkWrites++;
            std::copy(data.begin(), data.end(), networkRecord_.begin());
            RejoinLocked();
            return true;
        case kRequestResetNetwork:
            if (get) return stall();
            counters_.networkResets++;
            // Uses the serial in force now, so a serial changed with SetSerial enters the network
            // record at this point.
            networkRecord_ = BuildFactoryNetworkRecord(config_.serial);
            RejoinLocked();
            return true;
        case kRequestLogCount:
            if (!get) return stall();
            // The cast loses nothing because the constructor and SetLog both keep the log within
            // 0xFFFF entries.
            put(BuildLogCount(static_cast<uint16_t>(config_.log.size())));
            return true;
        case kRequestLogEntry:
            // Entries are numbered from 0, so a log of 10 answers 0 to 9 and stalls at 10.
            if (!get || setup.value >= config_.log.size() ||
                (failingLogEntry_ && *failingLogEntry_ == setup.value))
                return stall();
            put(BuildLogEntry(config_.log[setup.value]));
            return true;
        case kRequestCancel:
        case kRequestResume: {
            if (get) return stall();
            bool cancel = setup.request == kRequestCancel;
            (cancel ? counters_.vendorCancels : counters_.vendorResumes)++;
            // The request reaches the job the printer is still busy with, if any.
            for (size_t i = jobs_.size(); i-- > 0;) {
                JobLog& log = jobs_[i].log;
                if (log.finished) continue;
                if (!cancel) {
                    log.resumeRequests++;
                } else {
                    log.cancelRequests++;
                    if (!log.cancelled) {
                        log.cancelled = true;
                        DropQueuedPagesLocked(i);
                    }
                }
                break;
            }
            return true;
        }
        default:
            return stall();
    }
}

void PhotoPrinter::ServeListener(int listenFd, const char* via) {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        if (!(fds[0].revents & POLLIN)) continue;
        // One connection at a time: the next one waits in the backlog.
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Hands the descriptor over: ServeConnection closes it on every path.
        if (fd >= 0) ServeConnection(fd, via);
    }
}

void PhotoPrinter::ServeConnection(int fd, const char* via) {
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock that Stop uses to set the flag. Either this sees the flag,
        // or the descriptor is already in activeFds_ when Stop shuts those down; a connection
        // cannot slip between the two.
        if (stopping_) {
            close(fd);
            return;
        }
        activeFds_.insert(fd);
        counters_.connectionsAccepted++;
        changed_.notify_all();
    }
    Connection connection(*this, fd, via);
    JobStreamParser parser(connection, config_.rawCap);
    connection.SetParser(&parser);
    uint8_t buffer[kReadChunk];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size_t take = static_cast<size_t>(n);
        bool closeAfter = false;
        {
            std::lock_guard lock(mutex_);
            // Zero means no limit is set. The count runs on across reads and connections: with
            // 5000 set, a read of 4096 leaves 904, and the next read is cut to 904 bytes before
            // the connection closes.
            if (closeAfterBytes_ > 0) {
                if (take >= closeAfterBytes_) {
                    take = static_cast<size_t>(closeAfterBytes_);
                    closeAfterBytes_ = 0;
                    closeAfter = true;
                } else {
                    closeAfterBytes_ -= take;
                }
            }
            counters_.bytesReceived += take;
            changed_.notify_all();
        }
        // Called without the lock because the listener's callbacks take mutex_ themselves.
        parser.Feed(buffer, take);
        bool stop = parser.Halted();
        {
            std::lock_guard lock(mutex_);
            // Picks up record bytes that were not followed by a page end, a request or a job end,
            // so the buffer level is current after each read.
            connection.SyncInputLocked();
        }
        if (stop || closeAfter) break;
    }
    bool truncated = false;
    std::string raw = parser.AbandonJob(&truncated);
    connection.Abandon(std::move(raw), truncated);
    std::lock_guard lock(mutex_);
    // Removed from the set before the close and under the lock, so Stop cannot shut down a number
    // that has since been given to another descriptor.
    activeFds_.erase(fd);
    close(fd);
    counters_.connectionsClosed++;
    changed_.notify_all();
}

// Adds bytes without ever refusing them; what exceeds the buffer size is counted as overrun. The
// first Advance settles the time before these bytes arrived, so that idle time does not consume
// them; the second lets an unlimited consume rate swallow them at once.
void PhotoPrinter::AddInputLocked(uint64_t bytes) {
    Advance(plat::ClockNowMs());
    uint64_t size = config_.bufferSize;
    uint64_t before = received_ - consumed_;
    received_ += bytes;
    Advance(plat::ClockNowMs());
    uint64_t after = received_ - consumed_;
    // Just the growth of the excess counts. With a size of 1000, going from 900 to 1200 adds 200,
    // and going on from 1200 to 1300 adds 100 rather than 300.
    uint64_t overBefore = before > size ? before - size : 0;
    uint64_t overAfter = after > size ? after - size : 0;
    if (overAfter > overBefore) counters_.overrunBytes += overAfter - overBefore;
    changed_.notify_all();
}

void PhotoPrinter::EngineLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        Advance(plat::ClockNowMs());
        // Without buffered bytes or queued pages nothing changes with time, so the loop sleeps
        // until a notification; adding input or changing a setting sends one.
        bool work = !pages_.empty() || received_ > consumed_;
        if (work) {
            // The tick is measured on the layer clock, which may run faster than real time; the
            // floor of one real millisecond keeps the loop from spinning.
            auto real = std::max<std::chrono::nanoseconds>(plat::ClockToReal(kEngineTickMs),
                                                           std::chrono::milliseconds(1));
            changed_.wait_for(lock, real);
        } else {
            changed_.wait(lock);
        }
    }
}

// Brings consumption and printing up to nowMs. The caller holds the lock. Calls may come at any
// interval, and a second one at the same instant adds no elapsed time.
void PhotoPrinter::Advance(uint64_t nowMs) {
    uint64_t elapsed = nowMs > lastAdvanceMs_ ? nowMs - lastAdvanceMs_ : 0;
    // Updated even when the printer is halted, so the buffer does not catch up on the halted time
    // once the error clears.
    lastAdvanceMs_ = nowMs;
    // An error halts the printer: nothing is taken from the buffer and no page moves.
    if (status_ != kStatusOk) return;
    // A rate of 0 means unlimited: the buffer empties at once.
    if (config_.consumeRate == 0) {
        consumed_ = received_;
    } else if (received_ > consumed_) {
        // The credit is in thousandths of a byte, so short ticks lose no fraction. At 1500 bytes
        // per second, the first millisecond gives 1 byte and leaves 500; the second makes 2000,
        // which is 2 bytes.
        credit_ += elapsed * config_.consumeRate;
        uint64_t whole = credit_ / 1000;
        credit_ %= 1000;
        consumed_ = std::min(received_, consumed_ + whole);
        // An empty buffer keeps no leftover credit, so the next bytes do not start with a head
        // start.
        if (consumed_ == received_) credit_ = 0;
        if (whole > 0) changed_.notify_all();
    }
    bool changed = false;
    while (!pages_.empty()) {
        QueuedPage& page = pages_.front();
        if (!page.printing) {
            // A page starts once everything received up to its end has been consumed; pages behind
            // it wait, since they print in order.
            if (consumed_ < page.endOffset) break;
            page.printing = true;
            page.startMs = nowMs;
        }
        if (nowMs - page.startMs < config_.pageTimeMs) break;
        // Copied before the pop, which destroys the entry that page refers to.
        size_t job = page.job;
        pages_.pop_front();
        if (!pages_.empty()) {
            // The next page starts its own time now, even if this call came late, so one call
            // prints at most one page unless the page time is 0; then every page whose data is in
            // goes through.
            pages_.front().printing = consumed_ >= pages_.front().endOffset;
            pages_.front().startMs = nowMs;
        }
        jobs_[job].log.pagesPrinted++;
        // Lowered before CheckFinished, which looks at this count.
        jobs_[job].queued--;
        CheckFinished(job);
        changed = true;
    }
    if (changed) changed_.notify_all();
}

void PhotoPrinter::QueuePageLocked(size_t job) {
    jobs_[job].log.pagesEnded++;
    // Pages of a cancelled job count as ended but are not queued, so they never count as printed.
    if (jobs_[job].log.cancelled) return;
    if (pages_.size() >= kMaxQueuedPages) {
        jobs_[job].log.pagesPrinted++;
        return;
    }
    // The present total marks the end of the page's data. With 12000 received and 8000 consumed,
    // the page waits for 4000 more bytes to be consumed.
    pages_.push_back(QueuedPage{job, received_});
    jobs_[job].queued++;
    Advance(plat::ClockNowMs());
}

void PhotoPrinter::DropQueuedPagesLocked(size_t job) {
    std::erase_if(pages_, [job](const QueuedPage& p) { return p.job == job; });
    // Must be zero before CheckFinished below, so that a cancelled job whose stream is already
    // over finishes right here.
    jobs_[job].queued = 0;
    consumed_ = received_;  // what was buffered for the job is thrown away
    credit_ = 0;
    CheckFinished(job);
}

// A job is finished when its stream is over, completely or not, and none of its pages are queued.
// Either may happen last, so this is called after both kinds of change. The early return keeps the
// first finishing time.
void PhotoPrinter::CheckFinished(size_t job) {
    JobState& state = jobs_[job];
    if (state.log.finished) return;
    if ((state.log.endOfJob || state.log.aborted) && state.queued == 0) {
        state.log.finished = true;
        state.log.finishedAt = std::chrono::steady_clock::now();
        changed_.notify_all();
    }
}

// Describes the state as of the last Advance, so callers that want the present moment call that
// first, under the same lock.
StatusFields PhotoPrinter::CurrentFieldsLocked() {
    StatusFields f;
    f.vendorId = config_.vendorId;
    f.productId = config_.productId;
    f.serial = config_.serial;
    f.firmware = config_.firmware;
    f.wifiStatus = wifiStatus_;
    f.status = status_;
    // A page still being received counts as printing, even before it is queued.
    bool printing = openPages_ > 0 || !pages_.empty();
    // An override replaces just the state; the pass and its progress below still follow the real
    // queue.
    if (stateOverride_) {
        f.state = *stateOverride_;
    } else if (printing) {
        f.state = kStatePrinting;
    } else {
        f.state = busy_ ? kStateBusy : kStateReady;
    }
    if (!pages_.empty() && pages_.front().printing) {
        uint64_t total = std::max<uint64_t>(config_.pageTimeMs, 1);
        uint64_t elapsed = std::min(total, lastAdvanceMs_ - pages_.front().startMs);
        // The page time is split into five equal passes. With 1000 ms in all and 450 elapsed, the
        // step is 2 (cyan), which began at 400 and lasts 200, so its progress is 25 percent. The
        // limit of 4 keeps the index in range when the whole time has elapsed.
        uint64_t step = std::min<uint64_t>(4, elapsed * 5 / total);
        f.printingState = kPassOrder[step];
        // For page times under 5 ms the division gives 0, so the length is raised to 1 to keep it
        // usable as a divisor.
        uint64_t stepStart = total * step / 5, stepLength = std::max<uint64_t>(total / 5, 1);
        f.passProgress = static_cast<uint8_t>(
            std::min<uint64_t>(100, (elapsed - std::min(elapsed, stepStart)) * 100 / stepLength));
    } else if (printing) {
        f.printingState = kPassFeedIn;
    }
    uint64_t pending = received_ - consumed_;
    // Reports the free space: 1000 bytes of buffer with 300 pending give 700. A full or overrun
    // buffer reports 0 instead of wrapping below zero.
    f.flowControl =
        pending >= config_.bufferSize ? 0 : static_cast<uint32_t>(config_.bufferSize - pending);
    return f;
}

// ---- scripting ----------------------------------------------------------------

#define EMU_SET(member, value)        \
    do {                              \
        std::lock_guard lock(mutex_); \
        Advance(plat::ClockNowMs());  \
        member = value;               \
        changed_.notify_all();        \
    } while (0)

// EMU_SET calls Advance before it assigns, so the time already elapsed is settled under the old
// value and just the time after it under the new one. The lock is released again before the update
// device is told.
void PhotoPrinter::SetBusy(bool busy) {
    EMU_SET(busy_, busy);
    if (update_) update_->SetBusy(busy);
}
// Any value other than kStatusOk makes Advance stop consuming and printing until the status is set
// back.
void PhotoPrinter::SetStatus(uint32_t status) { EMU_SET(status_, status); }
void PhotoPrinter::SetStateOverride(std::optional<uint8_t> state) {
    EMU_SET(stateOverride_, state);
}
void PhotoPrinter::SetWifiStatus(uint8_t wifiStatus) { EMU_SET(wifiStatus_, wifiStatus); }
// Written out rather than using EMU_SET so that the rejoin happens under the same lock as the
// change of record.
void PhotoPrinter::SetNetworkRecord(const NetworkRecordBytes& record) {
    std::lock_guard lock(mutex_);
    networkRecord_ = record;
    changed_.notify_all();
    RejoinLocked();
}
void PhotoPrinter::SetConsumeRate(uint32_t rate) { EMU_SET(config_.consumeRate, rate); }
void PhotoPrinter::SetBufferSize(uint32_t bytes) { EMU_SET(config_.bufferSize, bytes); }
void PhotoPrinter::SetPageTime(uint32_t ms) { EMU_SET(config_.pageTimeMs, ms); }
// In this class silence holds back replies to requests in the job stream; AnswerControl does not
// look at it.
void PhotoPrinter::SetSilent(bool silent) {
    EMU_SET(silent_, silent);
    if (update_) update_->SetSilent(silent);
}
// Zero switches the limit off.
void PhotoPrinter::CloseAfterBytes(uint64_t bytes) { EMU_SET(closeAfterBytes_, bytes); }
void PhotoPrinter::CloseAtNextRequest(bool enable) { EMU_SET(closeAtNextRequest_, enable); }
void PhotoPrinter::SetGarble(ReplyGarble garble) { EMU_SET(garble_, garble); }

bool PhotoPrinter::SetManufacturer(const std::string& text) {
    if (text.size() > 200) return false;
    std::lock_guard lock(mutex_);
    config_.manufacturer = text;
    return true;
}

bool PhotoPrinter::SetModel(const std::string& text) {
    if (text.size() > 200) return false;
    std::lock_guard lock(mutex_);
    config_.model = text;
    return true;
}

bool PhotoPrinter::SetLanguages(std::vector<std::string> languages) {
    if (languages.size() > 64) return false;
    // Every entry is checked before anything is stored, so a refused list leaves the old one
    // whole.
    for (const std::string& language : languages) {
        if (language.size() > 300) return false;
    }
    std::lock_guard lock(mutex_);
    config_.languages = std::move(languages);
    return true;
}

void PhotoPrinter::SetAnnouncedLanguageCount(std::optional<uint32_t> count) {
    EMU_SET(announcedLanguages_, count);
}
// These values show up just in replies to a cancel or resume sent outside a job.
void PhotoPrinter::SetLanAnswers(uint32_t cancelAnswer, uint32_t resumeAnswer) {
    std::lock_guard lock(mutex_);
    cancelAnswer_ = cancelAnswer;
    resumeAnswer_ = resumeAnswer;
}

InformationFields PhotoPrinter::CurrentInformationLocked() const {
    InformationFields f;
    f.vendorId = config_.vendorId;
    f.productId = config_.productId;
    f.serial = config_.serial;
    f.firmware = config_.firmware;
    f.bootVersion = config_.bootVersion;
    f.firmwareCheck = config_.firmwareCheck;
    f.bootCheck = config_.bootCheck;
    // Adds the pages printed by all jobs so far to the configured base: a base of 100 with jobs of
    // 2 and 3 printed pages gives 105.
    uint32_t printed = 0;
    for (const auto& j : jobs_) printed += j.log.pagesPrinted;
    f.photoCounter1 = config_.photoCounterBase + printed;
    f.photoCounter2 = config_.photoCounter2;
    f.headResistor = config_.headResistor;
    f.internalCounter1 = config_.internalCounter1;
    f.internalCounter2 = config_.internalCounter2;
    f.internalCounter3 = config_.internalCounter3;
    f.internalCounter4 = config_.internalCounter4;
    return f;
}

void PhotoPrinter::SetReplyDelay(uint32_t ms) { EMU_SET(replyDelayMs_, ms); }

void PhotoPrinter::SetReplySplit(unsigned pieces, uint32_t pauseMs) {
    std::lock_guard lock(mutex_);
    // Zero is raised to one piece here; the upper bound depends on each reply's length and is
    // applied in OnRequest.
    splitPieces_ = std::max(1u, pieces);
    splitPauseMs_ = pauseMs;
}

// Refuses a serial that is too long, where the constructor cuts it. The stored network record is
// not rebuilt.
bool PhotoPrinter::SetSerial(const std::string& serial) {
    if (serial.size() > kSerialMax) return false;
    EMU_SET(config_.serial, serial);
    return true;
}

bool PhotoPrinter::SetFirmware(const std::string& firmware) {
    if (firmware.size() > kFirmwareMax) return false;
    EMU_SET(config_.firmware, firmware);
    return true;
}

void PhotoPrinter::SetLog(std::vector<LogEntry> log) {
    if (log.size() > 0xFFFF) log.resize(0xFFFF);
    EMU_SET(config_.log, std::move(log));
}
void PhotoPrinter::FailLogEntry(std::optional<uint16_t> index) { EMU_SET(failingLogEntry_, index); }
// Affects vendor requests; class requests are answered before this is looked at.
void PhotoPrinter::StallRequest(std::optional<uint8_t> code) { EMU_SET(stalledRequest_, code); }
void PhotoPrinter::ShortenAnswers(std::optional<uint8_t> code, size_t length) {
    std::optional<std::pair<uint8_t, size_t>> shortened;
    // Without a code the length is ignored and shortening is switched off. A length of 0 still
    // gives a successful answer, but with no data.
    if (code) shortened.emplace(*code, length);
    EMU_SET(shortenedAnswers_, shortened);
}

#undef EMU_SET

// ---- observation --------------------------------------------------------------

StatusRecordBytes PhotoPrinter::CurrentRecord() {
    std::lock_guard lock(mutex_);
    Advance(plat::ClockNowMs());
    return BuildStatusRecord(CurrentFieldsLocked());
}

NetworkRecordBytes PhotoPrinter::NetworkRecord() const {
    std::lock_guard lock(mutex_);
    return networkRecord_;
}

std::vector<JobLog> PhotoPrinter::Jobs() const {
    std::lock_guard lock(mutex_);
    std::vector<JobLog> out;
    // The logs are copied, raw bytes included, so the caller can read them without the lock and
    // does not see later changes.
    for (const auto& j : jobs_) out.push_back(j.log);
    return out;
}

std::optional<JobLog> PhotoPrinter::Job(uint32_t number) const {
    std::lock_guard lock(mutex_);
    // Numbers start at 1, so 0 is refused before it could wrap to a huge index.
    if (number == 0 || number > jobs_.size()) return std::nullopt;
    return jobs_[number - 1].log;
}

uint32_t PhotoPrinter::JobCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(jobs_.size());
}

PrinterCounters PhotoPrinter::Counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

std::vector<LogEntry> PhotoPrinter::Log() const {
    std::lock_guard lock(mutex_);
    return config_.log;
}

// The condition runs with mutex_ held, so it must not call methods that lock it, such as Jobs() or
// Counters(). It is tested again on each notification, which is why changes to the state have to
// notify changed_. The timeout is real time, not the layer clock's.
bool PhotoPrinter::WaitFor(std::chrono::milliseconds timeout, const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, done);
}

bool PhotoPrinter::WaitForJobFinished(uint32_t number, std::chrono::milliseconds timeout) {
    return WaitFor(timeout, [&] {
        // The range check lets a caller wait for a job that has not begun yet.
        return number >= 1 && number <= jobs_.size() && jobs_[number - 1].log.finished;
    });
}

// Returns when the stream of the job is over, which may be well before its pages are printed;
// WaitForJobFinished covers those as well.
bool PhotoPrinter::WaitForJobReceived(uint32_t number, std::chrono::milliseconds timeout) {
    return WaitFor(timeout, [&] {
        return number >= 1 && number <= jobs_.size() &&
               (jobs_[number - 1].log.endOfJob || jobs_[number - 1].log.aborted);
    });
}

bool PhotoPrinter::WaitForRequests(uint32_t count, std::chrono::milliseconds timeout) {
    // The count is a total over the printer's life, not since this call, so a caller waiting for
    // new requests has to add the number already seen.
    return WaitFor(timeout, [&] { return counters_.requests >= count; });
}

bool PhotoPrinter::WaitForBufferEmpty(std::chrono::milliseconds timeout) {
    // An empty buffer does not mean that printing is over: pages may still be in the queue.
    return WaitFor(timeout, [&] { return received_ == consumed_; });
}

bool PhotoPrinter::WaitForConnectionsClosed(uint32_t count, std::chrono::milliseconds timeout) {
    // A connection is counted as closed after its open job was given up, so that job's log already
    // holds its raw bytes and outcome.
    return WaitFor(timeout, [&] { return counters_.connectionsClosed >= count; });
}

}  // namespace emu
