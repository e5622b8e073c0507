// Hostile clients and bad settings against the room-service process over ENet on loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "tests/server/enet_fixture.h"

namespace arena::testing {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (bounded) for a service that should refuse to start, and returns its exit status.
std::optional<int> AwaitExit(ServiceProcess& service) {
    std::optional<int> status;
    for (int i = 0; i < 500 && !status; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = service.ExitStatusIfDone();
    }
    return status;
}

class HostileClientTest : public EnetServiceTest {};

TEST_F(HostileClientTest, ARoommateCannotReplaceTheOwnersBufferedState) {
    EnetPlayer& owner = Connect("owner");
    ASSERT_TRUE(owner.client.CreateRoom("skins", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return owner.recorder.Has<net::JoinComplete>(); }));
    const net::ObjectId hero = owner.client.Instantiate("Player", {}, {});
    ASSERT_NE(hero, 0u);
    // As the game sends it: buffered, replacing, owner-only.
    const net::MessageOptions ownerOnly{true, true, 0, true};
    ASSERT_TRUE(owner.client.SendRoomMessage(hero, "SetSkin", {int32_t{3}}, ownerOnly));
    ASSERT_TRUE(owner.client.SendRoomMessage(hero, "Catatan", {int32_t{1}}, {true, true, 0}));

    EnetPlayer& impostor = Connect("impostor");
    ASSERT_TRUE(impostor.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return impostor.recorder.Has<net::JoinComplete>(); }));
    // The same key without the owner-only flag: refused, as the owner has made it owner-only.
    ASSERT_TRUE(impostor.client.SendRoomMessage(hero, "SetSkin", {int32_t{9}}, {true, true, 0}));
    ASSERT_TRUE(PumpUntil([&] { return impostor.recorder.Has<net::Refused>(); }));
    EXPECT_EQ(impostor.recorder.Last<net::Refused>().code, net::RefuseCode::kNotOwner);
    // A name anyone may send: the impostor's restatement replaces only its own.
    ASSERT_TRUE(impostor.client.SendRoomMessage(hero, "Catatan", {int32_t{7}}, {true, true, 0}));
    ASSERT_TRUE(impostor.client.SendRoomMessage(hero, "Catatan", {int32_t{8}}, {true, true, 0}));

    EnetPlayer& late = Connect("late");
    ASSERT_TRUE(late.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return late.recorder.Has<net::JoinComplete>(); }));
    std::vector<std::pair<std::string, int32_t>> seen;
    for (const net::RoomMessage& m : late.recorder.All<net::RoomMessage>()) {
        seen.emplace_back(m.name, std::get<int32_t>(m.args.at(0)));
    }
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"SetSkin", 3}, {"Catatan", 1}, {"Catatan", 8}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(owner.recorder.All<net::RoomMessage>().size(), 4u);  // its own two, then 7 and 8
}

TEST(HostileSettingsTest, AnApplicationKeyLongerThanTheWireCarriesIsRefusedAtStart) {
    const uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    char log[] = "/tmp/room-service-log-XXXXXX";
    close(mkstemp(log));
    const std::string key(129, 'k');
    ServiceProcess service(port, key.c_str(), {}, log);
    const std::optional<int> status = AwaitExit(service);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    const std::string text = ReadFile(log);
    std::remove(log);
    EXPECT_NE(text.find("application key"), std::string::npos) << text;
    EXPECT_NE(text.find("128"), std::string::npos) << text;
    EXPECT_EQ(text.find(key), std::string::npos) << "the key must never be echoed";
}

TEST(HostileSettingsTest, ANotANumberSettingIsRefusedByItsName) {
    const uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    char log[] = "/tmp/room-service-log-XXXXXX";
    close(mkstemp(log));
    ServiceProcess service(port, kAppKey, {"--unreliable-rate", "nan"}, log);
    const std::optional<int> status = AwaitExit(service);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    const std::string text = ReadFile(log);
    std::remove(log);
    EXPECT_NE(text.find("unreliable_rate"), std::string::npos) << text;
}

}  // namespace
}  // namespace arena::testing
