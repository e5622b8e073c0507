/*
 * Folds the state of a world into one 64-bit number, so that two runs can be compared by a single
 * value. StateHash feeds the clocks, the random source and then the objects into a Hasher, which
 * is also the FieldWriter the components write their fields to. Everything goes through Bytes into
 * one running value, so the order of the calls is part of the result.
 */
#include "apps/headless/state_hash.h"

#include <bit>
#include <cstdio>
#include <string_view>
#include <typeinfo>

#include "platform/core/field_writer.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace arena::headless {
namespace {

// FNV-1a, 64 bits: simple, stable across builds and machines.
class Hasher final : public FieldWriter {
public:
    std::uint64_t value = 14695981039346656037ull;

    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    void U64(std::uint64_t v) { Bytes(&v, sizeof v); }
    void Text(std::string_view s) {
        U64(s.size());  // length first, so "ab"+"c" and "a"+"bc" differ
        Bytes(s.data(), s.size());
    }
    // The bit pattern is hashed, not the value: 0.0f and -0.0f compare equal but give different
    // hashes.
    void Real(float v) { U64(std::bit_cast<std::uint32_t>(v)); }
    void Real(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    void Vec(Vector3 v) {
        Real(v.x);
        Real(v.y);
        Real(v.z);
    }

    void Field(std::string_view n, double v) override {
        // The name goes in before the value, so the same number reported under another field name
        // changes the hash.
        Text(n);
        Real(v);
    }
    void Field(std::string_view n, bool v) override {
        Text(n);
        U64(v ? 1 : 0);
    }
    void Field(std::string_view n, std::string_view v) override {
        Text(n);
        Text(v);
    }
    void Field(std::string_view n, Vector3 v) override {
        Text(n);
        Vec(v);
    }
};

}  // namespace

std::uint64_t StateHash(World& world) {
    Hasher h;
    const Time& t = world.GetTime();
    h.U64(static_cast<std::uint64_t>(t.frameCount));
    h.Real(t.time);
    h.Text(world.SceneName());
    Random probe = world.GetRandom();  // a copy: reading the state draws nothing
    h.U64(probe.NextU32());
    for (const auto& op : world.Objects()) {
        const SceneObject& o = *op;
        if (o.IsDestroyPending()) continue;
        h.Text(o.Name());
        h.Text(o.Tag());
        h.U64(static_cast<std::uint64_t>(o.Layer()));
        // The object's own flag and local transform are enough, since its parents are in the same
        // list and add theirs.
        h.U64(o.ActiveSelf() ? 1 : 0);
        h.Vec(o.LocalPosition());
        Quaternion q = o.LocalRotation();
        h.Real(q.x);
        h.Real(q.y);
        h.Real(q.z);
        h.Real(q.w);
        h.Vec(o.LocalScale());
        // The count marks where this object's components end and the next object begins.
        h.U64(o.Components().size());
        for (const auto& c : o.Components()) {
            const Component& component = *c;  // typeid of a plain reference evaluates nothing
            h.Text(typeid(component).name());
            h.U64(c->Enabled() ? 1 : 0);
            c->WriteFields(h);
            if (const auto* rb = dynamic_cast<const Rigidbody*>(c.get())) {
                h.Vec(rb->Velocity());
                h.Vec(rb->AngularVelocity());
            }
        }
    }
    return h.value;
}

std::string HashText(std::uint64_t hash) {
    // Sixteen digits and the terminator. Zero padding keeps the width fixed: 255 gives
    // 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

}  // namespace arena::headless
