/*
 * Turns a text script into timed commands and replays them as touch and key events. Parse fills
 * the command list once; Feed is then called with rising frame numbers, first ending what is due
 * and then starting the commands of that frame. Gestures in progress live in two lists between
 * calls, and the joystick keeps one touch of its own that lasts across commands. Screen positions
 * are worked out only when a command starts, so a widget need not exist while the script is
 * parsed.
 */
#include "apps/headless/input_timeline.h"

#include <sstream>

#include "apps/parse_number.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/virtual_joystick.h"

namespace arena::headless {
namespace {

bool Number(const std::string& s, float& out) {
    return apps::ParseNumber(s, out);
}
bool Integer(const std::string& s, std::int64_t& out) {
    return apps::ParseNumber(s, out);
}

// Letters and digits are reached by offset, which needs Key::A to Key::Z and Key::Alpha0 to
// Key::Alpha9 to be consecutive: "C" gives Key::A + 2. Matching is case-sensitive, so "c" falls
// through to Key::None, which Parse reports as an unknown key.
arena::Key KeyByName(const std::string& n) {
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

}  // namespace

// Stops at the first bad line. Commands are appended, so those read before that line stay in the
// list, and a second call adds to the first one's.
bool InputTimeline::Parse(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures the line counter by reference, so the message names the line being read at the time
    // of the call.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Blank and comment-only lines are skipped after being counted, which keeps reported
        // numbers equal to those in an editor.
        if (w.empty()) continue;
        if (w.size() < 2) return fail("expected: FRAME COMMAND ...");
        Command c;
        c.line = number;
        if (!Integer(w[0], c.frame) || c.frame < 1) return fail("bad frame '" + w[0] + "'");
        const std::string& cmd = w[1];
        // Fills either the point or the name. If one half of "X,Y" is not a number, the whole word
        // is taken as a name; an empty name is what tells Resolve to use the point.
        auto target = [&](const std::string& t) {
            // "X,Y" is a screen point in pixels (origin bottom left); anything else a name.
            if (auto comma = t.find(','); comma != std::string::npos) {
                float x, y;
                if (Number(t.substr(0, comma), x) && Number(t.substr(comma + 1), y)) {
                    c.point = {x, y};
                    return;
                }
            }
            c.target = t;
        };
        // Stays 1 for commands without a count, so a tap or key that starts on frame 10 ends on
        // frame 11.
        std::int64_t frames = 1;
        if (cmd == "joystick" && w.size() == 4) {
            c.kind = Kind::Joystick;
            if (!Number(w[2], c.value.x) || !Number(w[3], c.value.y))
                return fail("bad joystick value");
        } else if (cmd == "tap" && w.size() == 3) {
            c.kind = Kind::Tap;
            target(w[2]);
        } else if (cmd == "hold" && w.size() == 4) {
            c.kind = Kind::Hold;
            target(w[2]);
            if (!Integer(w[3], frames) || frames < 1) return fail("bad frame count");
        } else if (cmd == "drag" && w.size() == 6) {
            c.kind = Kind::Drag;
            target(w[2]);
            if (!Number(w[3], c.value.x) || !Number(w[4], c.value.y)) return fail("bad drag delta");
            if (!Integer(w[5], frames) || frames < 1) return fail("bad frame count");
        } else if ((cmd == "key" && w.size() == 3) || (cmd == "keyhold" && w.size() == 4)) {
            c.kind = cmd == "key" ? Kind::Key : Kind::KeyHold;
            c.key = KeyByName(w[2]);
            if (c.key == Key::None) return fail("unknown key '" + w[2] + "'");
            if (c.kind == Kind::KeyHold && (!Integer(w[3], frames) || frames < 1))
                return fail("bad frame count");
        } else {
            return fail("unknown or malformed command '" + cmd + "'");
        }
        c.frames = static_cast<int>(frames);
        commands_.push_back(c);
    }
    return true;
}

// A named target gives the middle of its rectangle: x 100 and width 60 give 130. A missing object,
// or one without a RectTransform, is logged and returns false, and Feed then starts no touch.
bool InputTimeline::Resolve(World& world, const Command& c, Vector2& out) const {
    if (c.target.empty()) {
        out = c.point;
        return true;
    }
    SceneObject* o = world.Find(c.target);
    RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) {
        world.GetLog().Warning("script line " + std::to_string(c.line) + ": no widget named '" +
                               c.target + "'");
        return false;
    }
    Rect r = rt->ScreenRect();
    out = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    return true;
}

