/*
 * Passes the game's requests to the application around it and remembers them. An address is
 * checked, recorded and then handed to the opener, if one is installed.
 */
#include "platform/app/app_services.h"

#include <utility>

#include "platform/core/world.h"

namespace arena::app {

std::string_view PlatformName(Platform platform) {
    switch (platform) {
        case Platform::Android:
            return "Android";
        case Platform::Linux:
            return "Linux";
        case Platform::Windows:
            return "Windows";
        case Platform::MacOS:
            return "macOS";
        case Platform::Other:
            break;
    }
    // Reached for Other and for a value outside the enum.
    return "Other";
}

Platform CurrentPlatform() {
#if defined(__ANDROID__)
    // Must be tested before Linux, because Android compilers define __linux__ too.
    return Platform::Android;
#elif defined(__linux__)
    return Platform::Linux;
#elif defined(_WIN32)
    return Platform::Windows;
#elif defined(__APPLE__)
    return Platform::MacOS;
#else
    return Platform::Other;
#endif
}

AppServices::AppServices(World& world) : world_(world) {}

bool AppServices::OpenUrl(std::string_view url) {
    if (!IsWebAddress(url)) {
        world_.GetLog().Warning("Open URL refused (only http and https): " + std::string(url));
        return false;
    }
    // Makes room first, so the 33rd address pushes out the oldest.
    if (opened_.size() >= kKeptUrls) opened_.erase(opened_.begin());
    // Recorded before the opener runs, so an address whose opener fails to start is listed too.
    opened_.emplace_back(url);
    if (!opener_) {
        world_.GetLog().Info("Open URL: " + std::string(url));
        return true;
    }
    if (opener_(opened_.back())) return true;
    world_.GetLog().Warning("Open URL: the opener did not start for " + std::string(url));
    return false;
}

void AppServices::SetDebugLog(bool on) {
    debugLog_ = on;
    world_.GetLog().SetEcho(on, LogLevel::Debug);
}

void AppServices::OnPollEvents(World&) {
    // Each poll collects the opener processes that have ended.
    ReapOpeners();
}

}  // namespace arena::app
