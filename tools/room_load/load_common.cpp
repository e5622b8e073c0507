/*
 * Turns command-line flags into typed values, starts pinned child processes, reads their CPU and
 * memory from /proc, and scores sequenced messages. Bot processes feed a Tally through OnBeat and
 * OnState and save it with Write; the orchestrator loads those files with Read, sums them with
 * Merge and takes percentiles from the joined samples. Write and Read depend on one field order,
 * set by Counts. Latencies come from NowNs, so a send time has to be read from the same clock on
 * the same machine.
 */
#include "tools/room_load/load_common.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace arena::load {

Args ParseArgs(int argc, char** argv, int from) {
    Args m;
    for (int i = from; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (!flag.starts_with("--")) continue;
        const std::string key(flag.substr(2));
        // Only a leading "--" marks the next word as a flag, so "-1" still counts as a value.
        // "--port 5 --relay" gives port=5 and relay=1, and a repeated key keeps its last value.
        if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) {
            m[key] = argv[++i];
        } else {
            m[key] = "1";  // a bare flag
        }
    }
    return m;
}

long GetLong(const Args& a, const std::string& key, long fallback) {
    auto it = a.find(key);
    return it == a.end() ? fallback : std::stol(it->second);
}

double GetDouble(const Args& a, const std::string& key, double fallback) {
    auto it = a.find(key);
    return it == a.end() ? fallback : std::stod(it->second);
}

std::string GetString(const Args& a, const std::string& key, const std::string& fallback) {
    auto it = a.find(key);
    return it == a.end() ? fallback : it->second;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string SelfPath() {
    char buf[4096];
    // readlink adds no terminator, so the string is built from the returned length. A failure
    // gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

pid_t Spawn(const std::vector<std::string>& args, int cpu, int cpuCount) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (cpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            // With cpu 4 and cpuCount 2 the child may run on cores 4 and 5. The mask survives the
            // exec.
            for (int i = 0; i < std::max(cpuCount, 1); ++i) CPU_SET(cpu + i, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit leaves the parent's copied stdio buffers and exit
        // handlers alone.
        _exit(127);
    }
    return pid;
}

double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name sits in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last one.
    const size_t close = s.rfind(')');
    if (close == std::string::npos || close + 2 > s.size()) return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // The text after the name starts at field 3; fields 14 and 15 are user and system time in
    // clock ticks. At 100 ticks a second, 250 + 50 ticks give 3 seconds.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long RssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

double Percentile(std::vector<float>& v, double p) {
    if (v.empty()) return 0;
    // Rounds to the nearest rank: with 10 samples, p 0.5 picks index 5 and p 1.0 is held to index
    // 9. nth_element then reorders the caller's vector.
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

void PutU64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}

uint64_t GetU64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void Tally::OnBeat(uint64_t stream, int64_t seq, int64_t sentNs, int64_t startNs) {
    if (sentNs < startNs) return;
    ++beatsReceived;
    auto [it, fresh] = lastBeat_.emplace(stream, seq);
    if (fresh) {
        // Sequences start at 1, so a first beat numbered 3 means two were missed.
        beatGaps += static_cast<uint64_t>(std::max<int64_t>(0, seq - 1));
    } else if (seq == it->second) {
        ++beatDuplicates;
    } else if (seq < it->second) {
        // The gap counted earlier stays: 1, 3, 2 gives one gap and one reorder.
        ++beatReorders;
    } else {
        beatGaps += static_cast<uint64_t>(seq - it->second - 1);
        it->second = seq;
    }
    beatLatencyMs.push_back(static_cast<float>((NowNs() - sentNs) / 1e6));
}

void Tally::OnState(uint64_t stream, int64_t seq, int64_t sentNs, int64_t startNs) {
    if (sentNs < startNs) return;
    ++statesReceived;
    auto [it, fresh] = lastState_.emplace(stream, seq);
    // The first state just sets the baseline; later ones at or below the newest number count as
    // late, duplicates included.
    if (!fresh) {
        if (seq <= it->second) {
            ++stateLate;
        } else {
            stateGaps += static_cast<uint64_t>(seq - it->second - 1);
            it->second = seq;
        }
    }
    stateLatencyMs.push_back(static_cast<float>((NowNs() - sentNs) / 1e6));
}

void Tally::Merge(const Tally& o) {
    beatsSent += o.beatsSent;
    beatsReceived += o.beatsReceived;
    beatGaps += o.beatGaps;
    beatDuplicates += o.beatDuplicates;
    beatReorders += o.beatReorders;
    statesSent += o.statesSent;
    statesReceived += o.statesReceived;
    stateGaps += o.stateGaps;
    stateLate += o.stateLate;
    botsInRoom += o.botsInRoom;
    bots += o.bots;
    disconnects += o.disconnects;
    beatLatencyMs.insert(beatLatencyMs.end(), o.beatLatencyMs.begin(), o.beatLatencyMs.end());
    stateLatencyMs.insert(stateLatencyMs.end(), o.stateLatencyMs.begin(), o.stateLatencyMs.end());
}

namespace {

constexpr int kCounts = 12;

// This order is the file layout, so a change here must reach both the writer and the reader.
void Counts(Tally& t, uint64_t* (&out)[kCounts]) {
    uint64_t* p[kCounts] = {&t.beatsSent,    &t.beatsReceived, &t.beatGaps,       &t.beatDuplicates,
                            &t.beatReorders, &t.statesSent,    &t.statesReceived, &t.stateGaps,
                            &t.stateLate,    &t.botsInRoom,    &t.bots,           &t.disconnects};
    std::copy(std::begin(p), std::end(p), std::begin(out));
}

}  // namespace

bool Tally::Write(const std::string& path) const {
    std::ofstream f(path, std::ios::binary);
    uint64_t* counts[kCounts];
    Counts(const_cast<Tally&>(*this), counts);
    // Twelve counts take 96 bytes, then each sample list follows as a 64-bit length and its 4-byte
    // floats.
    for (uint64_t* c : counts) f.write(reinterpret_cast<const char*>(c), 8);
    for (const auto* v : {&beatLatencyMs, &stateLatencyMs}) {
        const uint64_t n = v->size();
        f.write(reinterpret_cast<const char*>(&n), 8);
        f.write(reinterpret_cast<const char*>(v->data()), static_cast<std::streamsize>(n * 4));
    }
    return static_cast<bool>(f);
}

bool Tally::Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    uint64_t* counts[kCounts];
    Counts(*this, counts);
    for (uint64_t* c : counts) f.read(reinterpret_cast<char*>(c), 8);
    for (auto* v : {&beatLatencyMs, &stateLatencyMs}) {
        uint64_t n = 0;
        f.read(reinterpret_cast<char*>(&n), 8);
        // The length is checked before the resize, so a short or damaged file cannot ask for more
        // than 2^28 floats, 1 GiB.
        if (!f || n > (uint64_t{1} << 28)) return false;
        v->resize(n);
        f.read(reinterpret_cast<char*>(v->data()), static_cast<std::streamsize>(n * 4));
    }
    return static_cast<bool>(f);
}

}  // namespace arena::load
