#pragma once

#include <cstdint>

namespace arena {

// Keyboard keys by position meaning, independent of any device layer's codes.
// clang-format off
enum class Key : std::uint8_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, KeypadEnter, Escape, Backspace, Delete, Tab,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Count
};
// clang-format on

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

constexpr bool IsValidKey(Key key) {
    return key > Key::None && key < Key::Count;
}

// Mouse buttons: 0 left, 1 right, 2 middle.
inline constexpr int kMouseButtonCount = 3;

}  // namespace arena
