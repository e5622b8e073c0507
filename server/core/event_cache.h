#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/wire/messages.h"

namespace arena::server {

// What a late joiner must be told: every living networked object with its creation, and the
// buffered room messages in send order. Entries hold their encoded service message, so a
// replay is a copy. Bounded in count and bytes by the caller's limits.
class EventCache {
public:
    struct Object {
        net::ObjectId id = 0;
        net::ActorNumber owner = 0;
        bool roomObject = false;       // passes to the new master when its owner leaves
        std::vector<uint8_t> encoded;  // ObjectCreated
    };
    struct Message {
        net::ObjectId object = 0;
        net::ActorNumber sender = 0;
        std::string replaceKey;        // empty when the message replaces nothing
        std::vector<uint8_t> encoded;  // RoomMessage
    };

    const Object* FindObject(net::ObjectId id) const;
    void AddObject(Object object);
    // Drops the object and every buffered message about it. False if it was not there.
    bool RemoveObject(net::ObjectId id);
    std::vector<net::ObjectId> ObjectsOwnedBy(net::ActorNumber owner) const;
    // Gives an object a new owner; `encoded` is its creation as a joiner must now get it.
    void TransferObject(net::ObjectId id, net::ActorNumber owner, std::vector<uint8_t> encoded);

    // Appends in send order. A message with a replace key first drops the earlier message of
    // the same key, so only the latest restatement is replayed.
    void AddMessage(Message message);
    void RemoveMessagesFrom(net::ActorNumber sender);
    // As above, but keeps those about the objects for which `keep` says true.
    template <class Keep>
    void RemoveMessagesFrom(net::ActorNumber sender, Keep&& keep) {
        bool any = false;
        for (auto it = messages_.begin(); it != messages_.end();) {
            auto next = std::next(it);
            if (it->second.sender == sender && !keep(it->second.object)) {
                EraseMessage(it);
                any = true;
            }
            it = next;
        }
        if (any) RebuildObjectIndex();
    }
    // Drops the messages about objects with ids in [first, end).
    void RemoveMessagesAbout(net::ObjectId first, net::ObjectId end);
    size_t bytes() const { return bytes_; }
    // Bytes of the objects one actor owns and the messages it sent.
    size_t BytesOf(net::ActorNumber actor) const {
        auto it = bytesBy_.find(actor);
        return it == bytesBy_.end() ? 0 : it->second;
    }
    size_t objectCount() const { return objectIndex_.size(); }
    size_t messageCount() const { return messages_.size(); }

    template <class F>
    void ForEachObject(F&& f) const {
        for (const Object& o : objects_) f(o);
    }
    template <class F>
    void ForEachMessage(F&& f) const {
        for (const auto& [seq, m] : messages_) f(m);
    }

    // `sender` is part of the key, so a replacement only ever replaces what the same player
    // put there; owner-only messages pass 0, as whoever holds the object may restate them.
    static std::string ReplaceKey(net::ObjectId object, net::ActorNumber sender,
                                  std::string_view name, const net::RoomArgs& args,
                                  size_t keyArgCount);

    // Names that the holder of an object has sent owner-only: from then on the service takes
    // them about that object from its holder alone, whatever flags another sender sets.
    void MarkOwnerOnly(net::ObjectId object, std::string_view name);
    bool IsOwnerOnly(net::ObjectId object, std::string_view name) const;

private:
    void EraseMessage(std::map<uint64_t, Message>::iterator it);
    void ForgetOwnerOnly(net::ObjectId object);
    void Count(net::ActorNumber actor, size_t bytes, bool add);
    void RebuildObjectIndex();

    std::list<Object> objects_;  // creation order
    std::unordered_map<net::ObjectId, std::list<Object>::iterator> objectIndex_;
    uint64_t nextSeq_ = 1;
    std::map<uint64_t, Message> messages_;  // send order
    std::unordered_map<net::ObjectId, std::vector<uint64_t>> messagesByObject_;
    std::unordered_map<std::string, uint64_t> messagesByKey_;
    std::unordered_map<net::ObjectId, std::vector<std::string>> ownerOnly_;
    size_t bytes_ = 0;
    std::unordered_map<net::ActorNumber, size_t> bytesBy_;
};

}  // namespace arena::server
