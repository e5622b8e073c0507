#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"
#include "tests/game/room_entry.h"
#include "tests/platform/net/engine/net_world_fixture.h"

namespace arena::testing {

// Players' games in a room of the real room service on the in-memory transport, each in its own
// world, every one entering through the lobby as a run does.
class PlayersInRoom : public NetWorldFixture {
protected:
    // A player who enters the arena through the lobby; returns once the game has settled there
    // (its character made and copied to every game). `extra` registers a test's own templates
    // and scenes after the game's; `attached` sees the game once its networking layer is set,
    // before it connects.
    Game& Join(const std::string& name, int skin = 0, const std::function<void(World&)>& extra = {},
               const std::function<void(Game&)>& attached = {}) {
        Game& g = AddGame([&](World& w) {
            SetUpRoomPlayer(w, name);
            if (extra) extra(w);
        });
        if (attached) attached(g);
        EXPECT_TRUE(EnterThroughLobby(g.world, skin, [this] { Frame(); }))
            << "'" << name << "' never reached the arena; the game is in '" << g.world.SceneName()
            << "'";
        Frame(20);
        return g;
    }

    void RunUntil(const std::function<bool()>& done, int maxFrames = 240) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    }

    // Runs `f` as game code of `g` (its world current).
    template <class F>
    static void In(Game& g, F&& f) {
        WorldScope scope(g.world);
        f();
    }

    // The copy in `in` of the object with a T that the player of `owner` owns; null if none.
    template <class T>
    static T* CopyOf(Game& in, Game& owner) {
        std::vector<T*> all;
        in.world.FindObjectsOfType(all);
        for (T* t : all)
            if (auto* id = t->template GetComponent<net::NetworkIdentity>())
                if (id->Owner() == owner.net->LocalActor()) return t;
        return nullptr;
    }
    template <class T>
    static T* Mine(Game& g) {
        return CopyOf<T>(g, g);
    }

    static std::size_t Tagged(Game& g, const char* tag) {
        std::vector<SceneObject*> out;
        g.world.FindAllWithTag(tag, out);
        return out.size();
    }
};

}  // namespace arena::testing
