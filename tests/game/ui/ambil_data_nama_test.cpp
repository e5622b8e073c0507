/*
 * Runs AmbilDataNama components against a local HTTP server and checks what reaches
 * GameSystemOnline::IDIklan and the log. The fixture places a component, steps frames until the
 * world counts no routine for it, then reads the number back inside a WorldScope. Real time and
 * frame time both matter here: answers come over a socket, while the routine moves on only when
 * the world steps. Two tests do without the fixture: one loads the main menu with and without an
 * address in the environment, the other hands strings straight to ParseInt.
 */
#include "game/ui/ambil_data_nama.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/arena/game_system_online.h"
#include "platform/core/world.h"
#include "platform/http/http_client.h"
#include "scenes/game_world.h"
#include "scenes/menu/main_menu.h"
#include "scenes/ui/remote_number.h"
#include "tests/platform/http/local_http_server.h"

namespace arena::game {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

struct RemoteFetchTest : ::testing::Test {
    // Members are destroyed in reverse order, so the world and its client go before the server
    // they talk to. `http` is initialised from `world` and must stay below it.
    testing::LocalHttpServer server;
    World world;
    http::HttpClient& http = world.AddSystem<http::HttpClient>();

    void SetUp() override { ASSERT_TRUE(server.Running()); }

