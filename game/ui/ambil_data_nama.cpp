/*
 * Fetches a text over HTTP in a routine started on the first frame, parses it strictly as an
 * integer and stores it in the static GameSystemOnline::IDIklan. A missing client, a failed fetch
 * or an unparsable answer is logged as an error and ends the routine, leaving IDIklan as it was.
 */
#include "game/ui/ambil_data_nama.h"

#include <charconv>
#include <cstdint>

#include "game/arena/game_system_online.h"
#include "platform/core/world.h"
#include "platform/http/http_client.h"

namespace arena::game {

namespace {
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
}  // namespace

std::optional<int> AmbilDataNama::ParseInt(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars accepts a minus of its own, so without this digit check "+-5" or "--5" would pass
    // once the first sign is stripped.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The 64-bit magnitude lets "-2147483648" through, while "2147483648" is refused by the range
    // check below.
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

void AmbilDataNama::OnFirstFrame() {
    StartRoutine(Ambil());
}

Routine AmbilDataNama::Ambil() {
    co_await Seconds(0);
    World& world = GetWorld();
    auto* http = world.GetSystem<http::HttpClient>();
    if (!http) {
        world.GetLog().Error("AmbilDataNama: no HTTP client in this world");
        co_return;
    }
    http::FetchOptions options;
    options.totalTimeoutSeconds = BatasWaktu;
    // Connecting may not take longer than the whole fetch: a BatasWaktu below the default connect
    // limit lowers that limit too.
    options.connectTimeoutSeconds =
        BatasWaktu < options.connectTimeoutSeconds ? BatasWaktu : options.connectTimeoutSeconds;
    // Held here until the routine ends: the result lives in the fetch's shared state.
    AsyncResult<http::FetchResult> fetch = http->FetchText(url, options);
    const http::FetchResult& result = co_await fetch;
    if (!result.ok) {
        world.GetLog().Error("AmbilDataNama: fetch of '" + url + "' failed: " + result.error);
        co_return;
    }
    std::optional<int> number = ParseInt(result.body);
    if (!number) {
        world.GetLog().Error("AmbilDataNama: the answer of '" + url + "' is not an integer");
        co_return;
    }
    GameSystemOnline::IDIklan = *number;
    world.GetLog().Info(result.body);
}

}  // namespace arena::game
