// The server: one thread takes connections, one thread per connection runs its
// dialogue, stores its mails and calls back. The servers' shared state lives as
// long as the last of its threads, so a stop need not wait for a callback; the
// library joins every thread it started before it is unloaded.
#include "postmoor/SmtpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "machine/Paths.h"
#include "win32/wsaerrors.h"

namespace fs = std::filesystem;

namespace {

using namespace postmoor;

// State shared by the acceptor, the connection threads and the exported functions, each holding it
// through a shared_ptr. lock guards stopping, connections and working; folder, callback, context
// and wake are set before the acceptor starts and stay as they are, so the threads read them
// without it.
struct Server {
    std::string folder;  // host path
    SMTP_RECEIVE_CALLBACK callback = nullptr;
    void* context = nullptr;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::thread acceptor;

    std::mutex lock;
    std::condition_variable idle;
    bool stopping = false;
    // Sockets a stop shuts down, and the count held against kMaxConnections; a connection inside a
    // callback stays in the set.
    std::set<int> connections;
    size_t working = 0;  // connection threads running, less those inside a callback

    // Also cleans up after a failed start, when some descriptors may still be -1.
    ~Server() {
        if (listener >= 0) close(listener);
        if (wake[0] >= 0) close(wake[0]);
        if (wake[1] >= 0) close(wake[1]);
    }
};

std::mutex g_serversLock;
std::map<DWORD, std::shared_ptr<Server>> g_servers;
DWORD g_nextHandle = 1;
// Shared by all servers of the process, so that two of them storing into one folder in the same
// millisecond still get different names.
std::atomic<unsigned> g_mailCounter{0};

// Turns the errno of a failed socket call into the Winsock code that callers expect from
// GetLastError; errors without a case here become WSAEINVAL.
DWORD WinsockError(int error) {
    switch (error) {
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EACCES:
            return WSAEACCES;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        default:
            return WSAEINVAL;
    }
}

// The prefix must be in upper case, as the text alone is converted: "mail from:<a>" matches "MAIL
// FROM:", while "DAT" ends too early to match "DATA".
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// Whether the folder holds as many mails, or as many bytes of mail, as it may.
bool FolderFull(const std::string& folder, unsigned long long adding) {
    size_t mails = 0;
    // Starts with the mail about to be stored: with 250 MiB in the folder, one of 6 MiB still fits
    // and one of 7 MiB does not.
    unsigned long long bytes = adding;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Leaves out the ".part" files that Store is still writing.
        if (it->path().extension() != ".eml") continue;
        ++mails;
        std::error_code sizeError;
        uintmax_t size = it->file_size(sizeError);
        // The folder's user may take a mail between the listing and this query; it then adds no
        // bytes.
        if (!sizeError) bytes += size;
    }
    return mails >= kMaxStoredMails || bytes > kMaxStoredBytes;
}

// One client's dialogue, run on that connection's thread. It reads and writes the socket but does
// not own it: Serve closes it after Run returns, under the server's lock.
class Session {
public:
    Session(std::shared_ptr<Server> server, int fd, const sockaddr_in& peer)
        : m_server(std::move(server)), m_fd(fd), m_peer(peer) {}

    void Run() {
        Say("220 Postmoor mail service ready");
        for (;;) {
            std::string line;
            Read read = ReadLine(&line);
            if (read == Read::TooLong) {
                // The dialogue cannot go on here: the unread rest of the line would be taken for
                // commands.
                Say("500 5.5.2 Line too long");
                return;
            }
            if (read != Read::Line) return;
            if (!Command(line)) return;
        }
    }

private:
    enum class Read { Line, TooLong, Closed };

    // One line without its CR LF (a bare LF ends a line too).
    Read ReadLine(std::string* line) {
        for (;;) {
            // m_input outlives the call, so lines that arrive together are handed out one by one,
            // across commands and mail text alike.
            size_t end = m_input.find('\n');
            // The CR counts towards the bound: a line ending in CR LF may have 4095 characters,
            // one ending in a bare LF 4096.
            if (end != std::string::npos && end <= kMaxLine) {
                size_t length = end > 0 && m_input[end - 1] == '\r' ? end - 1 : end;
                line->assign(m_input, 0, length);
                m_input.erase(0, end + 1);
                return Read::Line;
            }
            // Reached when the line break is missing or too far on. Since more is read only while
            // at most 4096 bytes wait, m_input stays within 8192.
            if (m_input.size() > kMaxLine) return Read::TooLong;
            pollfd p{m_fd, POLLIN, 0};
            int ready = poll(&p, 1, kIdleTimeoutMs);
            if (ready < 0 && errno == EINTR) continue;
            // Zero means kIdleTimeoutMs passed in silence, which ends the connection just as an
            // error does.
            if (ready <= 0) return Read::Closed;
            char buffer[4096];
            ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            // Zero comes when the client has closed, and also after SmtpStopServer shuts the
            // socket down; that is how a stop gets a waiting session to return.
            if (n <= 0) return Read::Closed;
            m_input.append(buffer, static_cast<size_t>(n));
        }
    }

