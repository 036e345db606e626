/*
 * Serves scripted XML pages through a single httplib handler, which the constructor installs for
 * GET, PUT and POST. Start binds, records a port other than 80 and waits until the server's thread
 * listens; Stop releases delayed and endless answers before it joins that thread. Pages, scripts,
 * received bodies and the stop flag are shared with the handlers under one mutex, so a test can
 * change them while the device serves.
 */
#include "LanDevice.h"

#include <httplib.h>

#include "LanPortRecord.h"

#include <chrono>
#include <utility>

namespace emu {
namespace {

const char kXml[] = "text/xml";

std::string StatusXml(int status) {
    return "<?xml version=\"1.0\"?>\r\n<Error><Code>" + std::to_string(status) +
           "</Code></Error>\r\n";
}

// How long Start waits for the server's thread to listen.
constexpr std::chrono::seconds kListenWait{20};

}  // namespace

LanDevice::LanDevice(LanDeviceConfig config)
    : config_(std::move(config)), server_(std::make_unique<httplib::Server>()) {
    Install();
}

LanDevice::~LanDevice() { Stop(); }

bool LanDevice::Start(std::string* error) {
    // Port 80 needs privileges a normal user lacks: the device then takes a free
    // port and records it.
    if (config_.port != 0 && server_->bind_to_port(config_.address.c_str(), config_.port)) {
        port_ = config_.port;
    } else if (config_.port == 0 || config_.port == 80) {
        // Reached for port 0 or when 80 could not be bound; a failed bind on 8080, say, is an
        // error instead.
        port_ = server_->bind_to_any_port(config_.address);
        if (port_ <= 0) {
            *error = "cannot bind " + config_.address;
            return false;
        }
    } else {
        *error = "cannot bind " + config_.address + ":" + std::to_string(config_.port);
        return false;
    }
    if (port_ != 80 && !plat::WriteLanPortRecord(config_.address, port_)) {
        *error = "cannot record port " + std::to_string(port_) + " of " + config_.address;
        server_->stop();
        return false;
    }
    recorded_ = port_ != 80;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The server can only be stopped once it listens: a Stop that came before
    // would leave its thread waiting for a connection for ever.
    const auto deadline = std::chrono::steady_clock::now() + kListenWait;
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (!server_->is_running()) {
        *error = "the device does not listen on " + config_.address;
        return false;
    }
    return true;
}

void LanDevice::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a handler about to wait cannot miss it. The notification
        // then cuts delays short, and endless bodies see the flag before their next piece;
        // otherwise the join below could be held up by them.
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    if (recorded_) plat::RemoveLanPortRecord(config_.address);
    recorded_ = false;
}

void LanDevice::SetPage(const std::string& path, const std::string& xml) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = xml;
}

void LanDevice::SetStatus(const std::string& path, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Changes this field alone, so a path can be slow and give an error as well; status 0 goes
    // back to the page.
    scripts_[path].status = status;
}

void LanDevice::SetSlow(const std::string& path, int delayMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[path].delayMs = delayMs;
}

void LanDevice::SetEndless(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[path].endless = true;
}

std::vector<LanDeviceRequest> LanDevice::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void LanDevice::Install() {
    auto answer = [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (req.method == "PUT" || req.method == "POST") {
            received_.push_back({req.method, req.path, req.body});
            // Stored before the script is looked at, so the new page stays even when the PUT is
            // answered with a scripted error.
            if (req.method == "PUT") pages_[req.path] = req.body;
        }
        // A copy, since the wait below lets go of the mutex and a setter may change the entry
        // meanwhile. The page itself is looked up after the wait, so one replaced during the delay
        // is served in its new form.
        Script script;
        if (auto it = scripts_.find(req.path); it != scripts_.end()) script = it->second;
        if (script.delayMs > 0) {
            stopping_.wait_for(lock, std::chrono::milliseconds(script.delayMs),
                               [this] { return stopped_; });
        }
        // A status outranks an endless body: with a delay of 500, status 503 and endless all set,
        // the path answers 503 after half a second.
        if (script.status != 0) {
            res.status = script.status;
            if (script.status == 302) res.set_header("Location", "/");
            res.set_content(StatusXml(script.status), kXml);
            return;
        }
        if (script.endless) {
            // The provider runs after this handler has returned and released its lock, so it takes
            // the mutex itself. It lets go before the write, which a slow peer can hold up;
            // returning false ends the body.
            res.set_content_provider(kXml, [this](size_t, httplib::DataSink& sink) {
                static const std::string kPiece(16 * 1024, 'x');
                {
                    std::lock_guard<std::mutex> stop(mutex_);
                    if (stopped_) return false;
                }
                return sink.write(kPiece.data(), kPiece.size());
            });
            return;
        }
        if (req.method != "GET") {
            res.set_content("<?xml version=\"1.0\"?>\r\n<Result>OK</Result>\r\n", kXml);
            return;
        }
        auto page = pages_.find(req.path);
        if (page == pages_.end()) {
            res.status = 404;
            res.set_content(StatusXml(404), kXml);
            return;
        }
        res.set_content(page->second, kXml);
    };
    server_->Get(".*", answer);
    server_->Put(".*", answer);
    server_->Post(".*", answer);
}

}  // namespace emu
