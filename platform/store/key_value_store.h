#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace arena::store {

// Receives one line per event worth a developer's attention (a store set aside, a failed
// write). Values are never part of a line; keys may be.
using LogSink = std::function<void(std::string_view)>;

// The persistent key table of one installation. Keys are strings compared byte for byte;
// values are 32-bit integers or byte strings, kept exactly as written. Every write is on disk
// when the call returns. No call throws or fails in a way the caller must test: a read that
// cannot be answered gives the default (0 or ""), and a write that cannot be made is logged.
// One thread at a time.
class KeyValueStore {
public:
    // Opens or creates the store file. A regular file that is not a usable store is renamed
    // aside (never overwritten) and a fresh one takes its place; a store of ours that cannot be
    // written is opened read-only (reads answer, writes are dropped); a path that names
    // anything but a regular file (a folder, a device, a FIFO, a symbolic link) is left as it
    // is. When no file can be used at all the store lives in memory for this run. Each of
    // these is logged, once.
    static KeyValueStore Open(const std::filesystem::path& path, LogSink log = {});
    // A store that lives only as long as the object, for tests and as the last fallback.
    static KeyValueStore OpenInMemory(LogSink log = {});
    // ARENA_PROFILE_PATH when set; otherwise $XDG_DATA_HOME/arena/profile.db, else
    // $HOME/.local/share/arena/profile.db. Creates the folder when it can.
    static std::filesystem::path DefaultPath();

    KeyValueStore(KeyValueStore&&) noexcept;
    KeyValueStore& operator=(KeyValueStore&&) noexcept;
    ~KeyValueStore();

    // 0 when the key is absent or holds something other than a 32-bit integer.
    int GetInt(std::string_view key);
    void SetInt(std::string_view key, std::int32_t value);
    // Adds `delta` to the stored integer in one statement and returns the stored result, so
    // that two processes on one file both count (a read and a later write of a copy would
    // lose one's change). Stays within the 32-bit range; a key that GetInt reads as 0 counts
    // from 0. When the write cannot be made it is logged and GetInt's answer plus `delta`
    // (saturated) is returned.
    std::int32_t AddInt(std::string_view key, std::int32_t delta);
    // "" when the key is absent or holds something other than a string.
    std::string GetString(std::string_view key);
    void SetString(std::string_view key, std::string_view value);
    // True once the key has been written, whatever the value's kind.
    bool HasKey(std::string_view key);

    // Folds the write-ahead log into the database file, so the profile is whole in one file
    // (each write is already durable when it returns). For the app going to the background,
    // where a phone may end the process without a word. False when it could not be done.
    bool Checkpoint();

    // False when the store fell back to memory or is read-only: nothing written will outlive
    // the run.
    bool IsPersistent() const;
    // The file in use; empty for a store in memory.
    const std::filesystem::path& Path() const;

private:
    struct Impl;
    explicit KeyValueStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::store
