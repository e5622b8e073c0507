#pragma once

#include <chrono>
#include <cstdint>

namespace arena::net {

// Time for the session and the service, injected so tests decide when it moves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMicros() const = 0;
};

class SteadyClock final : public Clock {
public:
    int64_t NowMicros() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

class ManualClock final : public Clock {
public:
    int64_t NowMicros() const override { return now_; }
    void Advance(int64_t micros) { now_ += micros; }

private:
    int64_t now_ = 0;
};

}  // namespace arena::net