void InputTimeline::Feed(World& world, std::int64_t frame, InputFeed& feed) {
    // Touches and keys that end this frame.
    for (auto it = touches_.begin(); it != touches_.end();) {
        // The starting frame is left out because the touch went down on it. A drag from frame 10
        // over 4 frames moves on frames 11 to 14, by 1/4, 2/4, 3/4 and the whole of the delta.
        if (it->drag && frame > it->startFrame && frame <= it->startFrame + it->frames) {
            float k = static_cast<float>(frame - it->startFrame) / static_cast<float>(it->frames);
            feed.TouchMove(it->touch, it->from + it->delta * k);
        }
        if (frame >= it->endFrame) {
            // A drag is released at its far end, any other touch where it began.
            feed.TouchUp(it->touch, it->from + (it->drag ? it->delta : Vector2{}));
            it = touches_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = keys_.begin(); it != keys_.end();) {
        // Releases run before this frame's commands, so a key pressed again on the frame it ends
        // gets its KeyUp first and then a fresh KeyDown.
        if (frame >= it->second) {
            feed.KeyUp(it->first);
            it = keys_.erase(it);
        } else {
            ++it;
        }
    }
    // The whole list is scanned on each call, so script lines need not be sorted by frame; those
    // sharing a frame run in script order.
    for (const Command& c : commands_) {
        if (c.frame != frame) continue;
        switch (c.kind) {
            case Kind::Joystick: {
                std::vector<VirtualJoystick*> sticks;
                world.FindObjectsOfType(sticks);
                if (sticks.empty()) {
                    world.GetLog().Warning("script: no joystick in the scene");
                    break;
                }
                VirtualJoystick* stick = sticks.front();
                Vector2 centre = stick->CentreScreenPosition();
                Vector2 at = centre + c.value * stick->RadiusPixels();
                bool rest = c.value.x == 0.0f && c.value.y == 0.0f;
                // Zero in joystickTouch_ means no finger is on the stick; real ids count up from
                // 1000. The first non-zero value presses at the centre and moves out, later ones
                // only move, and (0, 0) lifts the finger. With centre (200, 150), radius 80 and
                // value (0.5, 0), the finger goes to (240, 150).
                if (joystickTouch_ == 0 && !rest) {
                    joystickTouch_ = nextTouch_++;
                    feed.TouchDown(joystickTouch_, centre);
                    feed.TouchMove(joystickTouch_, at);
                } else if (joystickTouch_ != 0 && rest) {
                    feed.TouchUp(joystickTouch_, centre);
                    joystickTouch_ = 0;
                } else if (joystickTouch_ != 0) {
                    feed.TouchMove(joystickTouch_, at);
                }
                break;
            }
            case Kind::Tap:
            case Kind::Hold:
            case Kind::Drag: {
                Vector2 p;
                if (!Resolve(world, c, p)) break;
                Active a;
                a.touch = nextTouch_++;
                a.from = p;
                a.startFrame = frame;
                a.frames = c.frames;
                a.drag = c.kind == Kind::Drag;
                a.delta = c.value;
                // A drag gets one frame more, so its last move and its release fall on different
                // frames: started on 10 over 4 frames, it ends on 15.
                a.endFrame = frame + (c.kind == Kind::Drag ? c.frames + 1 : c.frames);
                feed.TouchDown(a.touch, p);
                touches_.push_back(a);
                break;
            }
            case Kind::Key:
            case Kind::KeyHold:
                feed.KeyDown(c.key);
                keys_.push_back({c.key, frame + c.frames});
                break;
        }
    }
}

}  // namespace arena::headless
