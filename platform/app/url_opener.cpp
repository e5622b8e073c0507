/*
 * Checks web addresses and starts a separate process to open them. Children whose pid nobody asked
 * for go into a list under a mutex, which ReapOpeners empties as they end.
 */
#include "platform/app/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

extern char** environ;

namespace arena::app {

namespace {
std::mutex gMutex;
std::vector<pid_t> gChildren;

// Only s is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool IsWebAddress(std::string_view url) {
    std::size_t rest;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (url.size() <= rest || url[rest] == '/') return false;  // no host
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        // Refuses blanks and control characters anywhere; bytes from 0x80 up pass.
        return u <= 0x20 || u == 0x7f;
    });
}

bool SpawnOpener(const std::string& program, const std::string& url, int* pidOut) {
    // The argument array takes pointers to writable characters, hence the copies.
    std::string prog = program, arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    if (pidOut) {
        *pidOut = pid;
    } else {
        std::lock_guard lock(gMutex);
        gChildren.push_back(pid);
    }
    return true;
}

void ReapOpeners() {
    std::lock_guard lock(gMutex);
    // waitpid gives 0 while the child runs, which keeps it listed; its pid or an error drops it.
    std::erase_if(gChildren, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

UrlOpener DesktopOpener() {
    return [](const std::string& url) { return SpawnOpener("xdg-open", url); };
}

}  // namespace arena::app
