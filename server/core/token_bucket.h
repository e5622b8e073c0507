#pragma once

#include <algorithm>
#include <cstdint>

namespace arena::server {

// Allows `rate` units a second on average and bursts of up to `burst`.
class TokenBucket {
public:
    TokenBucket() = default;
    TokenBucket(double rate, double burst, int64_t nowMicros)
        : rate_(rate), burst_(burst), tokens_(burst), last_(nowMicros) {}

    bool Take(double units, int64_t nowMicros) {
        if (nowMicros > last_) {
            tokens_ =
                std::min(burst_, tokens_ + rate_ * static_cast<double>(nowMicros - last_) / 1e6);
            last_ = nowMicros;
        }
        if (tokens_ < units) return false;
        tokens_ -= units;
        return true;
    }

private:
    double rate_ = 0;
    double burst_ = 0;
    double tokens_ = 0;
    int64_t last_ = 0;
};

}  // namespace arena::server
