// A TCP proxy that delays each direction of every connection by half a set round trip, for
// measuring the windows over a link with latency, and that can stop forwarding while it keeps
// the connections open, as a server or a network that stops answering does.
//
//   kivo-delay-proxy --to-unix SOCKET | --to HOST:PORT [--round-trip-ms 50] [--port N]
//
// It listens on 127.0.0.1 (on a free port unless --port is given), prints "port N" on standard
// output once it listens, and reads commands from standard input, a line each: "stop" holds
// everything that arrives from then on (it is still read, so the sender's data is
// acknowledged), "go" forwards again, and the end of standard input ends the proxy.
// "cut-after-commit TEXT" and "cut-before-commit TEXT" break the next connection that sends a
// COMMIT after it sent TEXT (a word only the writes in question send): after forwarding the
// COMMIT, once the server answered it, without passing the answer on; or before forwarding it.
// Either way both sides are closed, as a network that fails at that moment does.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk
{
    Clock::time_point due;
    std::string bytes; // empty: the sender closed its side
};

// One direction of a connection: what was read from `from`, waiting to be written to `to`.
struct Direction
{
    int from = -1;
    int to = -1;
    std::deque<Chunk> queue;
    std::size_t written = 0; // of the first chunk
    bool ended = false;      // the end was read
};

struct Link
{
    Direction up, down; // client to server, server to client
    bool closed = false;
    bool sawText = false;     // sent the text of a cut to come
    bool cutOnAnswer = false; // sent its COMMIT: closed once the server answered it
    std::string answer;       // what the server sent since, which the client never sees
};

bool stopped = false;

enum class Cut
{
    None,
    AfterCommit,
    BeforeCommit
};
Cut cut = Cut::None;
std::string cutText;

// Looks at what the client just sent; true when the link is to be closed at once.
bool cutUp(Link& l, std::string& bytes)
{
    if (cut == Cut::None)
        return false;
    const std::size_t text = bytes.find(cutText);
    if (text != std::string::npos)
        l.sawText = true;
    if (!l.sawText)
        return false;
    const std::size_t commit =
        bytes.find("COMMIT", text == std::string::npos ? 0 : text + cutText.size());
    if (commit == std::string::npos)
        return false;
    const Cut how = cut;
    cut = Cut::None;
    std::printf("cut\n");
    std::fflush(stdout);
    if (how == Cut::BeforeCommit)
        return true;
    l.cutOnAnswer = true;
    return false;
}

void nonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int connectUpstream(const std::string& unixPath, const std::string& host, const std::string& port)
{
    if (!unixPath.empty()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, unixPath.c_str(), sizeof(a.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    }
    return fd;
}

// Reads what has come; false when the direction has nothing more to read.
void readInto(Direction& d, Clock::duration delay)
{
    char buffer[65536];
    const ssize_t n = ::read(d.from, buffer, sizeof(buffer));
    if (n > 0) {
        d.queue.push_back({Clock::now() + delay, std::string(buffer, std::size_t(n))});
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    d.ended = true;
    d.queue.push_back({Clock::now() + delay, {}});
}

// Writes what is due; false when the direction's end was forwarded or the peer is gone.
bool writeDue(Direction& d)
{
    const Clock::time_point now = Clock::now();
    while (!d.queue.empty() && d.queue.front().due <= now) {
        Chunk& c = d.queue.front();
        if (c.bytes.empty())
            return false;
        const ssize_t n = ::write(d.to, c.bytes.data() + d.written, c.bytes.size() - d.written);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        d.written += std::size_t(n);
        if (d.written < c.bytes.size())
            return true;
        d.queue.pop_front();
        d.written = 0;
    }
    return true;
}

bool wantsWrite(const Direction& d)
{
    return !d.queue.empty() && d.queue.front().due <= Clock::now();
}

} // namespace

int main(int argc, char** argv)
{
    std::string unixPath, host, port;
    int listenPort = 0;
    long roundTripMs = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--to-unix") {
            unixPath = value;
        } else if (option == "--to") {
            const std::size_t colon = value.rfind(':');
            host = value.substr(0, colon);
            port = colon == std::string::npos ? "5432" : value.substr(colon + 1);
        } else if (option == "--round-trip-ms") {
            roundTripMs = std::strtol(value.c_str(), nullptr, 10);
        } else if (option == "--port") {
            listenPort = int(std::strtol(value.c_str(), nullptr, 10));
        } else {
            std::fprintf(stderr, "kivo-delay-proxy: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (unixPath.empty() && host.empty()) {
        std::fprintf(stderr, "usage: kivo-delay-proxy --to-unix SOCKET | --to HOST:PORT "
                             "[--round-trip-ms 50] [--port N]\n");
        return 2;
    }
    // Half the round trip each way, in microseconds so an odd number of milliseconds adds up.
    const Clock::duration delay = std::chrono::microseconds(roundTripMs * 500);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(listenPort));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        ::listen(listener, 64) != 0) {
        std::fprintf(stderr, "kivo-delay-proxy: cannot listen: %s\n", std::strerror(errno));
        return 1;
    }
    socklen_t size = sizeof(a);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
    std::printf("port %d\n", int(ntohs(a.sin_port)));
    std::fflush(stdout);
    nonBlocking(listener);

    std::vector<std::unique_ptr<Link>> links;
    std::string command;
    for (;;) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        for (const auto& l : links) {
            for (const Direction* d : {&l->up, &l->down}) {
                short events = d->ended ? 0 : POLLIN;
                if (!stopped && wantsWrite(*d))
                    events |= POLLOUT;
                if (!stopped && !d->queue.empty() && d->queue.front().due < next)
                    next = d->queue.front().due;
                fds.push_back({d->from, events, 0});
                fds.push_back({d->to, short(events & POLLOUT), 0});
            }
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now()).count();
            timeout = wait <= 0 ? 0 : int((wait + 999) / 1000);
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            return 1;

        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (n <= 0)
                return 0;
            command.append(buffer, std::size_t(n));
            for (std::size_t end; (end = command.find('\n')) != std::string::npos;) {
                const std::string line = command.substr(0, end);
                command.erase(0, end + 1);
                if (line.rfind("cut-after-commit ", 0) == 0 ||
                    line.rfind("cut-before-commit ", 0) == 0) {
                    const std::size_t blank = line.find(' ');
                    cut = line[4] == 'a' ? Cut::AfterCommit : Cut::BeforeCommit;
                    cutText = line.substr(blank + 1);
                    std::printf("armed\n");
                    std::fflush(stdout);
                    continue;
                }
                if (line == "stop")
                    stopped = true;
                else if (line == "go")
                    stopped = false;
                std::printf("%s\n", stopped ? "stopped" : "forwarding");
                std::fflush(stdout);
            }
        }
        if (fds[0].revents & POLLIN) {
            for (;;) {
                const int client = ::accept(listener, nullptr, nullptr);
                if (client < 0)
                    break;
                const int server = connectUpstream(unixPath, host, port);
                if (server < 0) {
                    ::close(client);
                    continue;
                }
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
                nonBlocking(client);
                nonBlocking(server);
                auto l = std::make_unique<Link>();
                l->up.from = client;
                l->up.to = server;
                l->down.from = server;
                l->down.to = client;
                links.push_back(std::move(l));
            }
        }
        // Every socket is non-blocking: reading and writing what can be, whatever poll said.
        for (auto& l : links) {
            for (Direction* d : {&l->up, &l->down}) {
                if (d->ended)
                    continue;
                const std::size_t before = d->queue.size();
                readInto(*d, delay);
                if (d->queue.size() == before || d->queue.back().bytes.empty())
                    continue;
                if (d == &l->up && cutUp(*l, d->queue.back().bytes)) {
                    l->closed = true;
                } else if (d == &l->down && l->cutOnAnswer) {
                    // Held back until the COMMIT's own answer came: then it is certain the
                    // server committed.
                    l->answer += d->queue.back().bytes;
                    d->queue.pop_back();
                    if (l->answer.find("COMMIT") != std::string::npos)
                        l->closed = true;
                }
            }
            if (l->closed)
                continue;
            if (stopped)
                continue;
            for (Direction* d : {&l->up, &l->down})
                if (!writeDue(*d))
                    l->closed = true;
        }
        for (auto it = links.begin(); it != links.end();) {
            if ((*it)->closed) {
                ::close((*it)->up.from);
                ::close((*it)->down.from);
                it = links.erase(it);
            } else {
                ++it;
            }
        }
    }
}
