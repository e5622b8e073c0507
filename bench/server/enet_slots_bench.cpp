// What one service call of a worker's ENet host costs with no traffic, by the number of peer
// slots it was made with: ENet reads every slot on each call, whether a peer holds it or not,
// so a worker sized for more clients than it holds pays for the empty slots on every call.
#include <benchmark/benchmark.h>

#include "platform/net/transport/transport.h"
#include "server/enet/enet_server_transport.h"

namespace arena {
namespace {

void BM_IdleServiceCall(benchmark::State& state) {
    server::EnetServerSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;  // any free port
    settings.maxPeers = static_cast<size_t>(state.range(0));
    std::string error;
    auto host = server::EnetServerTransport::Create(settings, &error);
    if (!host) {
        state.SkipWithError(error.c_str());
        return;
    }
    net::ServerEvent event;
    for (auto _ : state) benchmark::DoNotOptimize(host->Poll(event, 0));
    state.counters["slots"] = static_cast<double>(settings.maxPeers);
}
BENCHMARK(BM_IdleServiceCall)->Arg(16)->Arg(1016)->Arg(2016)->Arg(4016);

}  // namespace
}  // namespace arena

BENCHMARK_MAIN();
