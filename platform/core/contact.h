#pragma once

// Contact records are defined by the physics facility; the core only passes them through to
// components, so forward declarations are all it needs.
namespace arena {
class Collider;
struct Collision;
}  // namespace arena
