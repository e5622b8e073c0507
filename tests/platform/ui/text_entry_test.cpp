/*
 * Drives text handling from raw bytes up to whole widgets. The UTF-8 helpers are checked directly
 * as functions, while the input field and the dropdown are run inside a small world by scripted
 * touches, keys and typing, or set straight from code. Scripted input is queued for a frame number
 * and takes effect when Step reaches that frame, so the order of the steps and the checks between
 * them matters. Both widget fixtures hook listeners that count notifications, which lets the tests
 * prove that a rejected or repeated value raises nothing.
 */
#include <string>

#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/utf8.h"
#include "ui_fixture.h"

namespace arena {
namespace {

using test::UiFixture;

TEST(Utf8, CountsCodePointsAndCleansWhatItAppends) {
    struct Case {
        const char* in;
        std::size_t limit;
        const char* out;
    };
    // A limit of 0 means no limit; otherwise it counts code points. The literal with the stray
    // byte is split in two because a hex escape takes in every hex digit after it, and the letter
    // b is one.
    const Case cases[] = {
        {"abc", 0, "abc"},
        {"h\xC3\xA9llo", 3, "h\xC3\xA9l"},  // é is two bytes, one character
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本語
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},  // an emoji is one code point
        {"a\xFF"
         "b\xC3",
         0, "ab"},                  // stray and cut-off bytes
        {"\xC0\xAF", 0, ""},        // overlong '/'
        {"\xED\xA0\x80", 0, ""},    // a surrogate
        {"a\nb\tc\x7F", 0, "abc"},  // control characters
    };
    for (const Case& c : cases) {
        std::string out;
        utf8::AppendClean(out, c.in, c.limit);
        EXPECT_EQ(out, c.out) << c.in;
    }
    // Seven bytes, 1 + 2 + 4, make three code points.
    EXPECT_EQ(utf8::CountCodePoints("h\xC3\xA9\xF0\x9F\x98\x80"), 3u);

