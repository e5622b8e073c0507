#pragma once

#include <string>
#include <string_view>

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

int Gem(KeyValueStore& store);
void SetGem(KeyValueStore& store, int value);

// The best score, shared by both game modes.
int Score(KeyValueStore& store);
void SetScore(KeyValueStore& store, int value);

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
