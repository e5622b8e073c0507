#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/net/wire/messages.h"

namespace arena::net {

// Values by object id in a sorted vector: objects made and destroyed every frame (bullets)
// cost no allocation once it has held as many. Ids mostly grow, so most inserts land last.
template <class V>
class IdMap {
public:
    V* Find(ObjectId id) {
        auto it = Lower(id);
        return it != entries_.end() && it->first == id ? &it->second : nullptr;
    }
    const V* Find(ObjectId id) const { return const_cast<IdMap*>(this)->Find(id); }
    void Set(ObjectId id, V value) {
        auto it = Lower(id);
        if (it != entries_.end() && it->first == id)
            it->second = std::move(value);
        else
            entries_.insert(it, {id, std::move(value)});
    }
    bool Erase(ObjectId id) {
        auto it = Lower(id);
        if (it == entries_.end() || it->first != id) return false;
        entries_.erase(it);
        return true;
    }
    template <class Pred>
    void EraseIf(Pred&& pred) {
        std::erase_if(entries_, [&](const Entry& e) { return pred(e.second); });
    }
    template <class F>
    void ForEach(F&& f) const {
        for (const Entry& e : entries_) f(e.first, e.second);
    }
    void Clear() { entries_.clear(); }

private:
    using Entry = std::pair<ObjectId, V>;
    typename std::vector<Entry>::iterator Lower(ObjectId id) {
        return std::lower_bound(entries_.begin(), entries_.end(), id,
                                [](const Entry& e, ObjectId v) { return e.first < v; });
    }
    std::vector<Entry> entries_;
};

}  // namespace arena::net
