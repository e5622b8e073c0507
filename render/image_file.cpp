/*
 * Checks the pixel buffer against the stated size, makes the parent folder and writes the PNG
 * through stb.
 */
#include "render/image_file.h"

#include <stb_image_write.h>

#include <filesystem>
#include <system_error>

namespace arena::render {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    // Widening before the multiplication keeps large sizes from overflowing int. A 2x2 image must
    // bring exactly 16 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "png: image size does not match its pixels";
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A failure to make the folder is not reported by itself: the write below then fails and sets
    // the error.
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "png: cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace arena::render
