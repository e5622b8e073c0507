/*
 * Renders the state of a world as a single line of JSON, built by string concatenation. Snapshot
 * walks the world's objects, keeps those that Selected accepts, and has each component report its
 * fields into a JsonFields; Quote, Num and Vec turn the values into valid JSON on the way. The
 * profile and log sections follow on request. The log position belongs to the caller, who passes
 * the same variable again so that the log goes on from the last call.
 */
#include "apps/headless/snapshot.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>

#include "game/arena/stored_profile.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"

namespace arena::headless {
namespace {

std::string Quote(std::string_view s) {
    std::string out = "\"";
    // Bytes are read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be negative,
    // pass the test below 0x20 and be escaped.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string Num(double v) {
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(v)) return "null";
    if (v == 0) v = 0;  // no "-0" in the output: diffs of two runs stay quiet
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string Vec(Vector3 v) {
    return "[" + Num(v.x) + "," + Num(v.y) + "," + Num(v.z) + "]";
}

std::string TypeName(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    // The demangler returns malloc'ed memory, hence std::free as the deleter. If it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> d(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && d ? d.get() : mangled;
    // Keeps what follows the last "::", so a::b::Thing becomes Thing, the form a "type:" selector
    // has to use.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

// Collects fields as "name":value pairs joined by commas, without the braces. An empty `out` means
// no comma is due, so every component needs a fresh instance.
class JsonFields final : public FieldWriter {
public:
    std::string out;
    void Field(std::string_view n, double v) override { Add(n, Num(v)); }
    void Field(std::string_view n, bool v) override { Add(n, v ? "true" : "false"); }
    void Field(std::string_view n, std::string_view v) override { Add(n, Quote(v)); }
    void Field(std::string_view n, Vector3 v) override { Add(n, Vec(v)); }

private:
    void Add(std::string_view n, const std::string& v) {
        if (!out.empty()) out += ",";
        out += Quote(n) + ":" + v;
    }
};

// One matching selector is enough, and an object matched by several is still listed once. With no
// selectors nothing matches and the objects array stays empty.
bool Selected(const SceneObject& o, const SnapshotQuery& q) {
    for (const std::string& s : q.selectors) {
        if (s == "*") {
            if (!o.Parent()) return true;
        } else if (s.rfind("tag:", 0) == 0) {
            if (o.Tag() == s.substr(4)) return true;
        } else if (s.rfind("type:", 0) == 0) {
            for (const auto& c : o.Components())
                if (TypeName(*c) == s.substr(5)) return true;
        } else if (o.Name() == s) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string Snapshot(World& world, const SnapshotQuery& query, std::size_t& logFrom) {
    std::string out = "{\"frame\":" + std::to_string(world.GetTime().frameCount) +
                      ",\"time\":" + Num(world.GetTime().time) +
                      ",\"scene\":" + Quote(world.SceneName()) + ",\"objects\":[";
    bool first = true;
    for (const auto& op : world.Objects()) {
        const SceneObject& o = *op;
        if (o.IsDestroyPending() || !Selected(o, query)) continue;
        if (!first) out += ",";
        first = false;
        out += "{\"name\":" + Quote(o.Name()) + ",\"tag\":" + Quote(o.Tag()) +
               ",\"layer\":" + std::to_string(o.Layer()) +
               ",\"active\":" + (o.ActiveInHierarchy() ? "true" : "false") +
               ",\"position\":" + Vec(o.Position()) + ",\"euler\":" + Vec(o.EulerAngles()) +
               ",\"components\":{";
        bool firstComp = true;
        for (const auto& c : o.Components()) {
            JsonFields f;
            c->WriteFields(f);
            if (!firstComp) out += ",";
            firstComp = false;
            out += Quote(TypeName(*c)) + ":{" + f.out + "}";
        }
        out += "}}";
    }
    out += "]";
    if (std::find(query.selectors.begin(), query.selectors.end(), "profile") !=
        query.selectors.end()) {
        // A world without a store gets no "profile" key at all.
        if (store::KeyValueStore* store = store::StoreSystem::Of(world)) {
            namespace profile = game::profile;
            out += ",\"profile\":{\"koin\":" + std::to_string(profile::Koin(*store)) +
                   ",\"gem\":" + std::to_string(profile::Gem(*store)) +
                   ",\"score\":" + std::to_string(profile::Score(*store)) +
                   ",\"SavedNama\":" + Quote(profile::SavedNama(*store)) +
                   ",\"SavedSkin\":" + std::to_string(profile::SavedSkin(*store)) + "}";
        }
    }
    if (query.log) {
        out += ",\"log\":[";
        const auto& lines = world.GetLog().Lines();
        // The log keeps its newest lines only: start within what it still holds.
        if (logFrom > lines.size()) logFrom = 0;
        for (std::size_t i = logFrom; i < lines.size(); ++i) {
            if (i > logFrom) out += ",";
            out += Quote(lines[i].text);
        }
        logFrom = lines.size();
        out += "]";
    }
    return out + "}";
}

}  // namespace arena::headless
