#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/async.h"
#include "platform/core/system.h"

namespace arena::http {

struct FetchOptions {
    double connectTimeoutSeconds = 5.0;
    double totalTimeoutSeconds = 10.0;  // the whole fetch, redirects included
    std::size_t maxBodyBytes = 64 * 1024;
};

struct FetchResult {
    bool ok = false;  // a success status and the whole body
    int status = 0;   // the HTTP status, 0 when no answer came
    std::string body;
    std::string error;  // why it failed; empty when ok
};

// Fetches the text at http and https addresses without ever holding up a frame: every
// transfer runs inside one curl multi handle that the client pumps once a frame (in its
// OnPollEvents phase), so results complete on the engine's thread, never inside FetchText.
// An error status, a body over the limit, a time-out, a refused connection or an address
// of any other scheme (redirects too) fails the fetch with a reason. A fetch whose result
// nobody holds any more is dropped.
class HttpClient final : public System {
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A routine can `co_await` the result.
    AsyncResult<FetchResult> FetchText(std::string_view url, const FetchOptions& options = {});
    // Transfers under way (not yet completed or dropped).
    std::size_t InFlight() const;

    // Moves every transfer on without waiting, and completes the finished ones.
    void Pump();
    void OnPollEvents(World&) override { Pump(); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::http
