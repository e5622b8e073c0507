#pragma once

#include <memory>
#include <utility>

namespace arena {

// The result of an operation that completes later (an HTTP fetch, an advertisement, a
// sign-in). The facility completes it on the engine's thread between frames; a routine can
// `co_await` it.
template <class T>
class AsyncResult {
public:
    struct State {
        bool ready = false;
        T value{};
    };

    AsyncResult() : state_(std::make_shared<State>()) {}

    bool Ready() const { return state_->ready; }
    const T& Value() const { return state_->value; }
    void Complete(T value) const {
        if (state_->ready) return;
        state_->value = std::move(value);
        state_->ready = true;
    }
    const std::shared_ptr<State>& SharedState() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace arena
