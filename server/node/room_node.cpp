/*
 * Runs the room service as a set of workers, each with its own UDP port, transport, service and
 * thread. Start chooses the room directory, builds every worker and only then starts the threads.
 * The workers share the directory, one cache budget, the clock, and the stop flag with its reason.
 * Stop goes the other way: it raises the flag, joins the threads, detaches the directory's wake
 * calls and then destroys the workers.
 */
#include "server/node/room_node.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <random>

#include "server/redis/redis_directory.h"

namespace arena::server {

// Null with `error` set on failure. A half-built node is then destroyed through Stop, which copes
// with workers that have no thread yet.
std::unique_ptr<RoomNode> RoomNode::Start(const NodeSettings& settings, Logger& logger,
                                          std::string& error) {
    std::unique_ptr<RoomNode> node(new RoomNode());
    node->logger_ = &logger;
    int workers = settings.workers;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Worker k takes port + k, so the last is port + workers - 1: from 65534, two workers fit and
    // three do not.
    if (settings.port + workers - 1 > 65535) {
        error = "not enough ports above " + std::to_string(settings.port);
        return nullptr;
    }
    DirectorySettings ds;
    ds.shardPorts.clear();
    for (int k = 0; k < workers; ++k)
        ds.shardPorts.push_back(static_cast<uint16_t>(settings.port + k));
    ds.maxRooms = settings.maxRooms;
    std::random_device entropy;
    // Two 32-bit draws fill the high and low halves of the seed.
    ds.seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
    if (settings.redisHost.empty()) {
        node->directory_ = std::make_unique<RoomDirectory>(ds);
    } else {
        RedisSettings rs;
        rs.host = settings.redisHost;
        rs.port = settings.redisPort;
        rs.database = settings.redisDatabase;
        rs.password = settings.redisPassword;
        rs.nodeId = settings.nodeId;
        rs.publicHost = settings.publicHost;
        rs.shardPorts = ds.shardPorts;
        rs.maxRooms = settings.maxRooms;
        // The same reservation time as the local directory has, in milliseconds instead of
        // microseconds.
        rs.reservationMillis = ds.reservationMicros / 1000;
        auto shared = RedisDirectory::Start(rs, &logger, error);
        if (!shared) return nullptr;
        // Kept for SetWake and taken before the move below, which hands ownership to directory_.
        node->redis_ = shared.get();
        Logf(&logger, LogLevel::kInfo, "room directory: Redis at %s:%u, this node %s at %s",
             rs.host.c_str(), rs.port, rs.nodeId.c_str(), rs.publicHost.c_str());
        node->directory_ = std::move(shared);
    }

    ServiceSettings service = settings.service;
    service.budget = std::make_shared<CacheBudget>();  // one bound for every worker
    for (int k = 0; k < workers; ++k) {
        auto w = std::make_unique<Worker>();
        EnetServerSettings es;
        es.address = settings.address;
        es.port = ds.shardPorts[k];
        // Past max_connections a client still gets a peer, and with it `Closing` 10 (service
        // full) instead of no answer.
        es.maxPeers = std::min(settings.service.limits.maxConnections, kMaxConnectionsPerWorker) +
                      kPeerHeadroom;
        es.timeoutMinMs = settings.peerTimeoutMinMs;
        es.timeoutMaxMs = settings.peerTimeoutMaxMs;
        w->transport = EnetServerTransport::Create(es, &error);
        if (!w->transport) return nullptr;
        w->service = std::make_unique<RoomService>(service, *w->transport, node->clock_,
                                                   *node->directory_, k, &logger);
        // The callback holds a bare pointer to the transport, so Stop has to clear it before the
        // worker goes.
        if (node->redis_) node->redis_->SetWake(k, [t = w->transport.get()] { t->Wake(); });
        node->workers_.push_back(std::move(w));
    }
    // Stays empty when pinning is off or the call fails, and then no thread is pinned.
    std::vector<int> cores;  // the cores this process may run on, for pin_workers
    if (cpu_set_t allowed;
        settings.pinWorkers && sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) cores.push_back(cpu);
        }
    }
    // Threads start only once every worker exists, so the failures above never have a running
    // thread to end.
    for (size_t k = 0; k < node->workers_.size(); ++k) {
        Worker* raw = node->workers_[k].get();
        RoomNode* self = node.get();
        raw->thread = std::thread([self, raw] { self->Run(*raw); });
        const std::string name = "worker " + std::to_string(k);
        // Linux allows 15 characters for a thread's name; "worker 255" takes 10.
        pthread_setname_np(raw->thread.native_handle(), name.c_str());
        if (!cores.empty()) {
            // A worker that stays on its core keeps its socket's and rooms' memory warm.
            cpu_set_t one;
            CPU_ZERO(&one);
            // Wraps round when workers outnumber cores: with cores 2 and 3 allowed, worker 2 is
            // back on core 2.
            CPU_SET(cores[k % cores.size()], &one);
            pthread_setaffinity_np(raw->thread.native_handle(), sizeof one, &one);
        }
    }
    return node;
}

RoomNode::~RoomNode() {
    // Joins the threads before any member they use is destroyed. After an explicit Stop there are
    // no workers left and it does nothing.
    Stop("service stopping");
}

void RoomNode::Run(Worker& w) {
    while (!stop_.load(std::memory_order_acquire)) w.service->Update(1);
    // Reading stopReason_ here is sound because the acquire load that saw the flag also makes the
    // reason, written before it, visible.
    w.service->Shutdown(stopReason_);
    // Let the reasons and the disconnects go out before the socket closes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) w.service->Update(5);
}

// Call it from outside the worker threads, since it waits for them to end. One flag stops them
// all, so their 300 ms of draining overlap instead of adding up.
void RoomNode::Stop(const std::string& reason) {
    if (workers_.empty()) return;
    if (!stop_.load(std::memory_order_acquire)) {
        // The reason must be written before the release store, or a worker could read it half
        // written. A later call keeps the first reason.
        stopReason_ = reason;
        stop_.store(true, std::memory_order_release);
    }
    for (auto& w : workers_) {
        if (w->thread.joinable()) w->thread.join();
    }
    // The directory's thread outlives the workers: it must not wake a closed transport.
    for (size_t k = 0; redis_ && k < workers_.size(); ++k) redis_->SetWake(static_cast<int>(k), {});
    workers_.clear();
}

// The counters are read one by one while the workers run, so the sums are close figures and not
// one instant's picture. It walks workers_, which Stop clears, so the two must not overlap.
RoomNode::Figures RoomNode::Sum() const {
    Figures f;
    for (const auto& w : workers_) {
        const ServiceStats& s = w->service->stats();
        f.rooms += s.rooms.load(std::memory_order_relaxed);
        f.players += s.players.load(std::memory_order_relaxed);
        f.connections += s.connections.load(std::memory_order_relaxed);
        f.messagesIn += s.messagesIn.load(std::memory_order_relaxed);
        f.messagesOut += s.messagesOut.load(std::memory_order_relaxed);
        f.bytesIn += s.bytesIn.load(std::memory_order_relaxed);
        f.bytesOut += s.bytesOut.load(std::memory_order_relaxed);
        f.kicked += s.kicked.load(std::memory_order_relaxed);
        f.dropped += s.dropped.load(std::memory_order_relaxed);
        f.unsent += w->transport->UnsentUnreliable();
    }
    return f;
}

}  // namespace arena::server
