// What the HTTP client costs the frame: one pump of the multi handle with nothing under way,
// and with transfers waiting on a loopback server that accepted the connections and never
// answers (the case a game meets most: a slow or dead remote).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/http/http_client.h"

namespace {

using arena::http::HttpClient;

// A listening socket on 127.0.0.1 that never accepts: connections finish in the backlog and
// the request is never read.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 64) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/number"; }
    bool Ok() const { return port_ != 0; }

private:
    int fd_ = -1;
    int port_ = 0;
};

void BM_PumpIdle(benchmark::State& state) {
    HttpClient http;
    const arena::bench::AllocationScope scope;
    for (auto _ : state) http.Pump();
    state.counters["allocs/pump"] =
        benchmark::Counter(static_cast<double>(scope.Count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PumpIdle);

void BM_PumpWaiting(benchmark::State& state) {
    SilentServer server;
    if (!server.Ok()) {
        state.SkipWithError("no loopback socket");
        return;
    }
    HttpClient http;
    std::vector<arena::AsyncResult<arena::http::FetchResult>> held;
    for (int i = 0; i < state.range(0); ++i)
        held.push_back(http.FetchText(server.Url(), {.totalTimeoutSeconds = 600.0}));
    // Let the connections open and the requests go out before measuring.
    for (int i = 0; i < 50; ++i) {
        http.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const arena::bench::AllocationScope scope;
    for (auto _ : state) http.Pump();
    state.counters["allocs/pump"] =
        benchmark::Counter(static_cast<double>(scope.Count()), benchmark::Counter::kAvgIterations);
    state.counters["in_flight"] = static_cast<double>(http.InFlight());
}
BENCHMARK(BM_PumpWaiting)->ArgName("transfers")->Arg(1)->Arg(4)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
