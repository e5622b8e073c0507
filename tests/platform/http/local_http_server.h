/*
 * The constructor opens the listening socket, learns its port, makes a wake-up pipe and starts a
 * thread. That thread waits in Serve on the socket and the pipe, and passes each connection to
 * Answer, which reads the request, sends one reply and closes it. The destructor writes to the
 * pipe, joins the thread and then closes what is left. If setup fails no thread starts, so callers
 * check Running before using the address.
 */
#pragma once

// A small HTTP server on 127.0.0.1 and a free port, for tests of the HTTP client and its
// users. It answers canned paths from its own thread and stops with the object:
//   /seven -> "7"; /twelve -> " 12 \n"; /letters -> "abc"; /error -> 500 "42";
//   /big -> 200 KB of digits; /big-unsized -> the same with no length given; /to-file -> a redirect
//   to a file address; /hang -> reads the request and never answers; anything else -> 404.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace arena::testing {

class LocalHttpServer {
public:
    LocalHttpServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one. The getsockname call below finds out which, so
        // test runs side by side do not collide.
        addr.sin_port = 0;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 16) != 0) {
            ::close(listen_);
            // Marks the descriptor as closed, so the destructor does not close it again.
            listen_ = -1;
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The port is already set at this point, so Running, not Port, tells whether the server
        // works.
        if (::pipe(wake_) != 0) return;
        // Started last, because the thread uses the socket and the pipe straight away.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        if (thread_.joinable()) {
            // The value does not matter: Serve looks only at whether the pipe has something to
            // report.
            char c = 0;
            (void)!::write(wake_[1], &c, 1);
            // The join has to come before the closing below, since the thread polls these
            // descriptors and adds to held_ without a lock.
            thread_.join();
        }
        for (int fd : held_) ::close(fd);
        for (int fd : {listen_, wake_[0], wake_[1]})
            if (fd >= 0) ::close(fd);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // True from a successful start until the destructor joins the thread.
    bool Running() const { return thread_.joinable(); }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Counted on the server thread and read from the test's, hence the atomic.
    int Requests() const { return requests_.load(); }

    // A loopback port with nothing listening on it (bound, then closed).
    static int UnusedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

private:
    void Serve() {
        for (;;) {
            // The wait has no time limit, so the pipe is what ends it when the server stops.
            pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            // Looked at before the listening socket, so a stop wins over a connection that is
            // still waiting.
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            // Runs on this same thread, so connections are answered one after another.
            Answer(fd);
        }
    }

    void Answer(int fd) {
        std::string request;
        char buf[2048];
        // Reads until the blank line that ends the headers, since it may arrive in pieces. The
        // size bound and the 2 s poll keep a client that sends too much or stalls from holding the
        // thread, and what has arrived by then is answered.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // Counted before the reply goes out, so a client that has its answer finds its request
        // included. Requests to /hang count too.
        ++requests_;
        std::string path;
        // In "GET /seven HTTP/1.1" the spaces are at 3 and 10, so 10 - 3 - 1 = 6 characters from
        // index 4 give "/seven". Without a space the path stays empty and gets the 404.
        if (auto sp = request.find(' '); sp != std::string::npos)
            path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        if (path == "/hang") {
            // Kept open on purpose: closing it would tell the client at once that no answer is
            // coming.
            held_.push_back(fd);  // never answered; closed when the server stops
            return;
        }
        std::string status = "200 OK", body, extra;
        bool unsized = false;
        if (path == "/seven") {
            body = "7";
        } else if (path == "/twelve") {
            body = " 12 \n";
        } else if (path == "/letters") {
            body = "abc";
        } else if (path == "/error") {
            status = "500 Internal Server Error";
            body = "42";
        } else if (path == "/big") {
            body.assign(200 * 1024, '1');
        } else if (path == "/big-unsized") {
            body.assign(200 * 1024, '1');
            // With no length announced, a client can apply a size limit only by counting the bytes
            // it receives. The end of the body is the closed connection.
            unsized = true;
        } else if (path == "/to-file") {
            status = "302 Found";
            extra = "Location: file:///etc/hostname\r\n";
        } else {
            status = "404 Not Found";
            body = "no such page";
        }
        if (!unsized) extra += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\n" + extra +
                            "Connection: close\r\n\r\n" + body;
        std::size_t sent = 0;
        // send may take part of the data, so the rest is offered again until it is gone or the
        // client has left.
        while (sent < reply.size()) {
            // A client may hang up in the middle of a large body. MSG_NOSIGNAL turns that into an
            // error return instead of a SIGPIPE that would end the test process.
            ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    int listen_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::vector<int> held_;
    std::atomic<int> requests_{0};
};

}  // namespace arena::testing
