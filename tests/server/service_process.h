// The room service as its own process for tests over real ENet on loopback. The including
// test target defines ROOM_SERVICE_BINARY as the path of the built room-service.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace arena::testing {

// Whether a loopback port of this socket type (SOCK_DGRAM, SOCK_STREAM) can be bound now.
inline bool PortFree(int type, std::uint16_t port) {
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

inline bool UdpPortFree(std::uint16_t port) {
    return PortFree(SOCK_DGRAM, port);
}

// The lowest port the system hands out to sockets bound without one (every ENet client of
// every test running beside this one takes such a port).
inline unsigned FirstEphemeralPort() {
    unsigned low = 32768, high = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%u %u", &low, &high) != 2) low = 32768;
        std::fclose(f);
    }
    return low;
}

// `count` consecutive free ports, one per worker; the first of them, or 0 when none was
// found. They are taken below the system's ephemeral range: a port in it that is free now can
// be taken by a client of a parallel test before the service binds it.
inline std::uint16_t FreePortRun(unsigned count) {
    std::mt19937 random(static_cast<unsigned>(getpid()) * 2654435761u ^
                        static_cast<unsigned>(time(nullptr)));
    const unsigned first = 10000;
    const unsigned last = std::max(first + count, std::min(FirstEphemeralPort(), 65535u) - count);
    for (int i = 0; i < 200; ++i) {
        const auto port = static_cast<std::uint16_t>(first + random() % (last - first));
        bool free = true;
        for (unsigned k = 0; free && k < count; ++k) {
            free = UdpPortFree(static_cast<std::uint16_t>(port + k));
        }
        if (free) return port;
    }
    return 0;
}

// The master and the second worker.
inline std::uint16_t FreePortPair() {
    return FreePortRun(2);
}

// Starts the service with two workers on 127.0.0.1:port; appKey null starts it without one.
// `extra` settings follow the usual ones (and win); `stderrPath` keeps its log in a file.
// Killed on destruction unless it has already been stopped or has ended.
class ServiceProcess {
public:
    ServiceProcess(std::uint16_t port, const char* appKey, std::vector<std::string> extra = {},
                   const std::string& stderrPath = {}) {
        const std::string p = std::to_string(port);
        std::vector<std::string> args = {
            "room-service", "--address", "127.0.0.1",        "--port", p, "--workers", "2",
            "--log-level",  "warn",      "--stats-interval", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (appKey) {
                setenv("ARENA_APP_KEY", appKey, 1);
            } else {
                unsetenv("ARENA_APP_KEY");
            }
            if (!stderrPath.empty()) {
                const int fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0) dup2(fd, 2);
            }
            execv(ROOM_SERVICE_BINARY, argv.data());
            _exit(127);
        }
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    ~ServiceProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Asks for a clean stop and returns the exit status.
    int Terminate(int signal = SIGTERM) {
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    // The exit status once the process has ended by itself.
    std::optional<int> ExitStatusIfDone() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace arena::testing
