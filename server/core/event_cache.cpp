/*
 * Stores a room's encoded objects and messages in order of arrival, with a running byte total and
 * a tally per actor. Objects live in a list with an index by id; messages are keyed by a rising
 * sequence number, with further indexes by object and by replace key. Adding and erasing must
 * update the stores, indexes and totals together, so messages leave through EraseMessage and
 * owner-only marks through ForgetOwnerOnly.
 */
#include "server/core/event_cache.h"

#include <algorithm>

#include "platform/net/wire/byte_io.h"

namespace arena::server {

// Gives null for an unknown id; otherwise the pointer leads into the stored list and is good only
// until that object is removed.
const EventCache::Object* EventCache::FindObject(net::ObjectId id) const {
    auto it = objectIndex_.find(id);
    return it == objectIndex_.end() ? nullptr : &*it->second;
}

// The subtraction stops at zero because size_t would wrap round: taking 120 from 100 leaves 0. An
// actor whose tally reaches zero loses its entry.
void EventCache::Count(net::ActorNumber actor, size_t bytes, bool add) {
    size_t& n = bytesBy_[actor];
    n = add ? n + bytes : n - std::min(n, bytes);
    if (n == 0) bytesBy_.erase(actor);
}

void EventCache::AddObject(Object object) {
    bytes_ += object.encoded.size();
    Count(object.owner, object.encoded.size(), true);
    // The id is copied before the move below gives the object away.
    const net::ObjectId id = object.id;
    objects_.push_back(std::move(object));
    // The index keeps list iterators, so objects_ must be a container whose iterators survive
    // other insertions and removals.
    objectIndex_[id] = std::prev(objects_.end());
}

// Each marked name counts against the room's cache like the message that marked it.
constexpr size_t kOwnerOnlyEntryBytes = 16;

// Marking a name twice has no effect, so it is charged once. A name of four characters adds 4 + 16
// = 20 bytes to the room's total, and nothing to an actor's tally.
void EventCache::MarkOwnerOnly(net::ObjectId object, std::string_view name) {
    std::vector<std::string>& names = ownerOnly_[object];
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    names.emplace_back(name);
    bytes_ += name.size() + kOwnerOnlyEntryBytes;
}

bool EventCache::IsOwnerOnly(net::ObjectId object, std::string_view name) const {
    auto it = ownerOnly_.find(object);
    return it != ownerOnly_.end() &&
           std::find(it->second.begin(), it->second.end(), name) != it->second.end();
}

void EventCache::ForgetOwnerOnly(net::ObjectId object) {
    auto it = ownerOnly_.find(object);
    if (it == ownerOnly_.end()) return;
    // Takes back exactly what MarkOwnerOnly added for each name.
    for (const std::string& name : it->second) bytes_ -= name.size() + kOwnerOnlyEntryBytes;
    ownerOnly_.erase(it);
}

bool EventCache::RemoveObject(net::ObjectId id) {
    auto it = objectIndex_.find(id);
    if (it == objectIndex_.end()) return false;
    ForgetOwnerOnly(id);
    // The sizes and owner are read through the list entry, so both totals must be adjusted before
    // it is erased.
    bytes_ -= it->second->encoded.size();
    Count(it->second->owner, it->second->encoded.size(), false);
    objects_.erase(it->second);
    objectIndex_.erase(it);
    auto byObject = messagesByObject_.find(id);
    if (byObject != messagesByObject_.end()) {
        // EraseMessage does not touch messagesByObject_, so this list stays valid during the walk
        // and is dropped whole afterwards.
        for (uint64_t seq : byObject->second) {
            auto m = messages_.find(seq);
            if (m != messages_.end()) EraseMessage(m);
        }
        messagesByObject_.erase(byObject);
    }
    return true;
}

// The ids are copies in list order, so a caller can remove objects while going through them.
std::vector<net::ObjectId> EventCache::ObjectsOwnedBy(net::ActorNumber owner) const {
    std::vector<net::ObjectId> ids;
    for (const Object& o : objects_) {
        if (o.owner == owner) ids.push_back(o.id);
    }
    return ids;
}

// Leaves the number in messagesByObject_; the caller must take it out there or rebuild that index.
void EventCache::EraseMessage(std::map<uint64_t, Message>::iterator it) {
    bytes_ -= it->second.encoded.size();
    Count(it->second.sender, it->second.encoded.size(), false);
    if (!it->second.replaceKey.empty()) {
        auto k = messagesByKey_.find(it->second.replaceKey);
        // The key is dropped only while it still points at this message, so a newer message's
        // entry survives.
        if (k != messagesByKey_.end() && k->second == it->first) messagesByKey_.erase(k);
    }
    messages_.erase(it);
}

// A message with a replace key takes the place of the earlier one with that key, but goes to the
// end of the order. If key K held 7 and the next number is 12, message 7 is erased, K points to
// 12, and the object's list loses 7 and gains 12. An empty key replaces nothing.
void EventCache::AddMessage(Message message) {
    const uint64_t seq = nextSeq_++;
    if (!message.replaceKey.empty()) {
        auto k = messagesByKey_.find(message.replaceKey);
        if (k != messagesByKey_.end()) {
            // Copied first, because EraseMessage can erase the entry k points to.
            const uint64_t old = k->second;
            auto m = messages_.find(old);
            if (m != messages_.end()) EraseMessage(m);
            auto& list = messagesByObject_[message.object];
            std::erase(list, old);
        }
        messagesByKey_[message.replaceKey] = seq;
    }
    bytes_ += message.encoded.size();
    Count(message.sender, message.encoded.size(), true);
    messagesByObject_[message.object].push_back(seq);
    messages_.emplace(seq, std::move(message));
}

void EventCache::RebuildObjectIndex() {
    messagesByObject_.clear();
    // The map is walked in rising sequence order, so each object's list comes out in order of
    // arrival.
    for (const auto& [seq, m] : messages_) messagesByObject_[m.object].push_back(seq);
}

void EventCache::RemoveMessagesFrom(net::ActorNumber sender) {
    RemoveMessagesFrom(sender, [](net::ObjectId) { return false; });
}

void EventCache::TransferObject(net::ObjectId id, net::ActorNumber owner,
                                std::vector<uint8_t> encoded) {
    auto it = objectIndex_.find(id);
    if (it == objectIndex_.end()) return;
    bytes_ -= it->second->encoded.size();
    bytes_ += encoded.size();
    it->second->owner = owner;
    it->second->encoded = std::move(encoded);
}

// The range includes first but not end: 1000 to 2000 covers 1999 and leaves 2000. The objects
// themselves stay; their messages and owner-only marks go.
void EventCache::RemoveMessagesAbout(net::ObjectId first, net::ObjectId end) {
    for (auto it = ownerOnly_.begin(); it != ownerOnly_.end();) {
        // Taken beforehand, since ForgetOwnerOnly erases the current entry.
        auto next = std::next(it);
        if (it->first >= first && it->first < end) ForgetOwnerOnly(it->first);
        it = next;
    }
    bool any = false;
    for (auto it = messages_.begin(); it != messages_.end();) {
        auto next = std::next(it);
        if (it->second.object >= first && it->second.object < end) {
            EraseMessage(it);
            any = true;
        }
        it = next;
    }
    // One rebuild after the loop replaces trimming a list for each erased message.
    if (any) RebuildObjectIndex();
}

// Messages share a key when object, sender, name and the first keyArgCount arguments agree. The
// object is part of the key, so AddMessage finds the replaced message in the same object's list.
std::string EventCache::ReplaceKey(net::ObjectId object, net::ActorNumber sender,
                                   std::string_view name, const net::RoomArgs& args,
                                   size_t keyArgCount) {
    std::vector<uint8_t> bytes;
    net::wire::ByteWriter w(bytes);
    w.U32(object);
    w.U32(sender);
    w.String(name);
    // Asking for more key arguments than were sent uses those there are: 3 asked with 2 sent gives
    // 2.
    net::RoomArgs key(args.begin(), args.begin() + std::min(keyArgCount, args.size()));
    net::wire::WriteArgs(w, key);
    // The string is a container for raw bytes and may hold zeros, so it is built by range, not as
    // C text.
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace arena::server
