// The headless runner: runs any registered scene for a number of frames at a fixed frame time,
// with a seed, single-player or against a room service, driven by an input script, and prints
// JSON snapshots of the objects it is asked for.
#include <iostream>
#include <string>

#include "apps/headless/runner.h"
#include "platform/physics/bullet_memory.h"

int main(int argc, char** argv) {
    arena::physics::UseBulletBlockPool();  // before anything of Bullet exists
    arena::headless::RunOptions options;
    std::string error;
    switch (arena::headless::ParseArguments(argc, argv, options, error)) {
        case arena::headless::ParseOutcome::Help:
            arena::headless::PrintHelp(std::cout);
            return 0;
        case arena::headless::ParseOutcome::Error:
            std::cerr << "arena-headless: " << error << "\n";
            return 2;
        case arena::headless::ParseOutcome::Run:
            break;
    }
    return arena::headless::Run(options, std::cout, std::cerr);
}
