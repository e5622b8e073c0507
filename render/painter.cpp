/*
 * Batches coloured and textured rectangles and draws them in the order they were queued. Fills,
 * sprites and text all end in Impl::Quad, which appends four vertices and groups neighbours with
 * the same texture into runs; Flush uploads the vertices and issues one draw call per run. A Begin
 * call picks the matrix and depth mode for what follows, and the last quads reach the frame buffer
 * only when Flush is called or another Begin call triggers it. GL calls need the context the
 * painter was made in, including those in its destructor.
 */
#include "render/painter.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "render/gles.h"
#include "render/shaders.h"
#include "render/sprites.h"
#include "render/text.h"

namespace arena::render {
namespace {

// Four vertices per quad give 32768, so the highest index is 32767 and fits 16 bits.
constexpr int kMaxQuads = 8192;  // 16-bit indices

struct Vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
};

// Consecutive quads sharing a texture. Only the GL name is kept, so a texture must stay alive
// until the flush that draws it.
struct Run {
    GLuint texture;
    int firstQuad;
    int quads;
};

// Adding a half rounds to the nearest step: 0.5 gives 128. Values outside 0 to 1 are clamped
// first, so they cannot wrap round.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// `room` is the box's size less the content's and may be negative: centred text 20 wider than its
// box gets -10 and sticks out equally on both sides.
float AlignOffset(Align a, float room) {
    switch (a) {
        case Align::Start:
            return 0.0f;
        case Align::Center:
            return room * 0.5f;
        case Align::End:
            return room;
    }
    return 0.0f;
}

}  // namespace

struct Painter::Impl {
    TextCache& text;
    GLuint program = 0;
    GLint matrixLoc = -1;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizeiptr vboCapacity = 0;
    GLuint white = 0;
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, GLuint, std::less<>> sprites;
    std::vector<Vertex> vertices;
    std::vector<Run> runs;
    glm::mat4 matrix{1.0f};
    bool world = false;
    PaintStats stats;

    explicit Impl(TextCache& t) : text(t) {}
    ~Impl() {
        for (auto& [name, tex] : sprites) glDeleteTextures(1, &tex);
        if (white) glDeleteTextures(1, &white);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (program) glDeleteProgram(program);
    }

    // Makes a sprite's texture on first use and keeps it until the painter goes. A name that isn't
    // procedural gets the white texture, so it draws as a plain rectangle in the given colour.
    GLuint Sprite(std::string_view name) {
        if (!IsProceduralSprite(name)) return white;
        auto it = sprites.find(name);
        if (it != sprites.end()) return it->second;
        SpriteImage image = MakeSprite(name);
        GLuint tex = gl::UploadTexture(image.width, image.height, image.rgba.data());
        sprites.emplace(std::string(name), tex);
        return tex;
    }

    // Empty or fully transparent rectangles are dropped before they cost a vertex or break a run.
    // A full batch is flushed midway under the same matrix, so callers may queue any number.
    void Quad(Rect r, GLuint texture, Color c) {
        if (r.width <= 0.0f || r.height <= 0.0f || c.a <= 0.0f) return;
        int quads = static_cast<int>(vertices.size() / 4);
        if (quads >= kMaxQuads) {
            Flush();
            quads = 0;
        }
        // Only the last run is tried, because joining an earlier one would change the drawing
        // order. Textures A, A, B, A make three runs.
        if (runs.empty() || runs.back().texture != texture) runs.push_back({texture, quads, 0});
        ++runs.back().quads;
        std::uint8_t cr = Byte(c.r), cg = Byte(c.g), cb = Byte(c.b), ca = Byte(c.a);
        float x1 = r.x + r.width, y1 = r.y + r.height;
        vertices.push_back({r.x, r.y, 0, 0, cr, cg, cb, ca});
        vertices.push_back({x1, r.y, 1, 0, cr, cg, cb, ca});
        vertices.push_back({x1, y1, 1, 1, cr, cg, cb, ca});
        vertices.push_back({r.x, y1, 0, 1, cr, cg, cb, ca});
    }

    void Flush() {
        if (runs.empty()) return;
        glUseProgram(program);
        glUniformMatrix4fv(matrixLoc, 1, GL_FALSE, glm::value_ptr(matrix));
        glEnable(GL_BLEND);
        // Alpha has its own factors so that blending keeps an opaque target opaque: 0.5 over 1
        // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        if (world) {
            glEnable(GL_DEPTH_TEST);
            // World quads are hidden by nearer meshes but write no depth, so they don't hide one
            // another and queue order decides.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
        // Grows to at least double: from 800 bytes, a need for 880 gives 1600. Passing null data
        // below asks for fresh storage each time, so the driver need not wait for earlier draws
        // still reading the old contents.
        if (bytes > vboCapacity) vboCapacity = std::max<GLsizeiptr>(bytes, vboCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, vboCapacity, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
        glActiveTexture(GL_TEXTURE0);
        for (const Run& run : runs) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            // The last argument is a byte offset into the index buffer, at six 2-byte indices per
            // quad: a run starting at quad 10 begins at byte 120.
            glDrawElements(
                GL_TRIANGLES, run.quads * 6, GL_UNSIGNED_SHORT,
                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(run.firstQuad) * 6 * 2));
            ++stats.drawCalls;
            stats.quads += run.quads;
        }
        glBindVertexArray(0);
        // Restored because glClear obeys the depth mask; left off, a later depth clear would do
        // nothing.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        vertices.clear();
        runs.clear();
    }
};

