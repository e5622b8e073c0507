#pragma once

#include <filesystem>
#include <utility>

#include "platform/core/system.h"
#include "platform/core/world.h"
#include "platform/store/key_value_store.h"

namespace arena::store {

// The world's persistent key-value store, reached by game code through the world.
class StoreSystem final : public System {
public:
    explicit StoreSystem(KeyValueStore store) : store_(std::move(store)) {}
    KeyValueStore& Store() { return store_; }
    // The world's store, or null for a world set up without one.
    static KeyValueStore* Of(World& world) {
        auto* s = world.GetSystem<StoreSystem>();
        return s ? &s->store_ : nullptr;
    }

private:
    KeyValueStore store_;
};

}  // namespace arena::store
