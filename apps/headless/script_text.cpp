/*
 * Compiles the text of an input script into an InputScript. Each line is split into words, checked
 * in full, and handed over as a stick, hold, drag or key gesture with its frames. Positions are
 * passed as functions that take the World, so widgets and joysticks are looked up later and
 * compiling needs no scene. The first bad line stops the work with a message that carries its
 * number.
 */
#include "apps/headless/script_text.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "apps/parse_number.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/virtual_joystick.h"

namespace arena::headless {
namespace {

// Frames and frame counts stay within what a frame counter and the gestures' arithmetic hold.
constexpr std::int64_t kMaxFrame = std::numeric_limits<std::int32_t>::max();
// Screen points and drag deltas, in pixels: far beyond any screen, short of float trouble.
constexpr float kMaxPixels = 100000.0f;

// Letters and digits are offsets from Key::A and Key::Alpha0, so those runs of the enum must stay
// consecutive: "7" gives Key::Alpha0 + 7. Case matters, and anything unmatched gives Key::None,
// which the caller turns into an error.
arena::Key KeyByName(std::string_view n) {
    static const std::pair<const char*, arena::Key> kNamed[] = {
        {"Space", Key::Space},
        {"Return", Key::Return},
        {"Escape", Key::Escape},
        {"Up", Key::UpArrow},
        {"Down", Key::DownArrow},
        {"Left", Key::LeftArrow},
        {"Right", Key::RightArrow},
        {"Tab", Key::Tab},
        {"Backspace", Key::Backspace},
        {"LeftShift", Key::LeftShift},
        {"LeftControl", Key::LeftControl},
    };
    for (auto& [name, key] : kNamed)
        if (n == name) return key;
    if (n.size() == 1 && n[0] >= 'A' && n[0] <= 'Z')
        return static_cast<arena::Key>(static_cast<int>(Key::A) + (n[0] - 'A'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<arena::Key>(static_cast<int>(Key::Alpha0) + (n[0] - '0'));
    return Key::None;
}

// The limit is inclusive and applies to both signs: with limit 1, both -1 and 1 pass. The finite
// test also turns away NaN.
bool Real(std::string_view s, float limit, float& out) {
    return apps::ParseNumber(s, out) && std::isfinite(out) && std::fabs(out) <= limit;
}

// A widget's middle when the frame comes; a missing widget is logged and the touch dropped.
InputScript::PointFinder WidgetCentre(std::string name, int line) {
    // The function owns its copy of the name, because the script text that the words point into
    // may be gone by the time it is called.
    return [name = std::move(name), line](World& world) -> std::optional<Vector2> {
        SceneObject* o = world.Find(name);
        RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!rt) {
            world.GetLog().Warning("script line " + std::to_string(line) + ": no widget named '" +
                                   name + "'");
            return std::nullopt;
        }
        Rect r = rt->ScreenRect();
        return Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    };
}

// Handed to the script as a function and run with the world of the moment. If the scene has
// several joysticks, the first one found is used.
std::optional<InputScript::StickPlace> FirstStick(World& world) {
    std::vector<VirtualJoystick*> sticks;
    world.FindObjectsOfType(sticks);
    if (sticks.empty()) {
        world.GetLog().Warning("script: no joystick in the scene");
        return std::nullopt;
    }
    return InputScript::StickPlace{sticks.front()->CentreScreenPosition(),
                                   sticks.front()->RadiusPixels()};
}

}  // namespace

// Gestures go into the script as their lines are read, so after a failure it already holds those
// of the lines before; the caller should drop it. A null error only loses the message.
bool CompileScript(std::string_view text, InputScript& script, std::string* error) {
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Lets the last line end without a newline. Start then moves past the end of the text and
        // stops the loop, and a final newline does not add an empty line.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Tested before the comment is cut off, so a NUL inside a comment is refused too.
        if (line.find('\0') != std::string_view::npos) return fail("NUL byte in the line");
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w;
        // Splits on whitespace into views of the text, without copying. The carriage return of a
        // Windows line ending counts as whitespace and disappears here. The casts are needed
        // because isspace is undefined for negative char values.
        for (std::size_t i = 0; i < line.size();) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            std::size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            if (j > i) w.push_back(line.substr(i, j - i));
            i = j;
        }
        if (w.empty()) continue;
        if (w.size() < 2) return fail("expected: FRAME COMMAND ...");
        std::int64_t frame = 0;
        if (!apps::ParseNumber(w[0], frame) || frame < 1 || frame > kMaxFrame)
            return fail("bad frame '" + std::string(w[0]) + "' (1 to " + std::to_string(kMaxFrame) +
                        ")");
        const std::string_view cmd = w[1];
        // "X,Y" is a screen point in pixels (origin bottom left); anything else a widget name.
        std::string bad;
        // The return value is a finder and has no room for an error, so a point out of range is
        // reported through bad, which callers must test before using the result. If either half is
        // not a number, as in "12,abc", the whole word becomes a widget name.
        auto target = [&](std::string_view t) -> InputScript::PointFinder {
            if (auto comma = t.find(','); comma != std::string_view::npos) {
                float x = 0, y = 0;
                bool numbers = apps::ParseNumber(t.substr(0, comma), x) &&
                               apps::ParseNumber(t.substr(comma + 1), y);
                if (numbers) {
                    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxPixels ||
                        std::fabs(y) > kMaxPixels) {
                        bad = "bad point '" + std::string(t) + "'";
                        return {};
                    }
                    return [p = Vector2{x, y}](World&) { return std::optional<Vector2>(p); };
                }
            }
            return WidgetCentre(std::string(t), number);
        };
        // A count of frames that, added to the frame, still fits the frame counter.
        auto count = [&](std::string_view s, std::int64_t& out) {
            // Compares by subtraction, so nothing can overflow, and keeps one frame spare: on
            // frame 2147483640 the largest count is 6. On the last two frames no count fits at
            // all.
            return apps::ParseNumber(s, out) && out >= 1 && out <= kMaxFrame - frame - 1;
        };
        auto badCount = [&](std::string_view s) {
            return fail("bad frame count '" + std::string(s) + "' (at least 1, ending by frame " +
                        std::to_string(kMaxFrame) + ")");
        };
        std::int64_t frames = 1;
        if (cmd == "joystick" && w.size() == 4) {
            Vector2 v;
            if (!Real(w[2], 1.0f, v.x) || !Real(w[3], 1.0f, v.y))
                return fail("bad joystick value (each in [-1, 1])");
            // Passes the function itself and not its result, so the joystick is looked up when the
            // script runs.
            script.Stick(frame, v, FirstStick);
        } else if (cmd == "tap" && w.size() == 3) {
            auto where = target(w[2]);
            if (!bad.empty()) return fail(bad);
            // A tap is a hold of one frame: on frame 10 it runs from 10 to 11.
            script.Hold(frame, frame + 1, std::move(where));
        } else if (cmd == "hold" && w.size() == 4) {
            auto where = target(w[2]);
            if (!bad.empty()) return fail(bad);
            if (!count(w[3], frames)) return badCount(w[3]);
            // Takes the end frame and not the length: "10 hold Fire 5" gives 10 and 15.
            script.Hold(frame, frame + frames, std::move(where));
        } else if (cmd == "drag" && w.size() == 6) {
            auto where = target(w[2]);
            if (!bad.empty()) return fail(bad);
            Vector2 delta;
            if (!Real(w[3], kMaxPixels, delta.x) || !Real(w[4], kMaxPixels, delta.y))
                return fail("bad drag delta");
            if (!count(w[5], frames)) return badCount(w[5]);
            // Unlike Hold, this takes the number of frames. The narrowing to int loses nothing,
            // because count has already kept the value within 32 bits.
            script.Drag(frame, std::move(where), delta, static_cast<int>(frames));
        } else if ((cmd == "key" && w.size() == 3) || (cmd == "keyhold" && w.size() == 4)) {
            arena::Key key = KeyByName(w[2]);
            if (key == Key::None) return fail("unknown key '" + std::string(w[2]) + "'");
            if (cmd == "keyhold" && !count(w[3], frames)) return badCount(w[3]);
            // For a plain key the count is never read and stays 1, so it ends on the next frame;
            // "30 keyhold Space 12" ends on 42.
            script.KeyHold(frame, frame + frames, key);
        } else {
            return fail("unknown or malformed command '" + std::string(cmd) + "'");
        }
    }
    return true;
}

}  // namespace arena::headless
