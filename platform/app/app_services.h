#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/app/url_opener.h"
#include "platform/core/system.h"

namespace arena::app {

enum class Platform { Android, Linux, Windows, MacOS, Other };
// "Android", "Linux", "Windows", "macOS" or "Other".
std::string_view PlatformName(Platform platform);
// The platform this build runs on.
Platform CurrentPlatform();

enum class CursorLock { None, Locked, Confined };

// What the game asks of the application around it: open a web address, quit, which
// platform it runs on, the cursor's lock, the debug log on the console. The window applies
// the quit and the cursor lock; headless they are only recorded.
class AppServices final : public System {
public:
    explicit AppServices(World& world);

    // Only http and https addresses; anything else is refused with a warning in the log.
    bool OpenUrl(std::string_view url);
    // Default: none, the address is only recorded and logged (headless, tests). The window
    // installs DesktopOpener().
    void SetUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    // The newest addresses opened, oldest first (the last kKeptUrls).
    const std::vector<std::string>& OpenedUrls() const { return opened_; }
    static constexpr std::size_t kKeptUrls = 32;

    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    Platform GetPlatform() const { return platform_; }
    std::string_view GetPlatformName() const { return PlatformName(platform_); }
    // For tests and runners that play as another platform.
    void SetPlatform(Platform platform) { platform_ = platform; }

    void SetCursorLock(CursorLock lock) { cursorLock_ = lock; }
    CursorLock GetCursorLock() const { return cursorLock_; }

    // Echoes the world's log to the console from debug level up.
    void SetDebugLog(bool on);
    bool DebugLog() const { return debugLog_; }

    void OnPollEvents(World&) override;

private:
    World& world_;
    UrlOpener opener_;
    std::vector<std::string> opened_;
    bool quitRequested_ = false;
    bool debugLog_ = false;
    Platform platform_ = CurrentPlatform();
    CursorLock cursorLock_ = CursorLock::None;
};

}  // namespace arena::app
