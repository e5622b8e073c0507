/*
 * Turns client and service messages into length-prefixed records and back. Each message has a
 * Fields list, run with Out to write or with In to read, and a Check for its meaning. Encoding
 * checks first and then appends a two-byte length, a kind byte and the fields, so several records
 * can share one frame. On receipt FrameReader cuts the frame into bodies, and the decode functions
 * choose the type from the kind byte, read the fields, and run the same Check before handing the
 * message over.
 */
#include "platform/net/wire/messages.h"

#include <cmath>
#include <type_traits>

#include "platform/net/wire/byte_io.h"
#include "platform/net/wire/limits.h"
#include "platform/net/wire/names.h"

namespace arena::net::wire {
namespace {

// One field list per message serves both directions: the writer and the reader walk the
// same `Fields` function, so the two can never disagree on the layout.
class Out {
public:
    // The methods take mutable references because In has to fill the same fields; one Fields
    // template can then be compiled with either class.
    explicit Out(ByteWriter& w) : w_(w) {}
    void U8(uint8_t& v) { w_.U8(v); }
    void Bool(bool& v) { w_.Bool(v); }
    void U16(uint16_t& v) { w_.U16(v); }
    void U32(uint32_t& v) { w_.U32(v); }
    void U64(uint64_t& v) { w_.U64(v); }
    template <class E>
    void Enum16(E& e) {
        w_.U16(static_cast<uint16_t>(e));
    }
    template <class E>
    void Enum8(E& e) {
        w_.U8(static_cast<uint8_t>(e));
    }
    void Vec3(Vector3& v) { w_.Vec3(v); }
    void Quat(Quaternion& q) { w_.Quat(q); }
    // The limit is ignored when writing. In applies it on the receiving side, and Check has
    // already looked at the message before Out sees it.
    void Str(std::string& s, size_t) { w_.String(s); }
    // A field added at the end of a message: absent when empty, so older peers read it as before.
    void TrailingStr(std::string& s, size_t) {
        if (!s.empty()) w_.String(s);
    }
    // An unset value writes nothing at all. The field can only stand last in a message, because
    // the reader takes whatever byte is left as its value.
    void TrailingU8(std::optional<uint8_t>& v) {
        if (v) w_.U8(*v);
    }
    void Blob(Bytes& b, size_t) { w_.Blob(b); }
    void Args(RoomArgs& a) { WriteArgs(w_, a); }
    void Players(std::vector<PlayerInfo>& p) {
        // Check has already held the list to kMaxPlayersPerRoom, so the count fits in one byte.
        w_.U8(static_cast<uint8_t>(p.size()));
        for (PlayerInfo& i : p) {
            w_.U32(i.actor);
            w_.String(i.nickname);
        }
    }

private:
    ByteWriter& w_;
};

// The results of the reads are not looked at here. ByteReader keeps the first failure and refuses
// everything after it, and DecodeAs asks for the error once the whole field list has run.
class In {
public:
    explicit In(ByteReader& r) : r_(r) {}
    void U8(uint8_t& v) { r_.U8(v); }
    void Bool(bool& v) { r_.Bool(v); }
    void U16(uint16_t& v) { r_.U16(v); }
    void U32(uint32_t& v) { r_.U32(v); }
    void U64(uint64_t& v) { r_.U64(v); }
    template <class E>
    void Enum16(E& e) {
        // Starts at 0 so that a failed read still casts a defined value. Neither this nor Check
        // tests the range, so the enum may end up with a value that has no enumerator.
        uint16_t v = 0;
        r_.U16(v);
        e = static_cast<E>(v);
    }
    template <class E>
    void Enum8(E& e) {
        uint8_t v = 0;
        r_.U8(v);
        e = static_cast<E>(v);
    }
    void Vec3(Vector3& v) { r_.Vec3(v); }
    void Quat(Quaternion& q) { r_.Quat(q); }
    void Str(std::string& s, size_t max) { r_.String(s, max); }
    // A message from an older peer ends before this field, and Remaining also gives 0 after a
    // failure; in both cases the string keeps its default.
    void TrailingStr(std::string& s, size_t max) {
        if (r_.Remaining() < 2) return;  // absent; a stray byte is left for the trailing check
        // Present means not empty: an empty one would not encode back to the same bytes.
        if (r_.String(s, max) && s.empty()) r_.Fail(WireError::kBadValue);
    }
    void TrailingU8(std::optional<uint8_t>& v) {
        uint8_t byte = 0;
        // A byte of 0 that is present sets the optional to 0, which stays distinct from an absent
        // field.
        if (r_.Remaining() >= 1 && r_.U8(byte)) v = byte;
    }
    void Blob(Bytes& b, size_t max) { r_.Blob(b, max); }
    void Args(RoomArgs& a) { ReadArgs(r_, a); }
    void Players(std::vector<PlayerInfo>& p) {
        uint8_t n = 0;
        if (!r_.U8(n)) return;
        // Tested before the resize, so a count byte of 255 creates no entries.
        if (n > kMaxPlayersPerRoom) {
            r_.Fail(WireError::kTooMany);
            return;
        }
        p.resize(n);
        // The loop has at most kMaxPlayersPerRoom turns, so it needs no exit after a failed read;
        // the remaining reads fail at once.
        for (PlayerInfo& i : p) {
            r_.U32(i.actor);
            r_.String(i.nickname, kMaxNicknameBytes);
        }
    }

private:
    ByteReader& r_;
};

// ---- Field lists ----

template <class IO>
void Fields(IO& io, Hello& m) {
    // The order of the calls is the order on the wire, here and in the lists below, so moving one
    // changes the protocol in both directions. With a key of 3 bytes and a nickname of 2, the
    // fields take 2 + 5 + 4 + 8 = 19 bytes, since each string has a two-byte length.
    io.U16(m.protocolVersion);
    io.Str(m.appKey, kMaxAppKeyBytes);
    io.Str(m.nickname, kMaxNicknameBytes);
    io.U64(m.ticket);
}
// Messages without fields still need a list, because EncodeAny and DecodeAs call Fields for every
// type. As nothing is read, any byte after the kind is then reported as trailing.
template <class IO>
void Fields(IO&, GetRoomCount&) {}
template <class IO>
void Fields(IO&, JoinRandomRoom&) {}
template <class IO>
void Fields(IO& io, CreateRoom& m) {
    io.Str(m.name, kMaxRoomNameBytes);
    io.U8(m.maxPlayers);
    io.Bool(m.open);
}
template <class IO>
void Fields(IO&, LeaveRoom&) {}
template <class IO>
void Fields(IO& io, SetNickname& m) {
    io.Str(m.nickname, kMaxNicknameBytes);
}
template <class IO>
void Fields(IO& io, Instantiate& m) {
    // InstantiateRoomObject is written and read through this list as well; the kind byte tells the
    // two apart.
    io.U32(m.objectId);
    io.Str(m.templateName, kMaxTemplateNameBytes);
    io.Vec3(m.position);
    io.Quat(m.rotation);
    io.Args(m.args);
}
template <class IO>
void Fields(IO& io, Destroy& m) {
    io.U32(m.objectId);
}
template <class IO>
void Fields(IO& io, SendRoomMessage& m) {
    io.U32(m.objectId);
    io.Str(m.name, kMaxMessageNameBytes);
    // Flags and key count are carried as plain bytes. Check ties them to each other and to the
    // number of arguments.
    io.U8(m.flags);
    io.U8(m.keyArgCount);
    io.Args(m.args);
}
template <class IO>
void Fields(IO& io, SendState& m) {
    io.U32(m.objectId);
    // The largest body is 1 + 4 + 2 + 256 = 263 bytes: kind, object id, payload length and
    // payload.
    io.Blob(m.payload, kMaxStatePayloadBytes);
}
template <class IO>
void Fields(IO& io, SetScene& m) {
    io.Str(m.name, kMaxSceneNameBytes);
}

template <class IO>
void Fields(IO& io, Welcome& m) {
    io.U16(m.protocolVersion);
}
template <class IO>
void Fields(IO& io, RoomCount& m) {
    io.U32(m.count);
}
template <class IO>
void Fields(IO& io, JoinFailed& m) {
    io.Enum16(m.code);
    io.Str(m.message, kMaxReasonBytes);
}
template <class IO>
void Fields(IO& io, Redirect& m) {
    io.U16(m.port);
    io.U64(m.ticket);
    // Has to stay last. With an empty host the fields end after the 10 bytes of port and ticket,
    // which is the layout an older peer reads.
    io.TrailingStr(m.host, kMaxHostBytes);
}
template <class IO>
void Fields(IO& io, RoomJoined& m) {
    io.Str(m.roomName, kMaxRoomNameBytes);
    io.U8(m.maxPlayers);
    io.Bool(m.open);
    io.U32(m.actor);
    io.U32(m.masterActor);
    io.Str(m.scene, kMaxSceneNameBytes);
    io.U32(m.idFirst);
    io.U32(m.idCount);
    io.Players(m.players);
}
template <class IO>
void Fields(IO& io, IdGrant& m) {
    io.U32(m.first);
    io.U32(m.count);
}
template <class IO>
void Fields(IO& io, PlayerEntered& m) {
    // PlayerRenamed has the same layout, so only the kind byte separates the two.
    io.U32(m.player.actor);
    io.Str(m.player.nickname, kMaxNicknameBytes);
}
template <class IO>
void Fields(IO& io, PlayerLeft& m) {
    io.U32(m.actor);
}
template <class IO>
void Fields(IO& io, PlayerRenamed& m) {
    io.U32(m.player.actor);
    io.Str(m.player.nickname, kMaxNicknameBytes);
}
template <class IO>
void Fields(IO& io, MasterChanged& m) {
    io.U32(m.actor);
}
template <class IO>
void Fields(IO& io, ObjectCreated& m) {
    io.U32(m.objectId);
    io.Str(m.templateName, kMaxTemplateNameBytes);
    io.U32(m.owner);
    io.Vec3(m.position);
    io.Quat(m.rotation);
    io.Args(m.args);
}
template <class IO>
void Fields(IO& io, ObjectDestroyed& m) {
    io.U32(m.objectId);
}
template <class IO>
void Fields(IO& io, ObjectOwnerChanged& m) {
    io.U32(m.objectId);
    io.U32(m.owner);
}
template <class IO>
void Fields(IO& io, RoomMessage& m) {
    // Unlike SendRoomMessage, this carries the sender in place of the flags and the key count.
    io.U32(m.objectId);
    io.Str(m.name, kMaxMessageNameBytes);
    io.U32(m.sender);
    io.Args(m.args);
    // Version 1 ends after the arguments. The optional byte is simply missing there, and the
    // decoder leaves it unset instead of reporting a truncated message.
    io.TrailingU8(m.senderRoles);
}
template <class IO>
void Fields(IO& io, StateUpdate& m) {
    io.U32(m.objectId);
    io.U32(m.sender);
    io.Blob(m.payload, kMaxStatePayloadBytes);
}
template <class IO>
void Fields(IO& io, SceneLoad& m) {
    io.Str(m.name, kMaxSceneNameBytes);
}
template <class IO>
void Fields(IO&, JoinComplete&) {}
template <class IO>
void Fields(IO& io, Refused& m) {
    io.Enum8(m.request);
    io.Enum16(m.code);
    io.Str(m.message, kMaxReasonBytes);
}
template <class IO>
void Fields(IO&, LeftRoom&) {}
template <class IO>
void Fields(IO& io, Closing& m) {
    io.Enum16(m.code);
    io.Str(m.reason, kMaxReasonBytes);
}

// ---- Meaning checks, after the layout: names, flags, counts ----
// Room names are only checked for length here: the service answers a bad one with JoinFailed.

WireError Check(const Hello& m) {
    // When decoding, In has already refused a longer key. This test serves Encode, since Out
    // ignores the limits.
    if (m.appKey.size() > kMaxAppKeyBytes) return WireError::kTooLong;
    return IsValidNickname(m.nickname) ? WireError::kNone : WireError::kBadText;
}
WireError Check(const GetRoomCount&) {
    return WireError::kNone;
}
WireError Check(const JoinRandomRoom&) {
    return WireError::kNone;
}
WireError Check(const CreateRoom& m) {
    return m.name.size() <= kMaxRoomNameBytes ? WireError::kNone : WireError::kTooLong;
}
WireError Check(const LeaveRoom&) {
    return WireError::kNone;
}
WireError Check(const SetNickname& m) {
    return IsValidNickname(m.nickname) ? WireError::kNone : WireError::kBadText;
}
// ByteReader refuses non-finite floats by itself, so the two Finite tests matter when encoding:
// they stop a message that the receiver would reject.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

WireError Check(const Instantiate& m) {
    if (!IsValidTemplateName(m.templateName)) return WireError::kBadName;
    if (!Finite(m.position) || !Finite(m.rotation)) return WireError::kBadValue;
    return ArgsAreValid(m.args) ? WireError::kNone : WireError::kBadValue;
}
WireError Check(const Destroy&) {
    return WireError::kNone;
}
WireError Check(const SendRoomMessage& m) {
    if (!IsValidMessageName(m.name)) return WireError::kBadName;
    // A bit outside the known flags refuses the whole message rather than being ignored, so a new
    // flag has to be added to kMessageKnownFlags before it can be sent or received.
    if ((m.flags & ~kMessageKnownFlags) != 0) return WireError::kBadValue;
    const bool replaces = (m.flags & kMessageReplaces) != 0;
    // Replacing is allowed only together with buffering, and a key count only together with
    // replacing. With three arguments, a replacing message may name 0 to 3 of them as its key,
    // while any other message must say 0.
    if (replaces && (m.flags & kMessageBuffered) == 0) return WireError::kBadValue;
    if (!replaces && m.keyArgCount != 0) return WireError::kBadValue;
    if (m.keyArgCount > m.args.size()) return WireError::kBadValue;
    return ArgsAreValid(m.args) ? WireError::kNone : WireError::kBadValue;
}
WireError Check(const SendState& m) {
    return m.payload.size() <= kMaxStatePayloadBytes ? WireError::kNone : WireError::kTooLong;
}
WireError Check(const SetScene& m) {
    return IsValidSceneName(m.name) ? WireError::kNone : WireError::kBadName;
}

WireError Check(const Welcome&) {
    return WireError::kNone;
}
WireError Check(const RoomCount&) {
    return WireError::kNone;
}
WireError Check(const JoinFailed& m) {
    return IsCleanText(m.message) ? WireError::kNone : WireError::kBadText;
}
WireError Check(const Redirect& m) {
    // An empty host is the absent trailing field, so it skips the name test.
    if (!m.host.empty() && !IsValidHost(m.host)) return WireError::kBadName;
    // A zero port or ticket is refused in both directions.
    return m.port != 0 && m.ticket != 0 ? WireError::kNone : WireError::kBadValue;
}
WireError Check(const RoomJoined& m) {
    if (!IsValidRoomName(m.roomName)) return WireError::kBadName;
    if (!m.scene.empty() && !IsValidSceneName(m.scene)) return WireError::kBadName;
    // In stops a longer list before this point when decoding. When encoding, this test is what
    // lets Out write the count as a single byte.
    if (m.players.size() > kMaxPlayersPerRoom) return WireError::kTooMany;
    for (const PlayerInfo& p : m.players) {
        if (!IsValidNickname(p.nickname)) return WireError::kBadText;
    }
    return WireError::kNone;
}
WireError Check(const IdGrant&) {
    return WireError::kNone;
}
WireError Check(const PlayerEntered& m) {
    return IsValidNickname(m.player.nickname) ? WireError::kNone : WireError::kBadText;
}
WireError Check(const PlayerLeft&) {
    return WireError::kNone;
}
WireError Check(const PlayerRenamed& m) {
    return IsValidNickname(m.player.nickname) ? WireError::kNone : WireError::kBadText;
}
WireError Check(const MasterChanged&) {
    return WireError::kNone;
}
WireError Check(const ObjectCreated& m) {
    if (!IsValidTemplateName(m.templateName)) return WireError::kBadName;
    if (!Finite(m.position) || !Finite(m.rotation)) return WireError::kBadValue;
    return ArgsAreValid(m.args) ? WireError::kNone : WireError::kBadValue;
}
WireError Check(const ObjectDestroyed&) {
    return WireError::kNone;
}
WireError Check(const ObjectOwnerChanged& m) {
    // An owner of 0 is refused here, whereas the check for ObjectCreated places no condition on
    // its owner.
    return m.owner != 0 ? WireError::kNone : WireError::kBadValue;
}
WireError Check(const RoomMessage& m) {
    if (!IsValidMessageName(m.name)) return WireError::kBadName;
    // Unset roles pass, as a version 1 message has none. When they are set, every bit must be a
    // known one.
    if (m.senderRoles && (*m.senderRoles & ~kSenderKnownRoles) != 0) return WireError::kBadValue;
    return ArgsAreValid(m.args) ? WireError::kNone : WireError::kBadValue;
}
WireError Check(const StateUpdate& m) {
    return m.payload.size() <= kMaxStatePayloadBytes ? WireError::kNone : WireError::kTooLong;
}
WireError Check(const SceneLoad& m) {
    return IsValidSceneName(m.name) ? WireError::kNone : WireError::kBadName;
}
WireError Check(const JoinComplete&) {
    return WireError::kNone;
}
WireError Check(const Refused& m) {
    return IsCleanText(m.message) ? WireError::kNone : WireError::kBadText;
}
WireError Check(const LeftRoom&) {
    return WireError::kNone;
}
WireError Check(const Closing& m) {
    return IsCleanText(m.reason) ? WireError::kNone : WireError::kBadText;
}

// ---- Kinds ----

template <class T>
constexpr MessageKind kKind = MessageKind::kHello;
// Every message type needs its own line in this list. The primary template answers kHello, so a
// type without a specialization would still compile and go out with Hello's kind byte.
template <>
constexpr MessageKind kKind<Hello> = MessageKind::kHello;
template <>
constexpr MessageKind kKind<GetRoomCount> = MessageKind::kGetRoomCount;
template <>
constexpr MessageKind kKind<JoinRandomRoom> = MessageKind::kJoinRandomRoom;
template <>
constexpr MessageKind kKind<CreateRoom> = MessageKind::kCreateRoom;
template <>
constexpr MessageKind kKind<LeaveRoom> = MessageKind::kLeaveRoom;
template <>
constexpr MessageKind kKind<SetNickname> = MessageKind::kSetNickname;
template <>
constexpr MessageKind kKind<Instantiate> = MessageKind::kInstantiate;
// A specialization matches the exact type only, so this message needs its own kind although it
// shares Instantiate's fields.
template <>
constexpr MessageKind kKind<InstantiateRoomObject> = MessageKind::kInstantiateRoomObject;
template <>
constexpr MessageKind kKind<Destroy> = MessageKind::kDestroy;
template <>
constexpr MessageKind kKind<SendRoomMessage> = MessageKind::kSendRoomMessage;
template <>
constexpr MessageKind kKind<SendState> = MessageKind::kSendState;
template <>
constexpr MessageKind kKind<SetScene> = MessageKind::kSetScene;
template <>
constexpr MessageKind kKind<Welcome> = MessageKind::kWelcome;
template <>
constexpr MessageKind kKind<RoomCount> = MessageKind::kRoomCount;
template <>
constexpr MessageKind kKind<JoinFailed> = MessageKind::kJoinFailed;
template <>
constexpr MessageKind kKind<Redirect> = MessageKind::kRedirect;
template <>
constexpr MessageKind kKind<RoomJoined> = MessageKind::kRoomJoined;
template <>
constexpr MessageKind kKind<IdGrant> = MessageKind::kIdGrant;
template <>
constexpr MessageKind kKind<PlayerEntered> = MessageKind::kPlayerEntered;
template <>
constexpr MessageKind kKind<PlayerLeft> = MessageKind::kPlayerLeft;
template <>
constexpr MessageKind kKind<PlayerRenamed> = MessageKind::kPlayerRenamed;
template <>
constexpr MessageKind kKind<MasterChanged> = MessageKind::kMasterChanged;
template <>
constexpr MessageKind kKind<ObjectCreated> = MessageKind::kObjectCreated;
template <>
constexpr MessageKind kKind<ObjectDestroyed> = MessageKind::kObjectDestroyed;
template <>
constexpr MessageKind kKind<RoomMessage> = MessageKind::kRoomMessage;
template <>
constexpr MessageKind kKind<StateUpdate> = MessageKind::kStateUpdate;
template <>
constexpr MessageKind kKind<SceneLoad> = MessageKind::kSceneLoad;
template <>
constexpr MessageKind kKind<JoinComplete> = MessageKind::kJoinComplete;
template <>
constexpr MessageKind kKind<Refused> = MessageKind::kRefused;
template <>
constexpr MessageKind kKind<LeftRoom> = MessageKind::kLeftRoom;
template <>
constexpr MessageKind kKind<Closing> = MessageKind::kClosing;
template <>
constexpr MessageKind kKind<ObjectOwnerChanged> = MessageKind::kObjectOwnerChanged;

// Appends one record to `out`, which may already hold others. On false, `out` has the same
// contents as before the call, so the caller can keep the frame it was building.
template <class Variant>
bool EncodeAny(const Variant& m, std::vector<uint8_t>& out, size_t maxBytes) {
    return std::visit(
        [&out, maxBytes](const auto& msg) {
            using T = std::decay_t<decltype(msg)>;
            // Comes before the first write, so a message refused here needs no undoing.
            if (Check(msg) != WireError::kNone) return false;
            const size_t start = out.size();
            ByteWriter w(out);
            // Reserves the length, which is known only once the fields are written. LeaveRoom,
            // having no fields, ends up with a length of 1 and takes three bytes in all.
            w.U16(0);
            w.U8(static_cast<uint8_t>(kKind<T>));
            Out io(w);
            // The cast only satisfies the signature shared with In; Out reads the fields and
            // writes them to the buffer.
            Fields(io, const_cast<T&>(msg));
            // The length covers the kind byte and the fields but not its own two bytes, which
            // matches the body that FrameReader hands out.
            const size_t length = out.size() - start - 2;
            if (length > maxBytes) {
                // Cuts off just this message; the records before `start` stay.
                out.resize(start);
                return false;
            }
            // Both limits passed in are far below 65536, so the cast loses nothing.
            w.PatchU16(start, static_cast<uint16_t>(length));
            return true;
        },
        m);
}

template <class T, class Variant>
WireError DecodeAs(ByteReader& r, Variant& out) {
    // Filled separately and moved into `out` only after all the tests, so a half-read message is
    // never handed over.
    T msg{};
    // State messages come many a frame: the payload buffer of the last one decoded into
    // `out` is reused, so that a steady stream of them allocates nothing.
    if constexpr (requires { msg.payload.clear(); }) {
        // Null when `out` holds another type, and the payload then starts with a buffer of its
        // own. After a swap, a decode that fails leaves the old message in `out` without its
        // payload, so callers must not go on using it.
        if (T* last = std::get_if<T>(&out)) {
            msg.payload.swap(last->payload);
            msg.payload.clear();
        }
    }
    In io(r);
    Fields(io, msg);
    // Has to come before the trailing test: Remaining returns 0 after a failure, which would look
    // like a message read to its end.
    if (r.failed()) return r.error();
    if (r.Remaining() != 0) return WireError::kTrailingBytes;
    // Runs only on a message whose layout was read completely, so it never judges fields left at
    // their defaults by a failed read.
    const WireError e = Check(msg);
    if (e != WireError::kNone) return e;
    out = std::move(msg);
    return WireError::kNone;
}

}  // namespace

// The client's limit is 4096 - 64 = 4032 bytes, kind byte included.
bool Encode(const ClientMessage& m, std::vector<uint8_t>& out) {
    return EncodeAny(m, out, kMaxClientMessageBytes);
}
bool Encode(const ServiceMessage& m, std::vector<uint8_t>& out) {
    return EncodeAny(m, out, kMaxMessageBytes);
}

// The kind follows from the type the variant holds, so it needs no stored field that could
// disagree with it.
MessageKind KindOf(const ClientMessage& m) {
    return std::visit([](const auto& v) { return kKind<std::decay_t<decltype(v)>>; }, m);
}
MessageKind KindOf(const ServiceMessage& m) {
    return std::visit([](const auto& v) { return kKind<std::decay_t<decltype(v)>>; }, m);
}

// `body` starts at the kind byte, without the length prefix. An empty one gives kTruncated, from
// the failed read of the kind.
WireError DecodeClientMessage(std::span<const uint8_t> body, ClientMessage& out) {
    if (body.size() > kMaxClientMessageBytes) return WireError::kTooLong;
    ByteReader r(body);
    uint8_t kind = 0;
    if (!r.U8(kind)) return r.error();
    // The byte may match no enumerator, and then the default case answers. Kinds that only the
    // service sends have no case here, so they too are refused as unknown. A new client message
    // needs a case as well as its Fields, Check and kKind.
    switch (static_cast<MessageKind>(kind)) {
        case MessageKind::kHello:
            return DecodeAs<Hello>(r, out);
        case MessageKind::kGetRoomCount:
            return DecodeAs<GetRoomCount>(r, out);
        case MessageKind::kJoinRandomRoom:
            return DecodeAs<JoinRandomRoom>(r, out);
        case MessageKind::kCreateRoom:
            return DecodeAs<CreateRoom>(r, out);
        case MessageKind::kLeaveRoom:
            return DecodeAs<LeaveRoom>(r, out);
        case MessageKind::kSetNickname:
            return DecodeAs<SetNickname>(r, out);
        case MessageKind::kInstantiate:
            return DecodeAs<Instantiate>(r, out);
        case MessageKind::kDestroy:
            return DecodeAs<Destroy>(r, out);
        case MessageKind::kSendRoomMessage:
            return DecodeAs<SendRoomMessage>(r, out);
        case MessageKind::kSendState:
            return DecodeAs<SendState>(r, out);
        case MessageKind::kSetScene:
            return DecodeAs<SetScene>(r, out);
        case MessageKind::kInstantiateRoomObject:
            return DecodeAs<InstantiateRoomObject>(r, out);
        default:
            return WireError::kUnknownKind;
    }
}

// The counterpart for the other direction, with the larger limit. Client kinds are unknown here,
// so neither side can decode a message meant for the other.
WireError DecodeServiceMessage(std::span<const uint8_t> body, ServiceMessage& out) {
    if (body.size() > kMaxMessageBytes) return WireError::kTooLong;
    ByteReader r(body);
    uint8_t kind = 0;
    if (!r.U8(kind)) return r.error();
    switch (static_cast<MessageKind>(kind)) {
        case MessageKind::kWelcome:
            return DecodeAs<Welcome>(r, out);
        case MessageKind::kRoomCount:
            return DecodeAs<RoomCount>(r, out);
        case MessageKind::kJoinFailed:
            return DecodeAs<JoinFailed>(r, out);
        case MessageKind::kRedirect:
            return DecodeAs<Redirect>(r, out);
        case MessageKind::kRoomJoined:
            return DecodeAs<RoomJoined>(r, out);
        case MessageKind::kIdGrant:
            return DecodeAs<IdGrant>(r, out);
        case MessageKind::kPlayerEntered:
            return DecodeAs<PlayerEntered>(r, out);
        case MessageKind::kPlayerLeft:
            return DecodeAs<PlayerLeft>(r, out);
        case MessageKind::kPlayerRenamed:
            return DecodeAs<PlayerRenamed>(r, out);
        case MessageKind::kMasterChanged:
            return DecodeAs<MasterChanged>(r, out);
        case MessageKind::kObjectCreated:
            return DecodeAs<ObjectCreated>(r, out);
        case MessageKind::kObjectDestroyed:
            return DecodeAs<ObjectDestroyed>(r, out);
        case MessageKind::kRoomMessage:
            return DecodeAs<RoomMessage>(r, out);
        case MessageKind::kStateUpdate:
            return DecodeAs<StateUpdate>(r, out);
        case MessageKind::kSceneLoad:
            return DecodeAs<SceneLoad>(r, out);
        case MessageKind::kJoinComplete:
            return DecodeAs<JoinComplete>(r, out);
        case MessageKind::kRefused:
            return DecodeAs<Refused>(r, out);
        case MessageKind::kLeftRoom:
            return DecodeAs<LeftRoom>(r, out);
        case MessageKind::kClosing:
            return DecodeAs<Closing>(r, out);
        case MessageKind::kObjectOwnerChanged:
            return DecodeAs<ObjectOwnerChanged>(r, out);
        default:
            return WireError::kUnknownKind;
    }
}

// Hands out one message body per call as a view into the frame, so the frame's bytes must outlive
// it. False means either the end or an error, which the caller tells apart by the stored error.
// After an error every later call returns false, because the start of the next message can no
// longer be relied on.
bool FrameReader::Next(std::span<const uint8_t>& body) {
    // An empty frame stops here too, with no error.
    if (error_ != WireError::kNone || pos_ == frame_.size()) return false;
    // The frame's size does not change, so it is tested only on the first call.
    if (pos_ == 0 && frame_.size() > kMaxFrameBytes) {
        error_ = WireError::kTooLong;
        return false;
    }
    if (frame_.size() - pos_ < 2) {
        error_ = WireError::kTruncated;
        return false;
    }
    // The low byte comes first: 0x2C followed by 0x01 gives 0x012C, a length of 300.
    const size_t length = frame_[pos_] | (frame_[pos_ + 1] << 8);
    pos_ += 2;
    // Even a message without fields has its kind byte, so the smallest length is 1.
    if (length == 0) {
        error_ = WireError::kTruncated;
        return false;
    }
    // The reader does not know the direction, so it applies the larger limit; DecodeClientMessage
    // enforces the lower one for clients.
    if (length > kMaxMessageBytes) {
        error_ = WireError::kTooLong;
        return false;
    }
    // In a frame of 10 bytes whose first length says 9, only 8 bytes follow the prefix, so the
    // message is truncated and no part of it is handed out.
    if (frame_.size() - pos_ < length) {
        error_ = WireError::kTruncated;
        return false;
    }
    body = frame_.subspan(pos_, length);
    // Moves to the next length prefix, or to the end of the frame, where the following call
    // returns false without an error.
    pos_ += length;
    return true;
}

}  // namespace arena::net::wire