    void Say(const std::string& reply) {
        std::string text = reply + "\r\n";
        size_t sent = 0;
        while (sent < text.size()) {
            // send may take part of the text, hence the loop. MSG_NOSIGNAL turns writing to a
            // closed connection into an error; without it SIGPIPE could end the whole process.
            ssize_t n = send(m_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    // Ends the current mail. Recipients are counted only while m_inMail is set and both are
    // cleared together, so a nonzero m_recipients implies a MAIL command, and DATA need test
    // nothing else.
    void Reset() {
        m_inMail = false;
        m_recipients = 0;
    }

    // Answers one command; false when the connection ends.
    bool Command(const std::string& line) {
        if (StartsWithNoCase(line, "EHLO")) {
            Reset();
            // A hyphen after the code marks a reply line with more to follow, a space the last
            // one; Say adds the final CR LF.
            Say("250-Postmoor\r\n250-8BITMIME\r\n250 SIZE " + std::to_string(kMaxMailBytes));
        } else if (StartsWithNoCase(line, "HELO")) {
            Reset();
            Say("250 Postmoor");
        } else if (StartsWithNoCase(line, "MAIL FROM:")) {
            // Refuses early, before the client sends the text. The size is not known yet, so Data
            // checks again with the real one.
            if (FolderFull(m_server->folder, 0)) {
                Say("452 4.3.1 Insufficient system storage");
            } else {
                Reset();
                m_inMail = true;
                Say("250 2.1.0 OK");
            }
        } else if (StartsWithNoCase(line, "RCPT TO:")) {
            if (!m_inMail) {
                Say("503 5.5.1 MAIL first");
            } else if (m_recipients >= kMaxRecipients) {
                Say("452 4.5.3 Too many recipients");
            } else {
                ++m_recipients;
                Say("250 2.1.5 OK");
            }
        } else if (StartsWithNoCase(line, "DATA")) {
            if (m_recipients == 0) {
                Say("503 5.5.1 RCPT first");
            } else {
                Say("354 End data with <CR><LF>.<CR><LF>");
                return Data();
            }
        } else if (StartsWithNoCase(line, "RSET")) {
            Reset();
            Say("250 2.0.0 OK");
        } else if (StartsWithNoCase(line, "NOOP")) {
            Say("250 2.0.0 OK");
        } else if (StartsWithNoCase(line, "QUIT")) {
            Say("221 2.0.0 Bye");
            return false;
        } else {
            Say("502 5.5.2 Command not implemented");
        }
        return true;
    }

    // The mail's text up to its end mark, stored unless it is too large or the
    // folder is full.
    bool Data() {
        std::string mail;
        bool tooLarge = false;
        for (;;) {
            std::string line;
            Read read = ReadLine(&line);
            if (read == Read::TooLong) {
                Say("500 5.5.2 Line too long");
                return false;
            }
            if (read != Read::Line) return false;
            if (line == ".") break;
            // Clients double a dot that starts a line so that it cannot pass for the end mark:
            // "..one" is stored as ".one". This must follow the test for ".", or a line of ".."
            // would end the mail.
            if (!line.empty() && line[0] == '.') line.erase(0, 1);
            // The 2 is the CR LF added below. Once set, the flag stays set and the text is read on
            // but dropped, so that the rest of the mail is not taken for commands.
            if (mail.size() + line.size() + 2 > kMaxMailBytes) tooLarge = true;
            if (!tooLarge) mail += line + "\r\n";
        }
        // Whatever the outcome, this mail is over, and the next needs its own MAIL and RCPT.
        Reset();
        if (tooLarge) {
            Say("552 5.3.4 Message too big");
        } else if (FolderFull(m_server->folder, mail.size())) {
            Say("452 4.3.1 Insufficient system storage");
        } else {
            std::string name;
            if (!Store(mail, &name)) {
                Say("451 4.3.0 Mail not stored");
            } else {
                // The reply goes out before the callback, so the client does not wait for the
                // callback's work.
                Say("250 2.0.0 Mail stored");
                CallBack(name);
            }
        }
        return true;
    }

    // Writes the mail under a new name in the folder and hands that name back. The name joins the
    // sender's address, the time in milliseconds, the process id and a counter, all in hex.
    bool Store(const std::string& mail, std::string* name) {
        const unsigned char* ip = reinterpret_cast<const unsigned char*>(&m_peer.sin_addr.s_addr);
        unsigned long long now =
            static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count());
        char text[96];
        std::snprintf(text, sizeof text, "%02x%02x%02x%02x_%llx_%x_%x", ip[3], ip[2], ip[1], ip[0],
                      now, static_cast<unsigned>(getpid()), g_mailCounter.fetch_add(1));
        // Written under a name the queue does not match, then renamed whole.
        fs::path folder(m_server->folder);
        fs::path partial = folder / (std::string("~") + text + ".part");
        {
            std::ofstream out(partial, std::ios::binary);
            out.write(mail.data(), static_cast<std::streamsize>(mail.size()));
            if (!out) {
                out.close();
                std::error_code ignored;
                fs::remove(partial, ignored);
                return false;
            }
        }
        *name = std::string(text) + ".eml";
        std::error_code error;
        // The block above has closed the file by now. Both names are in one folder, so the mail
        // appears under its .eml name in one step.
        fs::rename(partial, folder / *name, error);
        if (error) fs::remove(partial, error);
        return !error;
    }

    // Takes this thread out of working for the length of the callback, so that a stop does not
    // wait for it. For one mail the count goes 1 on accept, 0 during the callback, 1 after it, and
    // 0 when Serve ends.
    void CallBack(const std::string& name) {
        {
            std::lock_guard<std::mutex> hold(m_server->lock);
            // Tested under the same lock as the count: either the stop came first and there is no
            // callback, or the callback counts as already running. A mail skipped here stays in
            // the folder.
            if (m_server->stopping) return;
            --m_server->working;
        }
        m_server->idle.notify_all();
        // Called without the lock, so the callback may itself stop the server.
        m_server->callback(name.c_str(), m_server->context);
        std::lock_guard<std::mutex> hold(m_server->lock);
        // Needed even after a stop, since Serve takes one off again at its end.
        ++m_server->working;
    }

    std::shared_ptr<Server> m_server;
    int m_fd;
    sockaddr_in m_peer;
    std::string m_input;
    bool m_inMail = false;
    size_t m_recipients = 0;
};

void Serve(std::shared_ptr<Server> server, int fd, sockaddr_in peer) {
    Session(server, fd, peer).Run();
    {
        // Removing and closing under one lock keeps SmtpStopServer from shutting down a descriptor
        // that is already closed and perhaps reused.
        std::lock_guard<std::mutex> hold(server->lock);
        server->connections.erase(fd);
        close(fd);
        --server->working;
    }
    server->idle.notify_all();
}

// The connections' threads. Those that have ended are joined whenever a thread
// starts or a server stops; the rest (one still inside a callback when its server
// stopped) when the library is unloaded, so that no code of the library runs once
// it is gone.
class ConnectionThreads {
public:
    ConnectionThreads() = default;
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;
    ~ConnectionThreads() {
        // The threads are joined without m_lock, because a callback still running may call
        // SmtpStopServer, which takes it in JoinEnded. Swapping a list leaves its entries in
        // place, so the threads' pointers to ended stay valid.
        std::list<Entry> all;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            all.swap(m_threads);
        }
        for (Entry& entry : all) entry.thread.join();
    }

    void Start(std::shared_ptr<Server> server, int fd, sockaddr_in peer) {
        std::lock_guard<std::mutex> hold(m_lock);
        JoinEndedLocked();
        // The entry comes first, as the thread keeps a pointer to its flag; a list never moves its
        // elements.
        Entry& entry = m_threads.emplace_back();
        entry.thread = std::thread(
            [server = std::move(server), fd, peer](std::atomic<bool>* ended) mutable {
                Serve(std::move(server), fd, peer);
                // Set last, after Serve has let go of the server, so that a join on this flag
                // hardly waits.
                ended->store(true);
            },
            &entry.ended);
    }

    void JoinEnded() {
        std::lock_guard<std::mutex> hold(m_lock);
        JoinEndedLocked();
    }

private:
    struct Entry {
        std::thread thread;
        std::atomic<bool> ended{false};
    };

    // Needs m_lock. Joins just the threads past Serve: Accept holds the server's lock while it
    // calls Start, and a thread still in Serve needs that lock to finish, so joining one here
    // could deadlock.
    void JoinEndedLocked() {
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (!it->ended.load()) {
                ++it;
                continue;
            }
            it->thread.join();
            it = m_threads.erase(it);
        }
    }

