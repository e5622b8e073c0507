/*
 * Pins down the byte format of the messages between client and service. Sample messages of both
 * directions go through Encode and back through their decoder, and hand-built bodies break one
 * field at a time to check which error comes back. Encode puts a two-byte length before each body
 * and appends to the vector it is given, while the decoders take the body alone, so most tests
 * strip the length with Body first. The rest covers the frame reader, the name checks and the byte
 * reader below them.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/net/wire/byte_io.h"
#include "platform/net/wire/limits.h"
#include "platform/net/wire/messages.h"
#include "platform/net/wire/names.h"

namespace arena::net::wire {
namespace {

// One argument of each of seven types, so the samples that use it take every argument through the
// round trip. The accented letter takes two bytes in UTF-8, which makes the string's byte length
// differ from its letter count.
RoomArgs EveryArgType() {
    return {int32_t{-7},
            1.5f,
            true,
            std::string("héllo"),
            Vector3{1, 2, 3},
            Quaternion{0, 0.7071f, 0, 0.7071f},
            Bytes{0, 255, 9}};
}

// Includes edge values as well as ordinary ones: empty strings in Hello, a state payload of
// exactly the maximum size, and a message without arguments. A new client message kind needs an
// entry here to be covered by the round trip.
std::vector<ClientMessage> SampleClientMessages() {
    return {Hello{kProtocolVersion, "key", "Budi", 0},
            Hello{kProtocolVersion, "", "", 0x0123456789abcdefull},
            GetRoomCount{},
            JoinRandomRoom{},
            CreateRoom{"abc123xyz789qwe", 5, true},
            LeaveRoom{},
            SetNickname{"Siti"},
            Instantiate{kFirstNetworkedObjectId, "Peluru", {1, 2, 3}, {0, 0, 0, 1}, EveryArgType()},
            Destroy{kFirstNetworkedObjectId + 4},
            SendRoomMessage{
                7, "SetSenjata", kMessageBuffered | kMessageReplaces, 1, {int32_t{2}, true}},
            SendRoomMessage{9, "TambahMusuhMati", 0, 0, {}},
            SendState{kFirstNetworkedObjectId, Bytes(kMaxStatePayloadBytes, 0xab)},
            SetScene{"GameOnline"}};
}

// Every message here must be one whose shorter prefixes are all malformed. RoomMessage is
// therefore absent and Redirect carries no host, because both have an optional tail: cut before
// it, they would still decode. They have their own tests below.
std::vector<ServiceMessage> SampleServiceMessages() {
    return {
        Welcome{kProtocolVersion},
        RoomCount{12},
        JoinFailed{JoinFailCode::kRoomFull, "room is full"},
        Redirect{7001, 99},
        RoomJoined{"room1", 5, true, 2, 1, "GameOnline", 1u << 20, 4096, {{1, "Budi"}, {2, ""}}},
        IdGrant{(1u << 20) + 4096, 4096},
        PlayerEntered{{3, "Ani"}},
        PlayerLeft{3},
        PlayerRenamed{{2, "Rudi"}},
        MasterChanged{2},
        ObjectCreated{5, "Musuh", 1, {0, 1, 0}, {0, 0, 0, 1}, EveryArgType()},
        ObjectDestroyed{5},
        StateUpdate{5, 1, Bytes(40, 1)},
        SceneLoad{"GameOnline"},
        JoinComplete{},
        Refused{MessageKind::kDestroy, RefuseCode::kNotOwner, "not yours"},
        LeftRoom{},
        Closing{CloseCode::kShutdown, "bye"}};
}

// Strips the u16 length prefix that Encode writes.
std::span<const uint8_t> Body(const std::vector<uint8_t>& encoded) {
    // A view into the caller's vector, which must outlive it and stay unchanged. It takes
    // everything after the first two bytes, so it suits a vector holding a single message.
    return std::span<const uint8_t>(encoded).subspan(2);
}

template <class Message, class DecodeFn>
void ExpectRoundTripAndPrefixesRefused(const Message& m, DecodeFn decode) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Encode(m, bytes));
    // The length is stored low byte first and counts the body without itself: a 13-byte vector
    // says 11.
    const size_t length = bytes[0] | (bytes[1] << 8);
    ASSERT_EQ(length, bytes.size() - 2);
    Message decoded;
    ASSERT_EQ(decode(Body(bytes), decoded), WireError::kNone);
    std::vector<uint8_t> again;
    ASSERT_TRUE(Encode(decoded, again));
    // Comparing the second encoding with the first shows that no field was lost, without needing
    // an equality operator on the messages.
    EXPECT_EQ(again, bytes);
    // Tries every cut from the empty body to one byte short; none may pass for a complete message.
    for (size_t n = 0; n < length; ++n) {
        Message partial;
        EXPECT_NE(decode(Body(bytes).first(n), partial), WireError::kNone) << "prefix " << n;
    }
    std::vector<uint8_t> longer(Body(bytes).begin(), Body(bytes).end());
    // A body must also be used up entirely, so one extra zero byte is an error and not ignored.
    longer.push_back(0);
    EXPECT_EQ(decode(longer, decoded), WireError::kTrailingBytes);
}

TEST(WireMessages, EveryClientMessageRoundTripsAndEveryPrefixIsRefused) {
    for (const ClientMessage& m : SampleClientMessages()) {
        ExpectRoundTripAndPrefixesRefused(m, DecodeClientMessage);
    }
}

TEST(WireMessages, EveryServiceMessageRoundTripsAndEveryPrefixIsRefused) {
    for (const ServiceMessage& m : SampleServiceMessages()) {
        ExpectRoundTripAndPrefixesRefused(m, DecodeServiceMessage);
    }
}

// A room message from a service of version 2 ends with the sender's roles; without them it is
// the version 1 form byte for byte, and each reader takes the other's.
TEST(WireMessages, ARoomMessageCarriesTheSendersRolesAfterTheOldFields) {
    const RoomMessage old{5, "Tertembak", 2, {int32_t{10}}};
    std::vector<uint8_t> shortForm;
    ASSERT_TRUE(Encode(ServiceMessage{old}, shortForm));
    // The length prefix, kind, object id, name length, the nine letters of the name, sender,
    // argument count, and one argument made of a tag and four bytes: 28 in all.
    EXPECT_EQ(shortForm.size(), 2u + 1 + 4 + 2 + 9 + 4 + 1 + 5);
    // Roles of 0 are included because they still take a byte: "no roles" is a different statement
    // from the field being absent.
    for (uint8_t roles : {uint8_t{0}, kSenderWasMaster, kSenderWasHolder,
                          static_cast<uint8_t>(kSenderWasMaster | kSenderWasHolder)}) {
        RoomMessage stamped = old;
        stamped.senderRoles = roles;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Encode(ServiceMessage{stamped}, bytes));
        // Exactly one byte longer than the old form, and the next check finds the roles in it, at
        // the very end.
        ASSERT_EQ(bytes.size(), shortForm.size() + 1);
        EXPECT_EQ(bytes.back(), roles);
        ServiceMessage decoded;
        ASSERT_EQ(DecodeServiceMessage(Body(bytes), decoded), WireError::kNone);
        const RoomMessage& m = std::get<RoomMessage>(decoded);
        EXPECT_EQ(m.senderRoles, std::optional<uint8_t>(roles));
        EXPECT_EQ(m.sender, 2u);
        EXPECT_EQ(m.args, old.args);
        std::vector<uint8_t> again;
        ASSERT_TRUE(Encode(decoded, again));
        EXPECT_EQ(again, bytes);
        // The old fields alone decode, with nothing said about the roles.
        ASSERT_EQ(DecodeServiceMessage(Body(bytes).first(bytes.size() - 3), decoded),
                  WireError::kNone);
        // The cut took three bytes off the vector's size: two for the length prefix that Body had
        // already dropped and one for the roles.
        EXPECT_FALSE(std::get<RoomMessage>(decoded).senderRoles.has_value());
        // Stops one short of the old form, which is valid. With 29 bytes, n reaches 25, while the
        // old body is 26. Adding 3 on the left avoids an unsigned subtraction.
        for (size_t n = 0; n + 3 < bytes.size(); ++n) {
            EXPECT_NE(DecodeServiceMessage(Body(bytes).first(n), decoded), WireError::kNone)
                << "prefix " << n;
        }
        std::vector<uint8_t> longer(Body(bytes).begin(), Body(bytes).end());
        longer.push_back(0);
        EXPECT_EQ(DecodeServiceMessage(longer, decoded), WireError::kTrailingBytes);
    }
    // Roles the protocol does not know are malformed, both ways.
    std::vector<uint8_t> body(Body(shortForm).begin(), Body(shortForm).end());
    // A bit that belongs to neither known role. It sits where the roles byte goes, so the error is
    // a bad value and not trailing bytes.
    body.push_back(4);
    ServiceMessage decoded;
    EXPECT_EQ(DecodeServiceMessage(body, decoded), WireError::kBadValue);
    RoomMessage unknown = old;
    unknown.senderRoles = 0x80;
    std::vector<uint8_t> none;
    EXPECT_FALSE(Encode(ServiceMessage{unknown}, none));
    // A refused message must leave nothing behind in the output vector.
    EXPECT_TRUE(none.empty());
}

// A redirect to another node carries its host after the old fields; one between workers is
// byte for byte what it was, so either reader takes the other's short form.
TEST(WireMessages, RedirectCarriesAHostOnlyWhenItHasOne) {
    std::vector<uint8_t> shortForm;
    ASSERT_TRUE(Encode(ServiceMessage{Redirect{7001, 99}}, shortForm));
    // The length prefix, kind, port and an eight-byte ticket, 13 bytes in all.
    EXPECT_EQ(shortForm.size(), 2u + 1 + 2 + 8);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Encode(ServiceMessage{Redirect{7101, 42, "node-b.example"}}, bytes));
    // The host adds its own two-byte length and its 14 letters, which makes 29.
    EXPECT_EQ(bytes.size(), shortForm.size() + 2 + 14);
    ServiceMessage decoded;
    ASSERT_EQ(DecodeServiceMessage(Body(bytes), decoded), WireError::kNone);
    const Redirect& r = std::get<Redirect>(decoded);
    EXPECT_EQ(r.port, 7101);
    EXPECT_EQ(r.ticket, 42u);
    EXPECT_EQ(r.host, "node-b.example");
    // The old fields alone still decode, with no host.
    ASSERT_EQ(DecodeServiceMessage(Body(bytes).first(1 + 2 + 8), decoded), WireError::kNone);
    // decoded still held the host from the full message, so an empty one here shows that decoding
    // replaces the old contents.
    EXPECT_EQ(std::get<Redirect>(decoded).host, "");

    struct Case {
        std::string host;
        WireError error;
    };
    // A host that is present but empty is refused, which leaves a single way to say "no host":
    // ending the message after the ticket.
    for (const Case& c : {Case{"", WireError::kBadValue}, Case{"a b", WireError::kBadName},
                          Case{"x/../y", WireError::kBadName},
                          Case{std::string(kMaxHostBytes + 1, 'a'), WireError::kTooLong}}) {
        // The body is built by hand because Encode could refuse these hosts. The two bytes after
        // the kind are port 7001, which is 0x1b59 with its low byte first.
        std::vector<uint8_t> body = {static_cast<uint8_t>(MessageKind::kRedirect), 0x59, 0x1b};
        // The ticket, with the value 1: the lowest byte comes first and seven zero bytes follow.
        for (int i = 0; i < 8; ++i) body.push_back(i == 0 ? 1 : 0);
        body.push_back(static_cast<uint8_t>(c.host.size() & 0xff));
        body.push_back(static_cast<uint8_t>(c.host.size() >> 8));
        body.insert(body.end(), c.host.begin(), c.host.end());
        EXPECT_EQ(DecodeServiceMessage(body, decoded), c.error) << "host '" << c.host << "'";
    }
    EXPECT_TRUE(IsValidHost("10.0.0.7"));
    EXPECT_TRUE(IsValidHost("::1"));
}

TEST(WireMessages, DirectionsDoNotMix) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Encode(ServiceMessage{Welcome{1}}, bytes));
    ClientMessage c;
    // The kind byte alone tells the directions apart: a decoder handed the other side's message
    // does not know the kind, and never gets to misread the fields.
    EXPECT_EQ(DecodeClientMessage(Body(bytes), c), WireError::kUnknownKind);
    // Encode appends, so without this the second message would stand behind the first and Body
    // would return both.
    bytes.clear();
    ASSERT_TRUE(Encode(ClientMessage{GetRoomCount{}}, bytes));
    ServiceMessage s;
    EXPECT_EQ(DecodeServiceMessage(Body(bytes), s), WireError::kUnknownKind);
}

// Builds a SendRoomMessage body by hand so each case can break one field.
std::vector<uint8_t> RoomMessageBody(std::string_view name, uint8_t flags, uint8_t keyArgs,
                                     const std::function<void(ByteWriter&)>& writeArgs) {
    // Holds a bare body with no length prefix, ready to be given to the decoder. The writer checks
    // nothing against the protocol, which is what lets a case put in a value that Encode would
    // refuse.
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U8(static_cast<uint8_t>(MessageKind::kSendRoomMessage));
    w.U32(7);
    w.String(name);
    w.U8(flags);
    w.U8(keyArgs);
    // The callback writes the argument count as well as the arguments, so a case can make the two
    // disagree.
    writeArgs(w);
    return out;
}

TEST(WireMessages, MalformedFieldsAreRefused) {
    // A well-formed argument list of one integer, for the cases whose fault lies in the name,
    // flags or key count.
    const auto oneInt = [](ByteWriter& w) {
        w.U8(1);
        w.U8(static_cast<uint8_t>(ArgType::kInt32));
        w.I32(3);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        WireError expected;
    };
    // Each body has a single fault, and the expected error names it. When adding a case keep the
    // other fields valid, or an earlier check may answer in place of the one meant.
    const std::vector<Case> cases = {
        {"unknown arg tag",
         RoomMessageBody("M", 0, 0,
                         [](ByteWriter& w) {
                             w.U8(1);
                             // Not the tag of any argument type, so the decoder cannot know how
                             // many bytes would follow.
                             w.U8(42);
                         }),
         WireError::kBadValue},
        {"NaN float",
         RoomMessageBody("M", 0, 0,
                         [](ByteWriter& w) {
                             w.U8(1);
                             w.U8(static_cast<uint8_t>(ArgType::kFloat));
                             w.F32(std::numeric_limits<float>::quiet_NaN());
                         }),
         WireError::kBadValue},
        {"bool of 2",
         RoomMessageBody("M", 0, 0,
                         [](ByteWriter& w) {
                             w.U8(1);
                             w.U8(static_cast<uint8_t>(ArgType::kBool));
                             // Only 0 and 1 stand for a bool; if other values passed, the message
                             // would not encode back to the same bytes.
                             w.U8(2);
                         }),
         WireError::kBadValue},
        {"too many args",
         RoomMessageBody("M", 0, 0,
                         [](ByteWriter& w) { w.U8(static_cast<uint8_t>(kMaxRoomArgs + 1)); }),
         WireError::kTooMany},
        {"string past its limit",
         RoomMessageBody("M", 0, 0,
                         [](ByteWriter& w) {
                             w.U8(1);
                             w.U8(static_cast<uint8_t>(ArgType::kString));
                             // Only the length is written and no text follows. Getting kTooLong
                             // and not kTruncated shows that the limit is checked before the bytes
                             // are looked for.
                             w.U16(static_cast<uint16_t>(kMaxArgStringBytes + 1));
                         }),
         WireError::kTooLong},
        {"string length past the end",
         RoomMessageBody("M", 0, 0,
                         [](ByteWriter& w) {
                             w.U8(1);
                             w.U8(static_cast<uint8_t>(ArgType::kString));
                             // Ten bytes are promised and one follows, so the reader has to stop
                             // at the end of the body.
                             w.U16(10);
                             w.U8('a');
                         }),
         WireError::kTruncated},
        {"control byte in string",
         RoomMessageBody("M", 0, 0,
                         [](ByteWriter& w) {
                             w.U8(1);
                             w.U8(static_cast<uint8_t>(ArgType::kString));
                             // The length of 2 is given outright, so the string is the letter and
                             // the control byte. Its length on the wire is right, and only the
                             // text is at fault.
                             w.String(std::string("a\x01", 2));
                         }),
         WireError::kBadText},
        {"bad UTF-8",
         RoomMessageBody("M", 0, 0,
                         [](ByteWriter& w) {
                             w.U8(1);
                             w.U8(static_cast<uint8_t>(ArgType::kString));
                             // An overlong form of '/', two bytes for a character that UTF-8
                             // allows only in one. Accepting it would give the same text two
                             // encodings.
                             w.String("\xc0\xaf");
                         }),
         WireError::kBadText},
        {"message name with a blank", RoomMessageBody("Set Skin", 0, 0, oneInt),
         WireError::kBadName},
        {"empty message name", RoomMessageBody("", 0, 0, oneInt), WireError::kBadName},
        {"unknown flag", RoomMessageBody("M", 0x80, 0, oneInt), WireError::kBadValue},
        {"replaces without buffered", RoomMessageBody("M", kMessageReplaces, 0, oneInt),
         WireError::kBadValue},
        {"key args past the args",
         RoomMessageBody("M", kMessageBuffered | kMessageReplaces, 2, oneInt),
         WireError::kBadValue},
        {"empty body", {}, WireError::kTruncated},
        {"unknown kind", {200}, WireError::kUnknownKind},
        {"oversized body", std::vector<uint8_t>(kMaxClientMessageBytes + 1, 9),
         WireError::kTooLong},
    };
    for (const Case& c : cases) {
        ClientMessage m;
        EXPECT_EQ(DecodeClientMessage(c.body, m), c.expected) << c.what;
    }
}

// Encode applies the decoder's rules before anything is sent, so a sender learns of a bad message
// from the return value and not from the other side's refusal.
TEST(WireMessages, EncoderRefusesWhatTheDecoderWouldRefuse) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(Encode(ClientMessage{Instantiate{1, "../etc", {}, {}, {}}}, out));
    EXPECT_FALSE(Encode(ClientMessage{SetNickname{std::string(kMaxNicknameBytes + 1, 'a')}}, out));
    EXPECT_FALSE(Encode(ClientMessage{SendState{1, Bytes(kMaxStatePayloadBytes + 1)}}, out));
    EXPECT_FALSE(
        Encode(ClientMessage{SendRoomMessage{1, "M", 0, 0, {Vector3{0, std::nanf(""), 0}}}}, out));
    // Within every field limit but over the message limit as a whole.
    RoomArgs big(8, Bytes(kMaxArgBlobBytes, 1));
    // Each of the eight blobs is exactly at its own limit and passes alone; only their sum is too
    // much, so the encoder must also check the finished size.
    EXPECT_FALSE(Encode(ClientMessage{SendRoomMessage{1, "M", 0, 0, big}}, out));
    // All five refusals shared this vector, so being empty shows that none of them left a partly
    // written message.
    EXPECT_TRUE(out.empty());
}

TEST(WireFrames, ReaderWalksMessagesAndStopsAtBrokenLengths) {
    std::vector<uint8_t> frame;
    ASSERT_TRUE(Encode(ClientMessage{GetRoomCount{}}, frame));
    // Appended behind the first message in the same vector, which is how a frame comes to carry
    // several.
    ASSERT_TRUE(Encode(ClientMessage{SetNickname{"A"}}, frame));
    FrameReader ok(frame);
    std::span<const uint8_t> body;
    int count = 0;
    while (ok.Next(body)) ++count;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ok.error(), WireError::kNone);

    // Taking off the last byte damages only the second message. The reader still hands out the
    // first, then stops with an error, so the caller has to look at error() after the loop.
    std::vector<uint8_t> cut(frame.begin(), frame.end() - 1);
    FrameReader truncated(cut);
    count = 0;
    while (truncated.Next(body)) ++count;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(truncated.error(), WireError::kTruncated);

    // A length of zero is refused because a body needs at least its kind byte. Next returning
    // false is thus not enough to tell a broken frame from a finished one.
    const std::vector<uint8_t> zero = {0, 0};
    FrameReader empty(zero);
    EXPECT_FALSE(empty.Next(body));
    EXPECT_EQ(empty.error(), WireError::kTruncated);

    // All zeros, so the first length is broken as well. kTooLong shows that the size of the frame
    // is checked before its contents are read.
    const std::vector<uint8_t> huge(kMaxFrameBytes + 1, 0);
    FrameReader tooBig(huge);
    EXPECT_FALSE(tooBig.Next(body));
    EXPECT_EQ(tooBig.error(), WireError::kTooLong);
}

TEST(WireNames, ChecksFollowTheirCharsets) {
    EXPECT_TRUE(IsValidRoomName("abcdefghij12345"));
    EXPECT_FALSE(IsValidRoomName(""));
    EXPECT_FALSE(IsValidRoomName("room name"));
    EXPECT_FALSE(IsValidRoomName(std::string(kMaxRoomNameBytes + 1, 'a')));
    // A blank or a single dot inside a template name is fine. A leading blank, a slash and two
    // dots in a row are not, as the next three checks show.
    EXPECT_TRUE(IsValidTemplateName("Efek Ledakan.v2"));
    EXPECT_FALSE(IsValidTemplateName(" Lead"));
    EXPECT_FALSE(IsValidTemplateName("a/b"));
    EXPECT_FALSE(IsValidTemplateName("a..b"));
    EXPECT_TRUE(IsValidMessageName("Tertembak_2"));
    // Digits are allowed in a message name, but not as its first character.
    EXPECT_FALSE(IsValidMessageName("2Tertembak"));
    // Unlike a room name, a nickname may be empty, and it may hold characters beyond ASCII; the
    // line break below is refused.
    EXPECT_TRUE(IsValidNickname(""));
    EXPECT_TRUE(IsValidNickname("Dewi \xe2\x9c\x93"));
    EXPECT_FALSE(IsValidNickname("a\nb"));
    EXPECT_FALSE(IsCleanText("\xed\xa0\x80"));  // a UTF-16 surrogate
    // The first two bytes of the three-byte check mark used in the nickname above.
    EXPECT_FALSE(IsCleanText("\xe2\x9c"));      // cut short
}

// After the first failed read, every later read fails too. A decoder can therefore read several
// fields in a row and look at the error once, without acting on bytes from the wrong place.
TEST(WireBytes, ReaderFailsStickyAndNeverPastTheEnd) {
    const std::vector<uint8_t> data = {1, 2, 3};
    ByteReader r(data);
    uint16_t a = 0;
    uint32_t b = 0;
    uint8_t c = 0;
    EXPECT_TRUE(r.U16(a));
    // The low byte comes first, so the bytes 1 and 2 read as 0x0201.
    EXPECT_EQ(a, 0x0201);
    // Needs four bytes when one is left, and this is the read that puts the reader into its failed
    // state.
    EXPECT_FALSE(r.U32(b));
    EXPECT_FALSE(r.U8(c));  // one byte is left, but the reader has failed
    EXPECT_EQ(r.error(), WireError::kTruncated);
    // Zero although the third byte was never read: a failed reader offers nothing more, so a loop
    // that runs while bytes remain will end.
    EXPECT_EQ(r.Remaining(), 0u);
}

}  // namespace
}  // namespace arena::net::wire
