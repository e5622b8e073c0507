#include "game/arena/stored_profile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

namespace arena::game::profile {
namespace {

TEST(StoredProfile, FreshInstallationReadsDefaults) {
    KeyValueStore store = KeyValueStore::OpenInMemory();
    EXPECT_EQ(Koin(store), 0);
    EXPECT_EQ(Gem(store), 0);
    EXPECT_EQ(Score(store), 0);
    EXPECT_EQ(SavedNama(store), "");
    EXPECT_EQ(SavedSkin(store), 0);
    EXPECT_FALSE(HasSavedNama(store));
}

// The key names are saved data: each accessor must reach exactly its key, in both
// directions, and no variant spelling of it.
TEST(StoredProfile, IntegerKeysAreExact) {
    struct Case {
        const char* key;
        int (*get)(KeyValueStore&);
        void (*set)(KeyValueStore&, int);
    };
    const Case cases[] = {
        {"koin", Koin, SetKoin},
        {"gem", Gem, SetGem},
        {"score", Score, SetScore},
        {"SavedSkin", SavedSkin, SetSavedSkin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KeyValueStore store = KeyValueStore::OpenInMemory();
        c.set(store, 17);
        EXPECT_EQ(store.GetInt(c.key), 17);
        std::string upper = c.key;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_FALSE(store.HasKey(upper));
        // No caching: a write made behind the accessor's back is what it reads next.
        store.SetInt(c.key, -4);
        EXPECT_EQ(c.get(store), -4);
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_EQ(other.get(store), 0) << other.key;
            }
        }
    }
}

TEST(StoredProfile, NameIsKeptExactlyAndItsPresenceCounts) {
    KeyValueStore store = KeyValueStore::OpenInMemory();
    SetSavedNama(store, "");
    EXPECT_TRUE(HasSavedNama(store));
    EXPECT_TRUE(store.HasKey("SavedNama"));
    EXPECT_FALSE(store.HasKey("savednama"));

    SetSavedNama(store, "  Budi  Santoso ");
    EXPECT_EQ(SavedNama(store), "  Budi  Santoso ");
    EXPECT_EQ(store.GetString("SavedNama"), "  Budi  Santoso ");
    store.SetString("SavedNama", "Ani");
    EXPECT_EQ(SavedNama(store), "Ani");
}

TEST(StoredProfile, SkinIndexOutsideTheListGivesSkinZero) {
    KeyValueStore store = KeyValueStore::OpenInMemory();
    for (const auto& [stored, expected] : {std::pair{0, 0}, {2, 2}, {3, 0}, {-1, 0}, {99, 0}}) {
        SetSavedSkin(store, stored);
        EXPECT_EQ(SavedSkinIndex(store, 3), expected) << stored;
        EXPECT_EQ(SavedSkin(store), stored);
    }
    EXPECT_EQ(SavedSkinIndex(store, 0), 0);
}

}  // namespace
}  // namespace arena::game::profile