    std::mutex m_lock;
    std::list<Entry> m_threads;
};

// Defined after the other globals and so destroyed before them: callbacks that end during unload
// can still use g_servers and its lock.
ConnectionThreads g_connectionThreads;

void Accept(std::shared_ptr<Server> server) {
    for (;;) {
        pollfd p[2] = {{server->listener, POLLIN, 0}, {server->wake[0], POLLIN, 0}};
        int ready = poll(p, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        // The wake pipe is looked at before the listener, so a stop wins over a waiting client.
        if (ready < 0 || (p[1].revents & POLLIN)) return;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd =
            accept4(server->listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Held until the thread is started, so that a stop sees the connection both in the set and
        // in the count, or finds neither.
        std::lock_guard<std::mutex> hold(server->lock);
        // The stop may have come since the poll. Its shutdown loop has then already run and would
        // miss this socket.
        if (server->stopping) {
            close(fd);
            return;
        }
        if (server->connections.size() >= kMaxConnections) {
            static const char kBusy[] = "421 4.3.2 Too many connections\r\n";
            send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL);
            close(fd);
            continue;
        }
        server->connections.insert(fd);
        ++server->working;
        g_connectionThreads.Start(server, fd, peer);
    }
}

// The returned shared_ptr keeps the server alive for the caller even if it is stopped meanwhile.
std::shared_ptr<Server> Find(DWORD handle) {
    std::lock_guard<std::mutex> hold(g_serversLock);
    auto it = g_servers.find(handle);
    return it == g_servers.end() ? nullptr : it->second;
}

}  // namespace

