/*
 * Turns background and foreground events into one checkpoint and pause on leaving and one resume
 * on returning; the away flag makes a repeated event of the same kind do nothing.
 */
#include "render/app_lifecycle.h"

#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"
#include "platform/store/store_system.h"
#include "render/audio_device.h"

namespace arena::render {

void AppLifecycle::Handle(const WindowEvent& e) {
    if (e.type == WindowEventType::Background && !away_) {
        away_ = true;
        if (auto* store = world_.GetSystem<store::StoreSystem>()) store->Store().Checkpoint();
        if (device_) device_->Pause(true);
    } else if (e.type == WindowEventType::Foreground && away_) {
        away_ = false;
        returned_ = true;
        if (device_) device_->Pause(false);
    }
}

bool AppLifecycle::TakeReturned() {
    // Reading clears the flag, so a return is reported once.
    const bool r = returned_;
    returned_ = false;
    return r;
}

void AppLifecycle::ServiceWhileAway() {
    if (auto* net = world_.GetSystem<net::NetworkSystem>()) net->KeepConnectionAlive();
}

}  // namespace arena::render
