/*
 * Runs the HTTP client against a server in the same process. FetchText returns a pending result at
 * once, and world steps carry the transfer until the result is ready, so the tests alternate Step
 * with short sleeps. They cover good and failed replies, the time-out, awaiting from a routine and
 * giving up a fetch. Real-time deadlines keep a stuck fetch from hanging the run.
 */
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/routine.h"
#include "platform/core/world.h"
#include "tests/platform/http/local_http_server.h"

namespace arena::http {
namespace {

using Clock = std::chrono::steady_clock;

struct HttpClientTest : ::testing::Test {
    // Declared before the world and so destroyed after it: the client goes away while the server
    // is still up.
    testing::LocalHttpServer server;
    World world;
    HttpClient& http = world.AddSystem<HttpClient>();

    // A failed ASSERT here skips the test body, so no test runs without a server.
    void SetUp() override { ASSERT_TRUE(server.Running()); }

    // Runs frames until the result is ready, at most 10 s of real time; returns the frames.
    int RunUntilReady(const AsyncResult<FetchResult>& r) {
        int frames = 0;
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!r.Ready() && Clock::now() < deadline) {
            world.Step(1.0f / 60.0f);
            ++frames;
            // Step is told a frame time but does not wait for it. The sleep gives the server
            // thread and the sockets real time to progress.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(r.Ready()) << "the fetch never ended";
        return frames;
    }
};

TEST_F(HttpClientTest, FetchesTextAndFailsOnErrorsWithAReason) {
    struct Case {
        std::string url;
        bool ok;
        int status;
        const char* body;
        const char* error;  // a fragment of the reason
    };
    // A failed fetch gives an empty body even if the server sent one, as /error does. Status stays
    // 0 when no reply came, but is 200 for an oversized page and 302 for the redirect to a file
    // address. An empty error fragment matches any text, so those rows ask only that a reason
    // exists.
    const Case cases[] = {
        {server.Url("/seven"), true, 200, "7", ""},
        {server.Url("/twelve"), true, 200, " 12 \n", ""},
        {server.Url("/letters"), true, 200, "abc", ""},
        {server.Url("/error"), false, 500, "", "error status 500"},
        {server.Url("/missing"), false, 404, "", "error status 404"},
        {server.Url("/big"), false, 200, "", "larger than 65536 bytes"},
        {server.Url("/big-unsized"), false, 200, "", "larger than 65536 bytes"},
        {server.Url("/to-file"), false, 302, "", ""},
        {"http://127.0.0.1:" + std::to_string(testing::LocalHttpServer::UnusedPort()) + "/seven",
         false, 0, "", ""},
        {"file:///etc/hostname", false, 0, "", "only http and https"},
        {"", false, 0, "", "only http and https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = http.FetchText(c.url);
        // Holds for refused addresses too: a caller gets the same pending result whether or not a
        // request is sent.
        EXPECT_FALSE(r.Ready()) << "completed inside the call";
        RunUntilReady(r);
        const FetchResult& v = r.Value();
        EXPECT_EQ(v.ok, c.ok);
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(v.body, c.body);
        if (!c.ok) {
            EXPECT_FALSE(v.error.empty());
            EXPECT_NE(v.error.find(c.error), std::string::npos) << v.error;
        }
    }
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST_F(HttpClientTest, AServerThatNeverAnswersEndsAtTheTimeOutWhileFramesRun) {
    auto started = Clock::now();
    auto r = http.FetchText(server.Url("/hang"), {.totalTimeoutSeconds = 0.3});
    int frames = RunUntilReady(r);
    auto took = Clock::now() - started;
    ASSERT_TRUE(r.Ready());
    EXPECT_FALSE(r.Value().ok);
    EXPECT_EQ(r.Value().status, 0);
    // Leaving off the first letter accepts both "Timed out" and "timed out".
    EXPECT_NE(r.Value().error.find("imed out"), std::string::npos) << r.Value().error;
    EXPECT_GE(took, std::chrono::milliseconds(300));
    // Frames kept running while it waited: the fetch never held one up to its end.
    EXPECT_GT(frames, 5);
}

TEST_F(HttpClientTest, ARoutineAwaitsTheFetch) {
    struct Fetcher : Component {
        std::string url, got;
        bool done = false;
        Routine Run() {
            auto* http = GetWorld().GetSystem<HttpClient>();
            auto fetch = http->FetchText(url);
            // The reference is used while fetch, a local kept in the coroutine's frame across the
            // wait, is still alive.
            const FetchResult& r = co_await fetch;
            got = r.body;
            done = true;
        }
        void OnFirstFrame() override { StartRoutine(Run()); }
    };
    auto& obj = world.CreateObject("fetcher");
    auto& f = obj.AddComponent<Fetcher>();
    // Setting this after AddComponent is early enough, because the routine starts in OnFirstFrame,
    // during the first step below.
    f.url = server.Url("/seven");
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!f.done && Clock::now() < deadline) {
        world.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(f.done);
    EXPECT_EQ(f.got, "7");
}

TEST_F(HttpClientTest, AFetchNobodyWaitsForIsDropped) {
    {
        // r is the only handle to this fetch. Leaving the block destroys it, and the next step
        // drops the request without waiting for a reply or a time-out.
        auto r = http.FetchText(server.Url("/hang"));
        world.Step(1.0f / 60.0f);
        EXPECT_EQ(http.InFlight(), 1u);
    }
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(http.InFlight(), 0u);
}

}  // namespace
}  // namespace arena::http
