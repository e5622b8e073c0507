#pragma once

namespace arena::physics {

// Routes Bullet's allocations through free lists by block size for the rest of the process,
// so the bodies, shapes, broadphase proxies and contact caches of objects made and destroyed
// every frame (bullets, drops, enemies) reuse the memory of the last ones: a steady game
// allocates nothing in Bullet. Fresh blocks come from the global operator new; blocks are
// never handed back. Call it first thing in main, before anything of Bullet exists: a block
// allocated before cannot be freed after. Later calls do nothing.
void UseBulletBlockPool();

}  // namespace arena::physics
