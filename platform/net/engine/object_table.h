#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/net/room_events.h"

namespace arena::net {

class NetworkIdentity;

// The networked objects of one world by id: a sorted vector, so creating and destroying
// objects allocates nothing once it has held as many (ids mostly grow, so most inserts land at
// the end).
class ObjectTable {
public:
    using Entry = std::pair<ObjectId, Ref<NetworkIdentity>>;

    NetworkIdentity* Find(ObjectId id) const {
        auto it = Lower(id);
        return it != entries_.end() && it->first == id ? it->second.Get() : nullptr;
    }
    void Set(ObjectId id, Ref<NetworkIdentity> ref) {
        auto it = Lower(id);
        if (it != entries_.end() && it->first == id)
            it->second = std::move(ref);
        else
            entries_.insert(it, Entry{id, std::move(ref)});
    }
    void Erase(ObjectId id) {
        auto it = Lower(id);
        if (it != entries_.end() && it->first == id) entries_.erase(it);
    }
    // Forgets the entries whose object is gone.
    void Prune() {
        std::erase_if(entries_, [](const Entry& e) { return !e.second; });
    }
    void Clear() { entries_.clear(); }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry>::const_iterator Lower(ObjectId id) const {
        return std::lower_bound(entries_.begin(), entries_.end(), id,
                                [](const Entry& e, ObjectId v) { return e.first < v; });
    }
    std::vector<Entry>::iterator Lower(ObjectId id) {
        return std::lower_bound(entries_.begin(), entries_.end(), id,
                                [](const Entry& e, ObjectId v) { return e.first < v; });
    }
    std::vector<Entry> entries_;
};

}  // namespace arena::net
