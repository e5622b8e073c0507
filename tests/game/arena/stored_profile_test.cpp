#include "game/arena/stored_profile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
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

// The room service refuses a nickname over its byte limit, which left other players with an
// empty label: the name is cut to the limit, at a character boundary, wherever it is read.
TEST(StoredProfile, LongNamesAreCutAtACharacterBoundary) {
    ASSERT_EQ(kMaxNamaBytes, 32u);
    const std::string ascii(40, 'a');
    // "é" is two bytes: 20 of them are 40 bytes, cut to 16 whole characters.
    std::string accents;
    for (int i = 0; i < 20; ++i) accents += "\xC3\xA9";
    // A three-byte character straddling byte 32 is dropped whole.
    const std::string straddle = std::string(31, 'b') + "\xE2\x82\xAC" + "c";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Budi", "Budi"},
        {std::string(32, 'x'), std::string(32, 'x')},
        {ascii, std::string(32, 'a')},
        {accents, accents.substr(0, 32)},
        {straddle, std::string(31, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PotongNama(c.in), c.out);
        KeyValueStore store = KeyValueStore::OpenInMemory();
        SetSavedNama(store, c.in);
        EXPECT_EQ(store.GetString("SavedNama"), c.out);
        // A long name stored by an older build reads cut as well.
        store.SetString("SavedNama", c.in);
        EXPECT_EQ(SavedNama(store), c.out);
    }
}

}  // namespace
}  // namespace arena::game::profile

namespace arena::game::settings {
namespace {

TEST(StoredSettings, FreshInstallationReadsDefaults) {
    KeyValueStore store = KeyValueStore::OpenInMemory();
    EXPECT_EQ(Volume(store), 1.0f);
    EXPECT_EQ(TouchSize(store), 1.0f);
    EXPECT_EQ(TouchOpacity(store), 1.0f);
    EXPECT_FALSE(LeftHanded(store));
    EXPECT_TRUE(AimAssist(store));
    EXPECT_EQ(FrameCap(store), 60);
    EXPECT_FALSE(BatteryMode(store));
    // Reading writes nothing, and the profile's own keys are untouched by settings.
    for (std::string_view key :
         {kVolume, kTouchSize, kTouchOpacity, kLeftHanded, kAimAssist, kFrameCap, kBatteryMode})
        EXPECT_FALSE(store.HasKey(key)) << key;
}

TEST(StoredSettings, KeysAreTheOnesOtherPartsRead) {
    KeyValueStore store = KeyValueStore::OpenInMemory();
    SetVolume(store, 0.25f);
    SetTouchSize(store, 1.25f);
    SetTouchOpacity(store, 0.5f);
    SetLeftHanded(store, true);
    SetAimAssist(store, false);
    SetFrameCap(store, 30);
    SetBatteryMode(store, true);
    EXPECT_EQ(store.GetString("SettingVolume"), "0.25");
    EXPECT_EQ(store.GetString("SettingTouchSize"), "1.25");
    EXPECT_EQ(store.GetString("SettingTouchOpacity"), "0.5");
    EXPECT_EQ(store.GetInt("SettingLeftHanded"), 1);
    EXPECT_EQ(store.GetInt("SettingAimAssist"), 0);
    EXPECT_EQ(store.GetInt("SettingFrameCap"), 30);
    EXPECT_EQ(store.GetInt("SettingBatteryMode"), 1);
    EXPECT_EQ(Volume(store), 0.25f);
    EXPECT_EQ(TouchSize(store), 1.25f);
    EXPECT_EQ(TouchOpacity(store), 0.5f);
    EXPECT_TRUE(LeftHanded(store));
    EXPECT_FALSE(AimAssist(store));
    EXPECT_EQ(FrameCap(store), 30);
    EXPECT_TRUE(BatteryMode(store));
}

// The file is outside input: whatever an edited or damaged file holds reads as a value in range.
TEST(StoredSettings, StoredValuesOutOfRangeReadAsTheDefault) {
    const char* reals[] = {"nan", "inf", "-inf", "1e39", "-0.5", "2", "", " 0.5", "0.5x", "abc"};
    for (const char* text : reals) {
        SCOPED_TRACE(text);
        KeyValueStore store = KeyValueStore::OpenInMemory();
        store.SetString("SettingVolume", text);
        store.SetString("SettingTouchSize", text);
        store.SetString("SettingTouchOpacity", text);
        EXPECT_EQ(Volume(store), 1.0f);
        EXPECT_EQ(TouchSize(store), 1.0f);
        EXPECT_EQ(TouchOpacity(store), 1.0f);
    }
    KeyValueStore store = KeyValueStore::OpenInMemory();
    store.SetString("SettingVolume", "-0");
    EXPECT_EQ(Volume(store), 0.0f);
    store.SetInt("SettingVolume", 1);  // an integer where text belongs
    EXPECT_EQ(Volume(store), 1.0f);
    for (int v : {2, -1, 7}) {
        store.SetInt("SettingLeftHanded", v);
        store.SetInt("SettingAimAssist", v);
        store.SetInt("SettingBatteryMode", v);
        store.SetInt("SettingFrameCap", v);
        EXPECT_FALSE(LeftHanded(store));
        EXPECT_TRUE(AimAssist(store));
        EXPECT_FALSE(BatteryMode(store));
        EXPECT_EQ(FrameCap(store), 60);
    }
}

TEST(StoredSettings, WritesStayInRange) {
    KeyValueStore store = KeyValueStore::OpenInMemory();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in, volume, size, opacity;
    };
    const Case cases[] = {
        {nan, 1.0f, 1.0f, 1.0f},   {inf, 1.0f, 1.5f, 1.0f},   {-inf, 0.0f, 0.5f, 0.2f},
        {-0.0f, 0.0f, 0.5f, 0.2f}, {1e30f, 1.0f, 1.5f, 1.0f}, {0.75f, 0.75f, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        SetVolume(store, c.in);
        SetTouchSize(store, c.in);
        SetTouchOpacity(store, c.in);
        EXPECT_EQ(Volume(store), c.volume);
        EXPECT_EQ(TouchSize(store), c.size);
        EXPECT_EQ(TouchOpacity(store), c.opacity);
    }
    for (const auto& [in, out] : {std::pair{0, 30}, {30, 30}, {44, 30}, {45, 60}, {120, 60}}) {
        SetFrameCap(store, in);
        EXPECT_EQ(FrameCap(store), out) << in;
    }
}

}  // namespace
}  // namespace arena::game::settings
