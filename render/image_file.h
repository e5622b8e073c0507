#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arena::render {

// Writes top-down RGBA rows as a PNG, making the folder if needed; false with the reason.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace arena::render
