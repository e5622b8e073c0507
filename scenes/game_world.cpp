/*
 * Fills a world with its systems and, once they are in place, registers the scenes that run on
 * them. The options reach only input, which gets the screen size, audio, which gets the headless
 * flag, and the store, which opens in memory or on a file. Some systems are built with a reference
 * to the world, so it has to outlive them.
 */
#include "scenes/game_world.h"

#include "platform/ads/ads_client.h"
#include "platform/anim/animation_system.h"
#include "platform/app/app_services.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/fx/fx_system.h"
#include "platform/http/http_client.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/net/engine/network_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/services/game_services.h"
#include "platform/store/store_system.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_system.h"
#include "scenes/register_scenes.h"

namespace arena::scenes {

void SetUpGameWorld(World& world, const GameWorldOptions& options) {
    world.AddSystem<net::NetworkSystem>(world);
    auto& input = world.AddSystem<InputSystem>();
    input.SetScreenSize({options.screenWidth, options.screenHeight});
    world.AddSystem<UiSystem>();
    world.AddSystem<physics::PhysicsSystem>();
    world.AddSystem<NavSystem>();
    world.AddSystem<AnimationSystem>();
    world.AddSystem<tween::TweenSystem>();
    world.AddSystem<FxSystem>();
    world.AddSystem<audio::AudioSystem>(options.headlessAudio);
    world.AddSystem<ads::AdsClient>();
    world.AddSystem<services::GameServices>();
    world.AddSystem<app::AppServices>(world);
    world.AddSystem<http::HttpClient>();
    // The logger holds the world by reference, so whatever keeps it must not outlive the world.
    auto log = [&world](std::string_view line) { world.GetLog().Info(line); };
    // The memory option wins: with it set, storePath is not looked at. Otherwise an empty
    // storePath falls back to DefaultPath and a filled one is used as given.
    if (options.inMemoryStore) {
        world.AddSystem<store::StoreSystem>(store::KeyValueStore::OpenInMemory(log));
    } else {
        std::filesystem::path path = options.storePath.empty()
                                         ? store::KeyValueStore::DefaultPath()
                                         : std::filesystem::path(options.storePath);
        world.AddSystem<store::StoreSystem>(store::KeyValueStore::Open(path, log));
    }
    RegisterScenes(world);
}

}  // namespace arena::scenes
