#pragma once

#include "platform/core/ref.h"
#include "platform/net/id_map.h"

namespace arena::net {

class NetworkIdentity;

// The networked objects of one world by id (see IdMap: no allocation in steady play).
class ObjectTable {
public:
    NetworkIdentity* Find(ObjectId id) const {
        const Ref<NetworkIdentity>* ref = map_.Find(id);
        return ref ? ref->Get() : nullptr;
    }
    void Set(ObjectId id, Ref<NetworkIdentity> ref) { map_.Set(id, std::move(ref)); }
    void Erase(ObjectId id) { map_.Erase(id); }
    // Forgets the entries whose object is gone.
    void Prune() {
        map_.EraseIf([](const Ref<NetworkIdentity>& r) { return !r; });
    }
    void Clear() { map_.Clear(); }
    template <class F>
    void ForEach(F&& f) const {
        map_.ForEach(f);
    }

private:
    IdMap<Ref<NetworkIdentity>> map_;
};

}  // namespace arena::net
