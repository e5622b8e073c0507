#pragma once

#include <string>
#include <vector>

namespace arena {
class Animator;
namespace net {
class NetworkTransform;
}
}  // namespace arena

namespace arena::scenes {

// The owner's animation travels with its pose: the named float and bool parameters (eight
// bools at most), and the state with its time, so that the other copies play what the owner
// plays (swings, knock-backs, attacks and their events) as the owner does. Float parameters
// are blend axes within -4..4; an update with anything out of bounds is refused whole.
void SyncAnimation(net::NetworkTransform& nt, Animator& animator, std::vector<std::string> floats,
                   std::vector<std::string> bools);

}  // namespace arena::scenes
