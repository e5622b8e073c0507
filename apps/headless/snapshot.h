#pragma once

#include <string>
#include <vector>

namespace arena {
class World;
}

namespace arena::headless {

// Which objects a snapshot shows: by name, by tag ("tag:Player") or every object carrying a
// component of a type ("type:PlayerControl"); "*" for every root object; "profile" adds the
// stored profile's five keys.
struct SnapshotQuery {
    std::vector<std::string> selectors;
    bool log = false;  // include the debug log lines said since the last snapshot
};

// One JSON object: frame, game time, scene, and for each selected object its name, tag,
// layer, activity, position, Euler angles and the fields its components show.
std::string Snapshot(World& world, const SnapshotQuery& query, std::size_t& logFrom);

}  // namespace arena::headless