DWORD SmptStartServer(const char* pszFolder, SMTP_RECEIVE_CALLBACK pfnCallback, void* pContext,
                      WORD* pwPort, int nPort) {
    if (pszFolder == nullptr || *pszFolder == 0 || pfnCallback == nullptr || nPort < 0 ||
        nPort > 65535) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string windowsFolder;
    // Widens each byte to the character of the same value. Without the cast a byte such as 0xE9
    // could be sign-extended to 0xFFE9.
    for (const char* p = pszFolder; *p; ++p) windowsFolder += static_cast<unsigned char>(*p);
    std::string folder = plat::WindowsToHostPath(windowsFolder);
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }

    // From here on an error return drops the sole reference, and ~Server closes what was opened;
    // errno is read before that.
    auto server = std::make_shared<Server>();
    server->folder = folder;
    server->callback = pfnCallback;
    server->context = pContext;
    server->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server->listener < 0 || pipe2(server->wake, O_CLOEXEC) != 0) {
        SetLastError(WinsockError(errno));
        return 0;
    }
    int on = 1;
    // Lets a restarted server take its port while old connections linger in TIME_WAIT. A port with
    // a live listener still fails with EADDRINUSE.
    setsockopt(server->listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    socklen_t length = sizeof address;
    // The first call to fail ends the chain and leaves its errno. getsockname fills in the port
    // the system chose when nPort is 0.
    if (bind(server->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(server->listener, SOMAXCONN) != 0 ||
        getsockname(server->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        SetLastError(WinsockError(errno));
        return 0;
    }
    if (pwPort) *pwPort = ntohs(address.sin_port);
    // Mails may arrive from here on, so the first callback can run before the caller has the
    // handle.
    server->acceptor = std::thread(Accept, server);

    std::lock_guard<std::mutex> hold(g_serversLock);
    DWORD handle = g_nextHandle++;
    // Skips 0 when the counter wraps, since 0 is the return value for failure.
    if (g_nextHandle == 0) g_nextHandle = 1;
    g_servers[handle] = server;
    return handle;
}

DWORD SmtpStopServer(DWORD hServer) {
    std::shared_ptr<Server> server;
    {
        std::lock_guard<std::mutex> hold(g_serversLock);
        auto it = g_servers.find(hServer);
        if (it == g_servers.end()) return ERROR_INVALID_HANDLE;
        server = it->second;
        // Taken out first, so a second stop of the same handle gets ERROR_INVALID_HANDLE instead
        // of joining the acceptor twice.
        g_servers.erase(it);
    }
    {
        std::lock_guard<std::mutex> hold(server->lock);
        server->stopping = true;
        // Shut down, not closed: the descriptors belong to the connection threads, whose reads now
        // return and lead to the close in Serve.
        for (int fd : server->connections) shutdown(fd, SHUT_RDWR);
    }
    char wake = 1;
    while (write(server->wake[1], &wake, 1) < 0 && errno == EINTR) {
    }
    // The acceptor must be gone before the listener is closed, as it polls that descriptor.
    server->acceptor.join();
    close(server->listener);
    // Closed here because a running callback may keep the Server alive and the port would stay
    // taken; -1 stops the destructor from closing it again.
    server->listener = -1;
    // Connections end at once; one whose thread is inside a callback ends after it.
    {
        std::unique_lock<std::mutex> hold(server->lock);
        // Threads inside a callback are not counted, so a callback that stops its own server does
        // not wait for itself.
        server->idle.wait(hold, [&] { return server->working == 0; });
    }
    g_connectionThreads.JoinEnded();
    return 0;
}

BOOL SmtpGetSockName(DWORD hServer, CStringA& sAddress, int& nPort) {
    std::shared_ptr<Server> server = Find(hServer);
    if (!server) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(server->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        SetLastError(WinsockError(errno));
        return FALSE;
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    sAddress = text;
    nPort = ntohs(address.sin_port);
    return TRUE;
}
