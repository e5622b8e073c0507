#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/net/room_events.h"
#include "platform/net/wire/room_arg.h"

namespace arena::net {

class NetworkSystem;

// Who may send a room message to an object.
enum class Sender : std::uint8_t {
    Owner,   // the object's owner (the master client for objects without an owner)
    Master,  // the master client
    Anyone,  // any player of the room
};

struct RpcOptions {
    bool buffered = true;          // late joiners get it
    bool replaces = false;         // a later one of the same key fully replaces it
    std::uint8_t keyArgCount = 0;  // with `replaces`: leading arguments that are the key
};

// The networking handle of one object: its id in the room, its owner, and its room messages.
// An object made without the networking layer (single-player play) is its own: IsMine() is
// true and its room messages run at once, here.
class NetworkIdentity : public Component {
public:
    using RawHandler = std::function<bool(const RoomArgs& args, ActorNumber sender)>;
    using StateHandler = std::function<void(std::span<const std::uint8_t> payload)>;

    ObjectId Id() const { return id_; }
    ActorNumber Owner() const { return owner_; }
    bool IsNetworked() const { return id_ != 0; }
    bool IsMine() const;
    std::string OwnerNickName() const;
    // Makes this a scene object of the room (ids 1 .. 2^20 - 1): the scene builder gives it
    // the same id in every player's game, and the master client answers for it. Scene-wide
    // components that speak to the room (a score, a spawner) carry one.
    bool SetSceneId(ObjectId id);
    // The arguments given when the object was made through the networking layer.
    const RoomArgs& InstantiationData() const { return data_; }

    // Registers the handler of a room message. The layer drops a message whose sender the
    // policy does not allow, or whose arguments do not match the handler's types.
    template <class... A>
    void On(std::string name, Sender who, std::function<void(A...)> handler) {
        OnRaw(std::move(name), who, [handler](const RoomArgs& args, ActorNumber) {
            return Unpack<A...>(args, handler, std::index_sequence_for<A...>{});
        });
    }
    void OnRaw(std::string name, Sender who, RawHandler handler);

    // Sends a room message to every player of the room, this one first: its own handler runs
    // before the call returns.
    template <class... A>
    bool Rpc(std::string_view name, A&&... args) {
        return RpcArgs(name, RoomArgs{RoomArg(std::forward<A>(args))...}, {});
    }
    template <class... A>
    bool RpcWith(const RpcOptions& options, std::string_view name, A&&... args) {
        return RpcArgs(name, RoomArgs{RoomArg(std::forward<A>(args))...}, options);
    }
    bool RpcArgs(std::string_view name, const RoomArgs& args, const RpcOptions& options);

    // Unreliable state for the object's other copies (owner only).
    bool SendState(std::span<const std::uint8_t> payload);
    void OnState(StateHandler handler) { stateHandler_ = std::move(handler); }

    // Called by the networking layer. `senderRoles` is the service's stamp of what the sender
    // was when the service took the message (wire::kSenderWasMaster, kSenderWasHolder); without
    // one (this player's own message, an older service) the room as it stands now decides.
    void Receive(std::string_view name, const RoomArgs& args, ActorNumber sender,
                 std::optional<std::uint8_t> senderRoles = std::nullopt);
    void ReceiveState(ActorNumber sender, std::span<const std::uint8_t> payload);
    std::uint64_t DroppedMessages() const { return dropped_; }

private:
    friend class NetworkSystem;
    struct Handler {
        std::string name;
        Sender who;
        RawHandler fn;
    };

    template <class... A, class F, std::size_t... I>
    static bool Unpack(const RoomArgs& args, const F& f, std::index_sequence<I...>) {
        if (args.size() != sizeof...(A)) return false;
        if (!(std::holds_alternative<std::decay_t<A>>(args[I]) && ...)) return false;
        f(std::get<std::decay_t<A>>(args[I])...);
        return true;
    }
    bool Allowed(Sender who, ActorNumber sender, std::optional<std::uint8_t> senderRoles) const;
    NetworkSystem* System() const;

    ObjectId id_ = 0;
    ActorNumber owner_ = 0;
    RoomArgs data_;
    std::vector<Handler> handlers_;
    StateHandler stateHandler_;
    std::uint64_t dropped_ = 0;
};

}  // namespace arena::net
