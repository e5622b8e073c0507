#include "game/arena/stored_profile.h"

namespace arena::game::profile {

int Koin(KeyValueStore& store) {
    return store.GetInt(kKoin);
}
void SetKoin(KeyValueStore& store, int value) {
    store.SetInt(kKoin, value);
}

int Gem(KeyValueStore& store) {
    return store.GetInt(kGem);
}
void SetGem(KeyValueStore& store, int value) {
    store.SetInt(kGem, value);
}

int Score(KeyValueStore& store) {
    return store.GetInt(kScore);
}
void SetScore(KeyValueStore& store, int value) {
    store.SetInt(kScore, value);
}

std::string SavedNama(KeyValueStore& store) {
    return store.GetString(kSavedNama);
}
void SetSavedNama(KeyValueStore& store, std::string_view name) {
    store.SetString(kSavedNama, name);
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
    return index >= 0 && index < count ? index : 0;
}

}  // namespace arena::game::profile
