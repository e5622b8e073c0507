#pragma once
// Private to render/*.cpp: the OpenGL ES 3.0 API and small helpers around it. Nothing beyond
// ES 3.0 is used, so the same code runs on a phone.

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

namespace arena::render::gl {

// A linked program, or 0 with the compiler's message in `error`.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// An RGBA8 texture from top-down rows, linear filtered, clamped.
GLuint UploadTexture(int width, int height, const std::uint8_t* rgba);

// The current frame buffer's pixels, rows top-down (GL hands them over bottom-up).
void ReadPixelsTopDown(int width, int height, std::uint8_t* rgbaOut);

}  // namespace arena::render::gl
