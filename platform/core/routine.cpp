/*
 * Runs coroutines in numbered slots. Start puts a coroutine in a slot and resumes it; each
 * awaitable then records in that slot what it waits for, and ResumeDue resumes the slots whose
 * wait is over. A finished or stopped routine is released and its slot reused, with a generation
 * number telling old ids from new ones.
 */
#include "platform/core/routine.h"

#include <new>

#include "platform/core/recycled_memory.h"

namespace arena {

// Coroutine frames come from the recycled blocks, so a routine started every frame (a death
// routine, a timer) costs no heap call once its size class has frames to spare.
void* Routine::promise_type::operator new(std::size_t size) {
    return recycled::Allocate(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) {
    recycled::Free(frame, size);
}

RoutineScheduler::RoutineScheduler() {
    slots_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    // The scheduler now owns the frame, so the Routine's destructor leaves it alone.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    int slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<int>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.handle = h;
    s.owner = owner;
    s.wait = WaitKind::None;
    s.stopRequested = false;
    s.startFrame = frame_;
    // Set before the first step, because the awaitables find their slot through the promise.
    h.promise().scheduler = this;
    h.promise().slot = slot;
    ++live_;
    // Taken before Resume, which may grow `slots_` and leave `s` dangling, or end the routine and
    // move the generation on.
    RoutineId id{slot, s.generation};
    Resume(slot);  // the first step runs at once
    return id;
}

void RoutineScheduler::Resume(int slot) {
    Slot& s = slots_[slot];
    // Cleared before resuming, so that a wait recorded by the routine's next co_await survives.
    s.wait = WaitKind::None;
    s.running = true;
    Routine::Handle h = s.handle;
    h.resume();
    // `slots_` may have grown while the routine ran: index again.
    Slot& after = slots_[slot];
    after.running = false;
    // A stop requested while the routine ran takes effect here, once it has suspended.
    if (h.done() || after.stopRequested) Release(slot);
}

void RoutineScheduler::Release(int slot) {
    Slot& s = slots_[slot];
    if (!s.handle) return;
    Routine::Handle h = s.handle;
    s.handle = {};
    s.owner = nullptr;
    s.wait = WaitKind::None;
    s.ready = nullptr;
    s.keepAlive.reset();
    s.stopRequested = false;
    // Ids handed out for the ended routine no longer match, even after the slot is reused.
    ++s.generation;
    --live_;
    free_.push_back(slot);
    // Last, because destroying the frame runs the destructors of its locals, which may call back
    // into the scheduler; the slot is already consistent and `s` is not used again.
    h.destroy();
}

void RoutineScheduler::Stop(RoutineId id) {
    if (!IsRunning(id)) return;
    Slot& s = slots_[id.slot];
    // A coroutine may be destroyed only while suspended, so one that stops itself is just marked.
    if (s.running)
        s.stopRequested = true;  // destroyed when it next suspends
    else
        Release(id.slot);
}

void RoutineScheduler::StopAll(const Component* owner) {
    if (!owner || live_ == 0) return;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.handle || s.owner != owner) continue;
        if (s.running)
            s.stopRequested = true;
        else
            Release(static_cast<int>(i));
    }
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    if (id.slot < 0 || static_cast<std::size_t>(id.slot) >= slots_.size()) return false;
    const Slot& s = slots_[id.slot];
    return s.handle && s.generation == id.generation && !s.stopRequested;
}

std::size_t RoutineScheduler::CountFor(const Component* owner) const {
    std::size_t n = 0;
    for (const Slot& s : slots_) n += s.handle && s.owner == owner && !s.stopRequested;
    return n;
}

void RoutineScheduler::ResumeDue(double gameTime, double realTime, std::int64_t frame) {
    // The clock moves first, so waits begun during this pass are measured from the new time.
    SetClock(gameTime, realTime, frame);
    // Routines started during this pass begin at the current frame and are not due yet.
    std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Slot& s = slots_[i];
        if (!s.handle || s.running || s.stopRequested) continue;
        bool due = false;
        switch (s.wait) {
            case WaitKind::Seconds:
                // Seconds(3) begun at time 10 on frame 600 is due on the first later frame with
                // time 13 or more. The frame test keeps Seconds(0) from resuming within the same
                // frame.
                due = s.startFrame < frame && gameTime >= s.until;
                break;
            case WaitKind::RealSeconds:
                due = s.startFrame < frame && realTime >= s.until;
                break;
            case WaitKind::Frame:
                due = s.startFrame < frame;
                break;
            case WaitKind::Async:
                // No frame test here: a result completed during this pass can resume a routine in
                // a later slot at once.
                due = s.ready && *s.ready;
                break;
            case WaitKind::None:
                break;
        }
        if (due) Resume(static_cast<int>(i));
    }
}

void RoutineScheduler::StopEverything() {
    // Running routines are skipped, as their frames cannot be destroyed while executing.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].handle && !slots_[i].running) Release(static_cast<int>(i));
}

void RoutineScheduler::WaitSeconds(int slot, double until) {
    Slot& s = slots_[slot];
    s.wait = WaitKind::Seconds;
    s.until = until;
    s.startFrame = frame_;
}

void RoutineScheduler::WaitRealSeconds(int slot, double until) {
    Slot& s = slots_[slot];
    s.wait = WaitKind::RealSeconds;
    s.until = until;
    s.startFrame = frame_;
}

void RoutineScheduler::WaitFrame(int slot) {
    Slot& s = slots_[slot];
    s.wait = WaitKind::Frame;
    s.startFrame = frame_;
}

void RoutineScheduler::WaitAsync(int slot, std::shared_ptr<const void> keepAlive,
                                 const bool* ready) {
    Slot& s = slots_[slot];
    s.wait = WaitKind::Async;
    // `ready` points into the state that keepAlive shares, so holding it keeps the pointer valid
    // while the slot is polled.
    s.keepAlive = std::move(keepAlive);
    s.ready = ready;
    s.startFrame = frame_;
}

}  // namespace arena
