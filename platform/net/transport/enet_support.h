#pragma once

namespace arena::net {

// Initialises the ENet library once per process (both sides call it); false if it failed.
bool EnsureEnetInitialized();

}  // namespace arena::net
