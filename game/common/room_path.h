#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/ref.h"
#include "platform/core/world_local.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/engine/network_identity.h"

namespace arena {
class Component;
class SceneObject;
class World;
}  // namespace arena

namespace arena::game {

// The two paths of every networked action. In a room, objects are made and removed through the
// networking layer and state changes go to every player as room messages; in single-player
// play (or while no room is joined) the same actions happen here at once. Game components ask
// these questions instead of reading the mode and the network identity themselves.
struct RoomPath {
    // True for single-player play. Written by the menu's online switch; survives scene loads.
    static inline WorldLocal<bool> Offline{true};

    // The room path is taken: the switch says room and a session is in one. Anything else acts
    // locally, as a room message would with nobody to tell.
    static bool InRoom(World& world);

    // Does this copy act (read input, give rewards, make and remove objects for the room):
    // off the room path every copy does; in a room, the copy the local player owns, or the
    // master client's for an object without an owner. A null `view` is an object of this
    // game alone, which acts.
    static bool Acts(World& world, const net::NetworkIdentity* view);

    // A copy of the template: a networked object for every player in a room (null when the
    // room refuses), a local one otherwise.
    static SceneObject* Create(World& world, std::string_view templateName, Vector3 position,
                               Quaternion rotation);
    // As Create, for what the master client makes for the room (enemies, the objects of area
    // spawners, drops): when the master leaves, the next master's copy takes it over instead of
    // the room losing it. `data` travels with the creation to every copy.
    static SceneObject* CreateForRoom(World& world, std::string_view templateName, Vector3 position,
                                      Quaternion rotation, net::RoomArgs data = {});
    // This player makes what belongs to the room: single-player play, or the master client.
    static bool MakesForRoom(World& world);
    // Removes `object`: in a room through the networking layer by the copy that acts for it
    // (the others lose theirs when that removal arrives), locally otherwise.
    static void Destroy(World& world, SceneObject& object);
};

namespace detail {
class RoomMessageBase {
public:
    const std::string& Name() const { return name_; }

protected:
    RoomMessageBase(std::string name, net::Sender who, net::RpcOptions options)
        : name_(std::move(name)), who_(who), options_(options) {}
    // Remembers `self`'s world and the network identity of its object (or of the nearest
    // parent that has one); returns the identity (null if none).
    net::NetworkIdentity* Bind(Component& self);
    // The identity to send through on the room path, or null for a direct call.
    net::NetworkIdentity* RoomView() const;
    // This player's actor number (0 without a networking layer).
    net::ActorNumber LocalActor() const;

    std::string name_;
    net::Sender who_;
    net::RpcOptions options_;
    World* world_ = nullptr;
    Ref<net::NetworkIdentity> view_;
};
}  // namespace detail

// One room message of a component, typed by its arguments, with who may send it and how the
// room keeps it for late joiners. Send goes to every player in a room (this one first, its
// handler running before Send returns) and calls the handler directly anywhere else.
//
//     RoomMessage<std::int32_t> setSkin_{"SetSkin", net::Sender::Owner};
//     void OnCreate() override { setSkin_.Declare(*this, [this](std::int32_t i) { SetSkin(i); }); }
//     ... setSkin_.Send(skin);
template <class... A>
class RoomMessage : public detail::RoomMessageBase {
public:
    using Handler = std::function<void(A...)>;

    RoomMessage(std::string name, net::Sender who, net::RpcOptions options = {})
        : RoomMessageBase(std::move(name), who, options) {}

    // Registers the handler on the network identity of `self`'s object (or of the nearest
    // parent that has one), if there is one. Call it
    // from OnCreate: the handler must be in place before a late join's buffered messages.
    void Declare(Component& self, Handler handler) {
        handler_ = std::move(handler);
        if (net::NetworkIdentity* id = Bind(self)) id->On<A...>(name_, who_, handler_);
    }

    // As Declare, for a handler that needs to know who sent the message: the sender's actor
    // number comes first (this player's own for a direct call).
    using SenderHandler = std::function<void(net::ActorNumber, A...)>;
    void DeclareFrom(Component& self, SenderHandler handler) {
        fromHandler_ = std::move(handler);
        if (net::NetworkIdentity* id = Bind(self))
            id->OnRaw(name_, who_,
                      [h = fromHandler_](const net::RoomArgs& args, net::ActorNumber sender) {
                          return CallFrom(h, args, sender, std::index_sequence_for<A...>{});
                      });
    }

    void Send(A... args) {
        if (net::NetworkIdentity* id = RoomView()) {
            id->RpcWith(options_, name_, std::move(args)...);
            return;
        }
        if (handler_) handler_(std::move(args)...);
        if (fromHandler_) fromHandler_(LocalActor(), std::move(args)...);
    }

private:
    template <std::size_t... I>
    static bool CallFrom(const SenderHandler& h, const net::RoomArgs& args, net::ActorNumber sender,
                         std::index_sequence<I...>) {
        if (args.size() != sizeof...(A)) return false;
        if (!(std::holds_alternative<std::decay_t<A>>(args[I]) && ...)) return false;
        h(sender, std::get<std::decay_t<A>>(args[I])...);
        return true;
    }

    Handler handler_;
    SenderHandler fromHandler_;
};

}  // namespace arena::game
