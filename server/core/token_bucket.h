#pragma once

#include <cmath>
#include <cstdint>

namespace arena::server {

// Allows `rate` units a second on average and bursts of up to `burst`.
class TokenBucket {
public:
    TokenBucket() = default;
    // A rate or burst that is not a finite positive number allows nothing: a bad setting
    // closes the gate instead of opening it (std::min with NaN would refill on every call).
    TokenBucket(double rate, double burst, int64_t nowMicros)
        : rate_(Sane(rate)), burst_(Sane(burst)), tokens_(burst_), last_(nowMicros) {}

    bool Take(double units, int64_t nowMicros) {
        if (nowMicros > last_) {
            const double refilled = tokens_ + rate_ * static_cast<double>(nowMicros - last_) / 1e6;
            tokens_ = refilled < burst_ ? refilled : burst_;
            last_ = nowMicros;
        }
        if (!(units >= 0) || !(tokens_ >= units)) return false;
        tokens_ -= units;
        return true;
    }

private:
    static double Sane(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

    double rate_ = 0;
    double burst_ = 0;
    double tokens_ = 0;
    int64_t last_ = 0;
};

}  // namespace arena::server
