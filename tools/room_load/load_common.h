// Shared by the room-load modes: flags, child processes, /proc figures, and what bots count.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace arena::load {

using Args = std::map<std::string, std::string>;

// --key value and bare --flag; anything else is ignored.
Args ParseArgs(int argc, char** argv, int from);
long GetLong(const Args& a, const std::string& key, long fallback);
double GetDouble(const Args& a, const std::string& key, double fallback);
std::string GetString(const Args& a, const std::string& key, const std::string& fallback);

int64_t NowNs();
// This executable's path, for starting bot processes and finding the service beside it.
std::string SelfPath();
// Forks and execs `args`, pinned to `cpu` when it is not negative.
pid_t Spawn(const std::vector<std::string>& args, int cpu, int cpuCount = 1);
// CPU seconds used so far by a process (user and system), and its resident memory.
double CpuSeconds(pid_t pid);
long RssKiB(pid_t pid);
double Percentile(std::vector<float>& v, double p);

void PutU64(uint8_t* p, uint64_t v);
uint64_t GetU64(const uint8_t* p);

// What every bot process counts, over the live stream only (not a join's replay). Beats are
// the reliable buffered room messages, states the unreliable state updates.
struct Tally {
    uint64_t beatsSent = 0, beatsReceived = 0, beatGaps = 0, beatDuplicates = 0, beatReorders = 0;
    uint64_t statesSent = 0, statesReceived = 0, stateGaps = 0, stateLate = 0;
    uint64_t botsInRoom = 0, bots = 0, disconnects = 0;
    std::vector<float> beatLatencyMs, stateLatencyMs;

    void OnBeat(uint64_t stream, int64_t seq, int64_t sentNs, int64_t startNs);
    void OnState(uint64_t stream, int64_t seq, int64_t sentNs, int64_t startNs);
    // Adds another process's counts and samples.
    void Merge(const Tally& o);
    bool Write(const std::string& path) const;
    bool Read(const std::string& path);

private:
    std::map<uint64_t, int64_t> lastBeat_, lastState_;  // per receiver and sender
};

}  // namespace arena::load
