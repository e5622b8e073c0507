#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "apps/headless/snapshot.h"
#include "platform/ads/ads_client.h"
#include "platform/services/game_services.h"

namespace arena::headless {

// What one run of the headless runner does; the command line fills it (see PrintHelp).
struct RunOptions {
    std::string scene;  // empty: GameOnline, or Demo without it
    std::int64_t frames = 300;
    float dt = 1.0f / 60.0f;
    std::uint64_t seed = 1;
    std::string scriptPath;
    std::string online;  // HOST:PORT, empty for single-player play
    std::string storePath;
    std::int64_t every = 0;
    bool hash = false;      // each snapshot carries the state hash of its frame
    bool realtime = false;  // frames paced to the wall clock
    ads::AdOutcome adOutcome = ads::AdOutcome::Completed;
    ads::ReportOrder adReports = ads::ReportOrder::RewardThenDismiss;
    services::SignInOutcome signInOutcome = services::SignInOutcome::Success;
    SnapshotQuery query{{"tag:Player"}, false};
};

enum class ParseOutcome { Run, Help, Error };

// Reads the command line; on Error, `error` names the argument.
ParseOutcome ParseArguments(int argc, const char* const* argv, RunOptions& options,
                            std::string& error);
void PrintHelp(std::ostream& out);

// Runs the scene and writes the snapshots to `out`, one JSON line each, and what went wrong
// to `err`. Returns the process's exit code: 0, 1 for a failure of the run (a bad script, no
// such scene, the room service cut or refused the session), 2 never (arguments are parsed
// before).
int Run(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace arena::headless
