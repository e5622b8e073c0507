#include "server/core/event_cache.h"

#include <algorithm>

#include "platform/net/wire/byte_io.h"

namespace arena::server {

const EventCache::Object* EventCache::FindObject(net::ObjectId id) const {
    auto it = objectIndex_.find(id);
    return it == objectIndex_.end() ? nullptr : &*it->second;
}

void EventCache::AddObject(Object object) {
    bytes_ += object.encoded.size();
    const net::ObjectId id = object.id;
    objects_.push_back(std::move(object));
    objectIndex_[id] = std::prev(objects_.end());
}

bool EventCache::RemoveObject(net::ObjectId id) {
    auto it = objectIndex_.find(id);
    if (it == objectIndex_.end()) return false;
    bytes_ -= it->second->encoded.size();
    objects_.erase(it->second);
    objectIndex_.erase(it);
    auto byObject = messagesByObject_.find(id);
    if (byObject != messagesByObject_.end()) {
        for (uint64_t seq : byObject->second) {
            auto m = messages_.find(seq);
            if (m != messages_.end()) EraseMessage(m);
        }
        messagesByObject_.erase(byObject);
    }
    return true;
}

std::vector<net::ObjectId> EventCache::ObjectsOwnedBy(net::ActorNumber owner) const {
    std::vector<net::ObjectId> ids;
    for (const Object& o : objects_) {
        if (o.owner == owner) ids.push_back(o.id);
    }
    return ids;
}

void EventCache::EraseMessage(std::map<uint64_t, Message>::iterator it) {
    bytes_ -= it->second.encoded.size();
    if (!it->second.replaceKey.empty()) {
        auto k = messagesByKey_.find(it->second.replaceKey);
        if (k != messagesByKey_.end() && k->second == it->first) messagesByKey_.erase(k);
    }
    messages_.erase(it);
}

void EventCache::AddMessage(Message message) {
    const uint64_t seq = nextSeq_++;
    if (!message.replaceKey.empty()) {
        auto k = messagesByKey_.find(message.replaceKey);
        if (k != messagesByKey_.end()) {
            const uint64_t old = k->second;
            auto m = messages_.find(old);
            if (m != messages_.end()) EraseMessage(m);
            auto& list = messagesByObject_[message.object];
            std::erase(list, old);
        }
        messagesByKey_[message.replaceKey] = seq;
    }
    bytes_ += message.encoded.size();
    messagesByObject_[message.object].push_back(seq);
    messages_.emplace(seq, std::move(message));
}

void EventCache::RebuildObjectIndex() {
    messagesByObject_.clear();
    for (const auto& [seq, m] : messages_) messagesByObject_[m.object].push_back(seq);
}

void EventCache::RemoveMessagesFrom(net::ActorNumber sender) {
    bool any = false;
    for (auto it = messages_.begin(); it != messages_.end();) {
        auto next = std::next(it);
        if (it->second.sender == sender) {
            EraseMessage(it);
            any = true;
        }
        it = next;
    }
    if (any) RebuildObjectIndex();
}

void EventCache::RemoveMessagesAbout(net::ObjectId first, net::ObjectId end) {
    bool any = false;
    for (auto it = messages_.begin(); it != messages_.end();) {
        auto next = std::next(it);
        if (it->second.object >= first && it->second.object < end) {
            EraseMessage(it);
            any = true;
        }
        it = next;
    }
    if (any) RebuildObjectIndex();
}

std::string EventCache::ReplaceKey(net::ObjectId object, std::string_view name,
                                   const net::RoomArgs& args, size_t keyArgCount) {
    std::vector<uint8_t> bytes;
    net::wire::ByteWriter w(bytes);
    w.U32(object);
    w.String(name);
    net::RoomArgs key(args.begin(), args.begin() + std::min(keyArgCount, args.size()));
    net::wire::WriteArgs(w, key);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace arena::server
