/*
 * Passes the profile and the settings straight to and from the key-value store. Profile numbers go
 * through unchanged, while names are cut to length on both read and write. Settings are checked on
 * read, because what is stored need not have come from the setters here. Real values share one
 * reader and one writer driven by a small description of each setting, and switches share a
 * reader.
 */
#include "game/arena/stored_profile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace arena::game::profile {

int Koin(KeyValueStore& store) {
    return store.GetInt(kKoin);
}
void SetKoin(KeyValueStore& store, int value) {
    store.SetInt(kKoin, value);
}
int TambahKoin(KeyValueStore& store, int delta) {
    return store.AddInt(kKoin, delta);
}

int Gem(KeyValueStore& store) {
    return store.GetInt(kGem);
}
void SetGem(KeyValueStore& store, int value) {
    store.SetInt(kGem, value);
}
int TambahGem(KeyValueStore& store, int delta) {
    return store.AddInt(kGem, delta);
}

int Score(KeyValueStore& store) {
    return store.GetInt(kScore);
}
void SetScore(KeyValueStore& store, int value) {
    store.SetInt(kScore, value);
}

std::string PotongNama(std::string_view name) {
    if (name.size() <= kMaxNamaBytes) return std::string(name);
    // name[end] is the first byte left out, and it exists because the name is longer than the
    // limit. If the limit were 4, "abc" followed by a two-byte character would have a continuation
    // byte at 4, so end drops to 3 and "abc" remains.
    std::size_t end = kMaxNamaBytes;
    // Back off continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return std::string(name.substr(0, end));
}

std::string SavedNama(KeyValueStore& store) {
    return PotongNama(store.GetString(kSavedNama));
}
void SetSavedNama(KeyValueStore& store, std::string_view name) {
    store.SetString(kSavedNama, PotongNama(name));
}
bool HasSavedNama(KeyValueStore& store) {
    return store.HasKey(kSavedNama);
}

int SavedSkin(KeyValueStore& store) {
    return store.GetInt(kSavedSkin);
}
void SetSavedSkin(KeyValueStore& store, int index) {
    store.SetInt(kSavedSkin, index);
}
int SavedSkinIndex(KeyValueStore& store, int count) {
    const int index = SavedSkin(store);
    // With a count of 5, index 4 stays while 5 and -1 give 0. A count of 0 also gives 0, so a
    // caller with an empty list must not index with the result.
    return index >= 0 && index < count ? index : 0;
}

}  // namespace arena::game::profile

namespace arena::game::settings {
namespace {

// One description serves both directions, so what WriteReal stores lies within the range ReadReal
// accepts.
struct RealSetting {
    std::string_view key;
    float min, max, fallback;
};
constexpr RealSetting kVolumeSetting{kVolume, kVolumeMin, kVolumeMax, kVolumeDefault};
constexpr RealSetting kTouchSizeSetting{kTouchSize, kTouchSizeMin, kTouchSizeMax,
                                        kTouchSizeDefault};
constexpr RealSetting kTouchOpacitySetting{kTouchOpacity, kTouchOpacityMin, kTouchOpacityMax,
                                           kTouchOpacityDefault};

// Out-of-range text is not clamped here as it is on writing: a stored touch size of "1.7" reads as
// the default 1, while setting 1.7 stores 1.5.
float ReadReal(KeyValueStore& store, const RealSetting& s) {
    if (!store.HasKey(s.key)) return s.fallback;
    const std::string text = store.GetString(s.key);
    float value = 0.0f;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and stops at the first character it cannot use. For "0.5x" it
    // succeeds but leaves ptr at the x, so the ptr != end test is needed to refuse the text.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The negated comparison also turns NaN away.
    if (ec != std::errc() || ptr != end || text.empty() || !(value >= s.min && value <= s.max))
        return s.fallback;
    return value;
}

void WriteReal(KeyValueStore& store, const RealSetting& s, float value) {
    // This must come before the clamp, which would return NaN unchanged because its comparisons
    // are all false.
    if (std::isnan(value)) value = s.fallback;
    value = std::clamp(value, s.min, s.max);
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float. If
    // it fails, the value stored earlier stays.
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return;
    store.SetString(s.key, std::string_view(buffer, static_cast<std::size_t>(ptr - buffer)));
}

bool ReadSwitch(KeyValueStore& store, std::string_view key, bool fallback) {
    if (!store.HasKey(key)) return fallback;
    const int v = store.GetInt(key);
    // Only 0 and 1 count as answers. A stored 2 gives the fallback, which is on for aim assist and
    // off for the other switches.
    return v == 0 || v == 1 ? v == 1 : fallback;
}

}  // namespace

float Volume(KeyValueStore& store) {
    return ReadReal(store, kVolumeSetting);
}
void SetVolume(KeyValueStore& store, float value) {
    WriteReal(store, kVolumeSetting, value);
}
float TouchSize(KeyValueStore& store) {
    return ReadReal(store, kTouchSizeSetting);
}
void SetTouchSize(KeyValueStore& store, float value) {
    WriteReal(store, kTouchSizeSetting, value);
}
float TouchOpacity(KeyValueStore& store) {
    return ReadReal(store, kTouchOpacitySetting);
}
void SetTouchOpacity(KeyValueStore& store, float value) {
    WriteReal(store, kTouchOpacitySetting, value);
}

bool LeftHanded(KeyValueStore& store) {
    return ReadSwitch(store, kLeftHanded, false);
}
void SetLeftHanded(KeyValueStore& store, bool on) {
    store.SetInt(kLeftHanded, on ? 1 : 0);
}
bool AimAssist(KeyValueStore& store) {
    return ReadSwitch(store, kAimAssist, true);
}
void SetAimAssist(KeyValueStore& store, bool on) {
    store.SetInt(kAimAssist, on ? 1 : 0);
}
bool BatteryMode(KeyValueStore& store) {
    return ReadSwitch(store, kBatteryMode, false);
}
void SetBatteryMode(KeyValueStore& store, bool on) {
    store.SetInt(kBatteryMode, on ? 1 : 0);
}

int FrameCap(KeyValueStore& store) {
    const int v = store.GetInt(kFrameCap);
    // Only an exact 30 reads as the low cap; a stored 45 or 0 reads as 60.
    return v == kFrameCapLow ? kFrameCapLow : kFrameCapHigh;
}
void SetFrameCap(KeyValueStore& store, int fps) {
    // The midpoint is 45, so 44 is stored as 30, and 45, equally far from both, as 60.
    const int mid = (kFrameCapLow + kFrameCapHigh) / 2;
    store.SetInt(kFrameCap, fps < mid ? kFrameCapLow : kFrameCapHigh);
}

}  // namespace arena::game::settings