    // Both fields are set before any frame runs, so the routine finds them when it starts in the
    // first step. `batasWaktu` is in seconds.
    AmbilDataNama& Place(const std::string& url, float batasWaktu = 10.0f) {
        auto& o = world.CreateObject("AmbilDataNama");
        auto& c = o.AddComponent<AmbilDataNama>();
        c.url = url;
        c.BatasWaktu = batasWaktu;
        return c;
    }
    int IdIklan() {
        WorldScope s(world);
        return GameSystemOnline::IDIklan;
    }
    void SetIdIklan(int v) {
        WorldScope s(world);
        GameSystemOnline::IDIklan = v;
    }
    // Frames until the routine of `c` ended, at most 10 s of real time.
    void RunUntilDone(AmbilDataNama& c) {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        // The routine starts in this step. Without it the count would still be zero and the loop
        // would end before the fetch began.
        world.Step(kDt);
        while (world.Routines().CountFor(&c) > 0 && Clock::now() < deadline) {
            world.Step(kDt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_EQ(world.Routines().CountFor(&c), 0u) << "the fetch routine never ended";
    }
};

TEST_F(RemoteFetchTest, ANumberIsPublishedAndItsTextLogged) {
    struct Case {
        const char* path;
        int expected;
        const char* logged;
    };
    // The second case separates the two results: the number is parsed without its blanks, the
    // logged text keeps them.
    const Case cases[] = {{"/seven", 7, "7"}, {"/twelve", 12, " 12 \n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Value and log are reset for each case, so the second cannot pass on what the first left
        // behind.
        SetIdIklan(0);
        world.GetLog().Clear();
        auto& fetcher = Place(server.Url(c.path));
        RunUntilDone(fetcher);
        EXPECT_EQ(IdIklan(), c.expected);
        EXPECT_TRUE(world.GetLog().Has(c.logged));
        world.Destroy(fetcher.Object());
        world.Step(kDt);
    }
}

TEST_F(RemoteFetchTest, WaitsAFrameBeforeAsking) {
    Place(server.Url("/seven"));
    world.Step(kDt);  // first frame: the routine starts and waits
    EXPECT_EQ(http.InFlight(), 0u);
    // The wait is over in the second frame and the request goes out.
    world.Step(kDt);
    EXPECT_EQ(http.InFlight(), 1u);
}

TEST_F(RemoteFetchTest, AnythingButANumberLeavesTheOldValueAndEndsWithAnError) {
    const std::string cases[] = {
        server.Url("/letters"),
        server.Url("/error"),  // its body is a number, but an error status is no answer
        "http://127.0.0.1:" + std::to_string(testing::LocalHttpServer::UnusedPort()) + "/seven",
        "",
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        // The old value is 5, so finding 5 afterwards shows that the failed fetch wrote nothing,
        // not even a zero.
        SetIdIklan(5);
        world.GetLog().Clear();
        auto& fetcher = Place(url);
        RunUntilDone(fetcher);
        EXPECT_EQ(IdIklan(), 5);
        EXPECT_TRUE(world.GetLog().HasFragment("AmbilDataNama: "));
        EXPECT_FALSE(world.GetLog().Has("abc"));
        EXPECT_FALSE(world.GetLog().Has("42"));
        world.Destroy(fetcher.Object());
        world.Step(kDt);
    }
}

TEST_F(RemoteFetchTest, AServerThatNeverAnswersEndsTheRoutineAfterTheTimeOut) {
    SetIdIklan(3);
    auto started = Clock::now();
    auto& fetcher = Place(server.Url("/hang"), 0.3f);
    RunUntilDone(fetcher);
    // 0.3 s of frame time is only 18 steps of 1/60 s, which the loop can run in far less real
    // time. Requiring 300 ms on the steady clock therefore ties the limit to real time.
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(300));
    EXPECT_EQ(IdIklan(), 3);
    EXPECT_TRUE(world.GetLog().HasFragment("failed: "));
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST_F(RemoteFetchTest, DestroyingTheObjectDropsTheFetch) {
    auto& fetcher = Place(server.Url("/hang"));
    // The request leaves in the second frame, so after three it is under way and the hanging
    // address keeps it there.
    world.RunFrames(3, kDt);
    EXPECT_EQ(http.InFlight(), 1u);
    world.Destroy(fetcher.Object());
    world.RunFrames(2, kDt);
    EXPECT_EQ(http.InFlight(), 0u);
}

// The main menu fetches the number from the address its setting names, and without one asks
// nothing of the network.
TEST(RemoteNumberInTheMenu, TheMenuPublishesTheNumberFromItsSetting) {
    testing::LocalHttpServer server;
    ASSERT_TRUE(server.Running());
    for (bool withAddress : {false, true}) {
        SCOPED_TRACE(withAddress);
        if (withAddress)
            setenv("ARENA_REMOTE_NUMBER_URL", server.Url("/seven").c_str(), 1);
        else
            unsetenv("ARENA_REMOTE_NUMBER_URL");
        // The variable has to be settled before the scene is loaded, because it decides whether
        // the scene holds an AmbilDataNama object at all.
        World world;
        scenes::SetUpGameWorld(world, {.inMemoryStore = true});
        ASSERT_TRUE(world.LoadSceneNow(scenes::kMainMenuScene));
        auto deadline = Clock::now() + std::chrono::seconds(10);
        int frames = 0;
        auto idIklan = [&] {
            WorldScope s(world);
            return static_cast<int>(GameSystemOnline::IDIklan);
        };
        // With an address the loop ends as soon as 7 arrives. Without one there is nothing to wait
        // for, so 30 frames give an unwanted request the chance to show.
        while (Clock::now() < deadline && (withAddress ? idIklan() != 7 : frames < 30)) {
            world.Step(kDt);
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(idIklan(), withAddress ? 7 : 0);
        EXPECT_EQ(world.Find("AmbilDataNama") != nullptr, withAddress);
    }
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // follow. Both rounds shared one server, hence a total of one request.
    unsetenv("ARENA_REMOTE_NUMBER_URL");
    EXPECT_EQ(server.Requests(), 1);
}

TEST(RemoteNumber, ParsesAWholeDecimalIntegerOnly) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Blanks around the number are dropped, but the rest must be one optional sign and digits to
    // the end, which rules out "12abc", "1 2" and "1.0". The range is that of a 32-bit int:
    // 2147483647 passes, and one more gives no value instead of wrapping. The smallest value is
    // written as a subtraction because 2147483648 is no int literal.
    const Case cases[] = {
        {"7", 7},
        {"  12\t\r\n", 12},
        {"-3", -3},
        {"+4", 4},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AmbilDataNama::ParseInt(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace arena::game
