#pragma once

#include <string>
#include <string_view>

#include "platform/net/wire/limits.h"
#include "platform/store/key_value_store.h"

// The player's stored profile: the whole key table and its typed access. Nothing is cached:
// every read asks the store and every change is written at once, so components that share a
// key never disagree.
namespace arena::game::profile {

using arena::store::KeyValueStore;

// Key names are case-sensitive and part of the saved data: never rename one.
inline constexpr std::string_view kKoin = "koin";
inline constexpr std::string_view kGem = "gem";
inline constexpr std::string_view kScore = "score";
inline constexpr std::string_view kSavedNama = "SavedNama";
inline constexpr std::string_view kSavedSkin = "SavedSkin";

int Koin(KeyValueStore& store);
void SetKoin(KeyValueStore& store, int value);
// Adds to the stored balance itself and returns it: another copy of the game on the same
// profile may have changed it since this one read it.
int TambahKoin(KeyValueStore& store, int delta);

int Gem(KeyValueStore& store);
void SetGem(KeyValueStore& store, int value);
int TambahGem(KeyValueStore& store, int delta);

// The best score, shared by both game modes.
int Score(KeyValueStore& store);
void SetScore(KeyValueStore& store, int value);

// A name is at most what the room service takes as a nickname, so every player sees the name
// its owner sees. The name panel's field stops at kMaxNamaKarakter characters; a name stored
// before that limit (or typed in a wide script) is cut at a character boundary.
inline constexpr std::size_t kMaxNamaBytes = net::wire::kMaxNicknameBytes;
inline constexpr int kMaxNamaKarakter = 16;
std::string PotongNama(std::string_view name);

// Both cut the name with PotongNama, so the menu, the arena and the room show one name.
std::string SavedNama(KeyValueStore& store);
void SetSavedNama(KeyValueStore& store, std::string_view name);
// True once a name has been written, even an empty one.
bool HasSavedNama(KeyValueStore& store);

int SavedSkin(KeyValueStore& store);
void SetSavedSkin(KeyValueStore& store, int index);
// The stored skin as an index into a list of `count` entries. The game only writes valid
// indices, but the file is outside input: anything out of range gives skin 0.
int SavedSkinIndex(KeyValueStore& store, int count);

}  // namespace arena::game::profile

// The player's settings, each under a key of its own beside the five keys of the profile.
// Other parts of the game read them through these accessors only. Real values are kept as
// decimal text (the store holds integers and strings); a stored value that is not a number,
// or out of its range, reads as the setting's default, since the file is outside input.
namespace arena::game::settings {

using arena::store::KeyValueStore;

inline constexpr std::string_view kVolume = "SettingVolume";              // real 0..1, default 1
inline constexpr std::string_view kTouchSize = "SettingTouchSize";        // real, default 1
inline constexpr std::string_view kTouchOpacity = "SettingTouchOpacity";  // real, default 1
inline constexpr std::string_view kLeftHanded = "SettingLeftHanded";      // 0 or 1, default 0
inline constexpr std::string_view kAimAssist = "SettingAimAssist";        // 0 or 1, default 1
inline constexpr std::string_view kFrameCap = "SettingFrameCap";          // 30 or 60, default 60
inline constexpr std::string_view kBatteryMode = "SettingBatteryMode";    // 0 or 1, default 0

inline constexpr float kVolumeMin = 0.0f, kVolumeMax = 1.0f, kVolumeDefault = 1.0f;
// The touch layout's scale: small enough for a tablet, large enough for a small phone.
inline constexpr float kTouchSizeMin = 0.5f, kTouchSizeMax = 1.5f, kTouchSizeDefault = 1.0f;
// Fully transparent controls could not be found again, hence the floor.
inline constexpr float kTouchOpacityMin = 0.2f, kTouchOpacityMax = 1.0f;
inline constexpr float kTouchOpacityDefault = 1.0f;
inline constexpr int kFrameCapLow = 30, kFrameCapHigh = 60;

// Writes clamp into the range (a slider's end); NaN writes the default.
float Volume(KeyValueStore& store);
void SetVolume(KeyValueStore& store, float value);
float TouchSize(KeyValueStore& store);
void SetTouchSize(KeyValueStore& store, float value);
float TouchOpacity(KeyValueStore& store);
void SetTouchOpacity(KeyValueStore& store, float value);
bool LeftHanded(KeyValueStore& store);
void SetLeftHanded(KeyValueStore& store, bool on);
bool AimAssist(KeyValueStore& store);
void SetAimAssist(KeyValueStore& store, bool on);
// 30 or 60; anything else written is taken as the nearer of the two.
int FrameCap(KeyValueStore& store);
void SetFrameCap(KeyValueStore& store, int fps);
bool BatteryMode(KeyValueStore& store);
void SetBatteryMode(KeyValueStore& store, bool on);

}  // namespace arena::game::settings
