/*
 * Relays UDP datagrams between clients and one target, dropping some by a seeded random draw. The
 * constructor binds the listening socket and starts a single thread, which does all the forwarding
 * and alone touches the client table and the generator from then on. Callers steer it through
 * atomics, read afresh for each datagram. A client's first datagram opens an upstream socket for
 * it, and replies arriving on that socket are matched back to that client. The destructor stops
 * and joins the thread before the sockets close.
 */
#include "tools/lossy_link/lossy_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace arena::tools {

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Port 0 lets the system pick a free one. The socket is non-blocking because Run reads until
// recvfrom fails, and a blocking read would hang there once the queue is empty.
int BoundSocket(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const sockaddr_in a = Loopback(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Packs the address above the 16 bits of the port, so two clients on one host get different keys.
// Both stay in network byte order, since the key is only compared.
uint64_t Key(const sockaddr_in& a) {
    return (uint64_t{a.sin_addr.s_addr} << 16) | a.sin_port;
}

}  // namespace

struct LossyProxy::Impl {
    int listen = -1;
    sockaddr_in target{};
    std::mt19937 random;
    // One upstream socket per client, so the target sees each client as its own peer.
    std::map<uint64_t, std::pair<sockaddr_in, int>> clients;

    ~Impl() {
        if (listen >= 0) close(listen);
        for (auto& [key, c] : clients) close(c.second);
    }
};

LossyProxy::LossyProxy(uint16_t target, double loss, uint32_t seed)
    : impl_(std::make_unique<Impl>()) {
    impl_->target = Loopback(target);
    impl_->random.seed(seed);
    SetLoss(loss);
    impl_->listen = BoundSocket(0);
    // Without a socket, port_ stays 0 and no thread starts; the destructor's joinable check covers
    // this case.
    if (impl_->listen < 0) return;
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(impl_->listen, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    thread_ = std::thread([this] { Run(); });
}

LossyProxy::~LossyProxy() {
    stop_.store(true);
    // The join must come before impl_ is destroyed, because the thread uses its sockets and map
    // until it returns.
    if (thread_.joinable()) thread_.join();
}

void LossyProxy::Run() {
    std::vector<uint8_t> buffer(65536);
    std::uniform_int_distribution<uint32_t> draw(0, 999'999);
    // Decides the fate of one datagram and counts it. A loss of 0.1 is stored as 100000, so draws
    // 0 to 99999 out of a million drop it; 0 never drops and 1 always does.
    auto pass = [&] {
        const bool drop = cut_.load() || draw(impl_->random) < lossPerMillion_.load();
        (drop ? dropped_ : passed_).fetch_add(1);
        return !drop;
    };
    std::vector<pollfd> fds;
    std::vector<uint64_t> owners;  // the client of each upstream socket in `fds`
    using Clock = std::chrono::steady_clock;
    struct Held {
        Clock::time_point due;
        int socket;
        std::vector<uint8_t> bytes;
    };
    std::deque<Held> held;  // upstream datagrams waiting out their jitter, in arrival order
    auto release = [&] {
        const auto now = Clock::now();
        // Each goes when due; one not yet due does not hold back a later one that is.
        for (auto it = held.begin(); it != held.end();) {
            if (it->due <= now) {
                sendto(it->socket, it->bytes.data(), it->bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&impl_->target), sizeof impl_->target);
                it = held.erase(it);
            } else {
                ++it;
            }
        }
    };
    while (!stop_.load()) {
        release();
        // The list is rebuilt each round because clients may have been added. Slot 0 is the
        // listener, and owners gets a dummy there so that both vectors share indexes.
        fds.assign(1, pollfd{impl_->listen, POLLIN, 0});
        owners.assign(1, 0);
        for (auto& [key, c] : impl_->clients) {
            fds.push_back(pollfd{c.second, POLLIN, 0});
            owners.push_back(key);
        }
        // The timeout bounds how late stop_ is noticed, about 20 ms when idle. With datagrams held
        // it falls to 1 ms, so that release runs close to their due times.
        if (poll(fds.data(), fds.size(), held.empty() ? 20 : 1) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            for (;;) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0,
                                           reinterpret_cast<sockaddr*>(&from), &length);
                if (n < 0) break;
                if (i == 0) {
                    auto it = impl_->clients.find(Key(from));
                    if (it == impl_->clients.end()) {
                        const int up = BoundSocket(0);
                        // This datagram is lost without being counted; the client's next one tries
                        // again to open a socket.
                        if (up < 0) continue;
                        it = impl_->clients.emplace(Key(from), std::pair{from, up}).first;
                    }
                    const int jitter = jitterMs_.load();
                    if (!pass()) {
                    } else if (jitter > 0) {
                        // A maximum of 20 gives 0 to 20 ms. Since delays are drawn separately,
                        // datagrams can overtake one another.
                        const int ms = static_cast<int>(draw(impl_->random) % (jitter + 1));
                        held.push_back({Clock::now() + std::chrono::milliseconds(ms),
                                        it->second.second,
                                        std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)});
                    } else {
                        sendto(it->second.second, buffer.data(), static_cast<size_t>(n), 0,
                               reinterpret_cast<const sockaddr*>(&impl_->target),
                               sizeof impl_->target);
                    }
                } else {
                    const sockaddr_in& client = impl_->clients.at(owners[i]).first;
                    if (pass()) {
                        // Sent from the listening socket, so the client sees the reply come from
                        // the address it talks to.
                        sendto(impl_->listen, buffer.data(), static_cast<size_t>(n), 0,
                               reinterpret_cast<const sockaddr*>(&client), sizeof client);
                    }
                }
            }
        }
    }
}

}  // namespace arena::tools
