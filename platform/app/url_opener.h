#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace arena::app {

// Opens a web address for the player; returns true when the opener was started.
using UrlOpener = std::function<bool(const std::string& url)>;

// An http or https address with a host and no blanks or control characters: the only kind
// the game hands to the desktop.
bool IsWebAddress(std::string_view url);

// Starts `program` with `url` as its one argument, directly (no shell reads the address).
// The child's pid goes to `pid` when given; otherwise ReapOpeners collects it later.
bool SpawnOpener(const std::string& program, const std::string& url, int* pid = nullptr);

// Collects openers started without a pid that have ended, so none stays a zombie.
void ReapOpeners();

// The desktop's opener (xdg-open).
UrlOpener DesktopOpener();

}  // namespace arena::app
