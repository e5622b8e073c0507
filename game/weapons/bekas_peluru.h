#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/math/vector.h"

namespace arena::game {

// A mark where a round landed: a dark disc lying on the surface, shown `Lama` seconds and fading
// over the last `Pudar` of them. The marks of one game take turns in a ring of kBatas: when all
// are showing, the oldest moves to the new place, so a long burst neither piles marks up nor
// makes new objects (a mark that has faded goes back to its template's pool).
class BekasPeluru : public Component {
public:
    static constexpr std::size_t kBatas = 24;

    float Lama = 4.0f;
    float Pudar = 1.5f;
    Ref<graphics::MeshRenderer> Gambar;  // the disc; its colour's alpha is the mark's at its start

    // Lays a mark from `templateName` at `titik`, flat on a surface facing `normal`.
    static SceneObject* Pasang(World& world, std::string_view templateName, Vector3 titik,
                               Vector3 normal);
    // The marks showing now in `world`.
    static std::size_t Hidup(World& world);

    float Umur() const { return umur_; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    void Mulai();

    struct Cincin {
        std::array<Ref<SceneObject>, kBatas> bekas;
        std::size_t berikut = 0;
    };
    static inline WorldLocal<Cincin> cincin_;

    float umur_ = 0.0f;
    float alpha_ = 1.0f;
};

}  // namespace arena::game