Painter::Painter(TextCache& text, std::string& error) : impl_(std::make_unique<Impl>(text)) {
    Impl& s = *impl_;
    s.program = gl::BuildProgram(shaders::kPainterVert, shaders::kPainterFrag, error);
    // Leaves every other GL name at 0, which the destructor skips. Callers must check Ok() before
    // drawing.
    if (!s.program) return;
    s.matrixLoc = glGetUniformLocation(s.program, "uMatrix");
    glUseProgram(s.program);
    glUniform1i(glGetUniformLocation(s.program, "uTexture"), 0);

    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ibo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    std::vector<std::uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    // The index pattern never changes, so it is built once for the largest batch. Quad 1 uses 4,
    // 5, 6 and 4, 6, 7: two triangles sharing a diagonal.
    for (int q = 0; q < kMaxQuads; ++q) {
        auto b = static_cast<std::uint16_t>(q * 4);
        indices.insert(indices.end(),
                       {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), b,
                        static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)});
    }
    // The vertex array records this binding, so it must be made while the array is bound; Flush
    // then needs to bind only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);

    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    s.white = gl::UploadTexture(1, 1, whitePixel);
}

Painter::~Painter() = default;
bool Painter::Ok() const {
    return impl_->program != 0;
}

void Painter::BeginScreen(int width, int height) {
    // Quads already queued belong to the old matrix and depth mode, so they are drawn before
    // either changes.
    impl_->Flush();
    impl_->world = false;
    // Bottom and top are swapped so y grows downwards and (0, 0) is the top left corner. The
    // minimum of 1 avoids dividing by zero for an empty window.
    impl_->matrix = glm::ortho(0.0f, static_cast<float>(std::max(width, 1)),
                               static_cast<float>(std::max(height, 1)), 0.0f, -1.0f, 1.0f);
}

void Painter::BeginWorld(const Matrix4& canvasToClip) {
    impl_->Flush();
    impl_->world = true;
    impl_->matrix = glm::make_mat4(canvasToClip.data());
}

void Painter::FillRect(Rect r, Color color) {
    impl_->Quad(r, impl_->white, color);
}

void Painter::DrawSprite(Rect r, std::string_view sprite, Color color) {
    impl_->Quad(r, impl_->Sprite(sprite), color);
}

Vector2 Painter::DrawText(std::string_view text, Rect box, int pixelSize, Color color,
                          Align horizontal, Align vertical, bool wrap, float scale) {
    if (!(scale > 0.0f) || !std::isfinite(scale)) return {};
    // Wrapping happens in unscaled text pixels: a box 200 wide at scale 0.5 wraps at 400. At least
    // 1 is passed, since 0 stands for no wrapping.
    int wrapWidth = wrap ? std::max(1, static_cast<int>(box.width / scale)) : 0;
    const LineAlign lines = horizontal == Align::Center ? LineAlign::Centre
                            : horizontal == Align::End  ? LineAlign::Right
                                                        : LineAlign::Left;
    TextImage image = impl_->text.Get(text, pixelSize, wrapWidth, lines);
    if (!image.texture) return {};
    float w = static_cast<float>(image.width) * scale, h = static_cast<float>(image.height) * scale;
    // Whole pixels keep glyphs sharp on the screen.
    float x = box.x + AlignOffset(horizontal, box.width - w);
    float y = box.y + AlignOffset(vertical, box.height - h);
    // World units may be far larger than a pixel, so rounding there would visibly shift the text.
    if (!impl_->world) {
        x = std::round(x);
        y = std::round(y);
    }
    impl_->Quad({x, y, w, h}, image.texture, color);
    return {w, h};
}

Vector2 Painter::DrawText(std::string_view text, Vector2 at, int pixelSize, Color color) {
    // The box has no size, so alignment works about the point itself: start alignment begins the
    // text there.
    return DrawText(text, Rect{at.x, at.y, 0, 0}, pixelSize, color);
}

void Painter::Flush() {
    impl_->Flush();
}
const PaintStats& Painter::Stats() const {
    return impl_->stats;
}
void Painter::ResetStats() {
    impl_->stats = {};
}

}  // namespace arena::render