    // The three characters take 1, 2 and 4 bytes. The fourth PopBack runs on an empty string and
    // must leave it empty.
    std::string s = "a\xC3\xA9\xF0\x9F\x98\x80";
    utf8::PopBack(s);
    EXPECT_EQ(s, "a\xC3\xA9");
    utf8::PopBack(s);
    EXPECT_EQ(s, "a");
    utf8::PopBack(s);
    utf8::PopBack(s);
    EXPECT_EQ(s, "");
}

// The field is centred at (640, 360) of the 1280 x 720 canvas, which is where the tests tap to
// focus it. The limit of 5 applies unless a test changes it.
struct FieldFixture : UiFixture {
    SceneObject& fieldObject = Box("name", {0.5f, 0.5f}, {0, 0}, {400, 60});
    InputField& field = fieldObject.AddComponent<InputField>();
    int changes = 0, endEdits = 0;
    FieldFixture() {
        field.characterLimit = 5;
        field.onValueChanged.Add([this] { ++changes; });
        field.onEndEdit.Add([this] { ++endEdits; });
    }
};

TEST_F(FieldFixture, TheLimitCountsCharactersNotBytesForTypingAndPaste) {
    script.TapAt(1, {640, 360});
    script.Type(2, "\xC3\xA9t\xC3\xA9");                     // été: 3 characters, 5 bytes
    script.Type(3, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // pasted 日本語, 2 fit
    script.Type(4, "x");
    // Frame 1 brings just the press, and that is enough to focus the field before the typing of
    // frame 2.
    Step();
    EXPECT_TRUE(field.IsFocused());
    Step();
    EXPECT_EQ(field.GetText(), "\xC3\xA9t\xC3\xA9");
    Step();
    // Three characters were in, so two of the pasted three fit: 3 + 2 = 5 characters, and 5 + 6 =
    // 11 bytes.
    EXPECT_EQ(field.GetText(), "\xC3\xA9t\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(field.Length(), 5u);
    EXPECT_EQ(field.GetText().size(), 11u);
    Step();  // full: nothing more goes in and nothing changes
    EXPECT_EQ(field.Length(), 5u);
    // Two changes for three typing events: the refused x raises no notification.
    EXPECT_EQ(changes, 2);

    script.Key(Frame() + 1, Key::Backspace);  // removes a whole multi-byte character
    Step();
    EXPECT_EQ(field.GetText(), "\xC3\xA9t\xC3\xA9\xE6\x97\xA5");
    EXPECT_EQ(changes, 3);

    field.SetText("abcdefgh");  // code is held to the limit too
    EXPECT_EQ(field.GetText(), "abcde");
    // Lifting the limit leaves the text as it is, so Insert adds to the five characters that
    // survived the cut.
    field.characterLimit = 0;
    field.Insert("fgh");
    EXPECT_EQ(field.GetText(), "abcdefgh");
}

TEST_F(FieldFixture, ReturnOrAPressElsewhereEndsTheEditAndUnfocusedFieldsIgnoreTyping) {
    Counts counts;
    CountingButton(Box("ok", {0, 0}, {100, 100}, {100, 100}), counts);
    script.TapAt(1, {640, 360});
    script.Type(3, "ab");
    script.Key(4, Key::Return);
    script.Type(5, "cd");
    // Frames 1 to 4 cover the tap, the typing and Return. The "cd" of frame 5 then meets a field
    // that has lost focus.
    Step(4);
    EXPECT_EQ(field.GetText(), "ab");
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(endEdits, 1);
    Step();
    EXPECT_EQ(field.GetText(), "ab");

    script.TapAt(Frame() + 1, {640, 360});
    script.TapAt(Frame() + 3, {100, 100});  // the button: ends the edit and still clicks
    Step(2);
    EXPECT_TRUE(field.IsFocused());
    // The press on the button ends the edit in the first of these frames, and the release in the
    // second makes the click.
    Step(2);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(endEdits, 2);
    EXPECT_EQ(counts.clicks, 1);

    field.interactable = false;  // a press then passes through and cannot focus it
    script.TapAt(Frame() + 1, {640, 360});
    Step(2);
    EXPECT_FALSE(field.IsFocused());
}

// SetText updates the label and the placeholder at once, so no frame is stepped here. The
// placeholder is shown or hidden by switching its whole object on or off.
TEST_F(FieldFixture, LabelsFollowTheTextAndThePlaceholderShowsOnlyWhenEmpty) {
    SceneObject& label = world.CreateObject("text", &fieldObject);
    field.textLabel = &label.AddComponent<Text>();
    SceneObject& hint = world.CreateObject("hint", &fieldObject);
    field.placeholderLabel = &hint.AddComponent<Text>("Nama");
    field.SetText("Budi");
    EXPECT_EQ(label.GetComponent<Text>()->text, "Budi");
    EXPECT_FALSE(hint.ActiveSelf());
    field.SetText("");
    EXPECT_TRUE(hint.ActiveSelf());
    EXPECT_EQ(changes, 2);
    // Changes the text but leaves the count at the 2 reached by the SetText calls above.
    field.SetTextWithoutNotify("x");
    EXPECT_EQ(changes, 2);
}

// The listener is added after the options are set, so the count covers what the tests do and not
// the setup.
struct DropdownFixture : UiFixture {
    // 300 x 50 at the top-middle of the screen: its list hangs below.
    SceneObject& object = Box("skin", {0.5f, 1}, {0, -100}, {300, 50});
    Dropdown& dropdown = object.AddComponent<Dropdown>();
    int changes = 0;
    DropdownFixture() {
        dropdown.SetOptions({{"Merah", "skin0"}, {"Biru", "skin1"}, {"Hijau", "skin2"}});
        dropdown.onValueChanged.Add([this] { ++changes; });
    }
    // Two frames: one for the press and one for the release that completes the click.
    void Tap(Vector2 p) {
        script.TapAt(Frame() + 1, p);
        Step(2);
    }
};

TEST_F(DropdownFixture, TheValueStaysInRange) {
    struct Case {
        int set;
        int value;
    };
    // The order matters, since a change is counted when the clamped value differs from the one
    // before. From 0 the values run 1, 2, 2, 2, 0, 0, which makes three changes.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 2}, {99, 2}, {-1, 0}, {0, 0}};
    for (const Case& c : cases) {
        dropdown.SetValue(c.set);
        EXPECT_EQ(dropdown.Value(), c.value) << c.set;
    }
    EXPECT_EQ(changes, 3);  // 1, 2, 0

    SceneObject& caption = world.CreateObject("caption", &object);
    dropdown.captionText = &caption.AddComponent<Text>();
    dropdown.SetValue(2);
    EXPECT_EQ(caption.GetComponent<Text>()->text, "Hijau");
    dropdown.SetOptions({{"Merah", ""}});  // shrinking the options pulls the value in
    EXPECT_EQ(dropdown.Value(), 0);
    EXPECT_EQ(caption.GetComponent<Text>()->text, "Merah");
    // With no options the value rests at 0 although nothing is selected, so Selected must be
    // checked for null. Setting a value then has no effect.
    dropdown.ClearOptions();
    EXPECT_EQ(dropdown.Value(), 0);
    EXPECT_EQ(dropdown.Selected(), nullptr);
    EXPECT_EQ(caption.GetComponent<Text>()->text, "");
    dropdown.SetValue(5);
    EXPECT_EQ(dropdown.Value(), 0);
}

TEST_F(DropdownFixture, AClickOpensTheListAnOptionIsChosenAndAPressOutsideCloses) {
    Counts behind;
    CountingButton(Box("behind", {0.5f, 1}, {0, -175}, {300, 50}), behind);  // under option 1
    Rect own = object.GetComponent<RectTransform>()->ScreenRect();
    Tap(own.Center());
    ASSERT_TRUE(dropdown.IsExpanded());
    // The dropdown spans y 595 to 645, so option 0 starts at 545 and option 1 at 495.
    Rect second = dropdown.OptionScreenRect(1);
    EXPECT_NEAR(second.y, own.y - 100, 1e-3f);  // below the dropdown, one option height each
    EXPECT_NEAR(second.width, 300, 1e-3f);

    Tap(second.Center());  // the open list covers the button behind it
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(behind.downs, 0);

    Tap(own.Center());
    ASSERT_TRUE(dropdown.IsExpanded());
    Tap({50, 50});  // outside: closes, chooses nothing, and the press goes nowhere else
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.Value(), 1);
    Tap(own.Center());
    Tap(own.Center());  // its own caption closes it again
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(changes, 1);

    // Near the bottom of the screen the list opens above.
    object.GetComponent<RectTransform>()->Place({0.5f, 0}, {0, 40}, {300, 50});
    // Read again because the rectangle held here is a copy from before the move. It now spans y 15
    // to 65, and three options of 50 would not fit below it. Above it the order still reads
    // downwards: option 0 starts at 165 and option 2 at 65, touching the dropdown. The rectangles
    // are available although the list is closed.
    own = object.GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(dropdown.OptionScreenRect(0).y, own.y + own.height + 100, 1e-3f);
    EXPECT_NEAR(dropdown.OptionScreenRect(2).y, own.y + own.height, 1e-3f);
}

}  // namespace
}  // namespace arena
