#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/core/async.h"

namespace arena {

class Component;
class RoutineScheduler;

// A timed routine: a C++20 coroutine owned by a component. It runs at once up to its first
// wait, then resumes in the routine phase of later frames. It stops when its object is
// deactivated or destroyed, or when its component stops its routines.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        int slot = -1;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames come from a free list per size, so a routine started on every new object
        // (a bullet's timer) allocates nothing once one of its size has ended.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// Identifies a started routine; reads as not running once it ended or was stopped.
struct RoutineId {
    int slot = -1;
    std::uint32_t generation = 0;
    bool Valid() const { return slot >= 0; }
};

enum class WaitKind : std::uint8_t { None, Seconds, RealSeconds, Frame, Async };

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId Start(Component* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineId id) const;
    std::size_t Count() const { return live_; }
    std::size_t CountFor(const Component* owner) const;

    // Resumes every routine whose wait is over. Called once per frame.
    void ResumeDue(double gameTime, double realTime, std::int64_t frame);
    void StopEverything();

    // Used by the awaitables.
    void WaitSeconds(int slot, double until);
    void WaitRealSeconds(int slot, double until);
    void WaitFrame(int slot);
    void WaitAsync(int slot, std::shared_ptr<const void> keepAlive, const bool* ready);
    double GameTime() const { return gameTime_; }
    double RealTime() const { return realTime_; }

    void SetClock(double gameTime, double realTime, std::int64_t frame) {
        gameTime_ = gameTime;
        realTime_ = realTime;
        frame_ = frame;
    }

private:
    struct Slot {
        Routine::Handle handle;
        const Component* owner = nullptr;
        std::uint32_t generation = 1;
        WaitKind wait = WaitKind::None;
        bool running = false;
        bool stopRequested = false;
        std::int64_t startFrame = 0;
        double until = 0.0;
        const bool* ready = nullptr;
        std::shared_ptr<const void> keepAlive;
    };
    void Resume(int slot);
    void Release(int slot);

    std::vector<Slot> slots_;
    std::vector<int> free_;
    std::size_t live_ = 0;
    double gameTime_ = 0.0;
    double realTime_ = 0.0;
    std::int64_t frame_ = 0;
};

// co_await Seconds(3): resumes on the first later frame at which 3 s of game time passed.
// Seconds(0) resumes on the next frame.
struct Seconds {
    // A constructor, not an aggregate: compilers before C++20's parenthesised aggregate
    // initialisation (the oldest phone toolchains) take Seconds(x) too.
    explicit Seconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.scheduler->WaitSeconds(p.slot, p.scheduler->GameTime() + seconds);
    }
    void await_resume() const noexcept {}
};

// co_await RealSeconds(1): as Seconds, in real time (ignores the time scale).
struct RealSeconds {
    explicit RealSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.scheduler->WaitRealSeconds(p.slot, p.scheduler->RealTime() + seconds);
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resumes in the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.scheduler->WaitFrame(p.slot);
    }
    void await_resume() const noexcept {}
};

// co_await result: resumes on the first frame at which the result is ready.
template <class T>
struct AsyncAwaiter {
    AsyncResult<T> result;
    bool await_ready() const noexcept { return result.Ready(); }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        const auto& state = result.SharedState();
        p.scheduler->WaitAsync(p.slot, state, &state->ready);
    }
    const T& await_resume() const noexcept { return result.Value(); }
};

template <class T>
AsyncAwaiter<T> operator co_await(AsyncResult<T> r) {
    return AsyncAwaiter<T>{std::move(r)};
}

}  // namespace arena
