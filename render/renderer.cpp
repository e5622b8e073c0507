/*
 * Draws a frame in stages: clear the target, draw the meshes as instanced batches, paint flat
 * quads over them, then stretch the picture onto the window if it was drawn smaller. Creation
 * compiles the mesh program and uploads the primitives once; after that each world drawn refills
 * one shared instance buffer. Light, frame area and render scale carry over from frame to frame,
 * while the counters start again at each BeginFrame. Between frames the window's framebuffer is
 * left bound, which the next frame relies on when it has neither bars nor scaling.
 */
#include "render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/world.h"
#include "render/gles.h"
#include "render/primitive_mesh.h"
#include "render/shaders.h"

namespace arena::render {
namespace {

using Clock = std::chrono::steady_clock;

double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

}  // namespace

// Owns the GL objects, so it must be destroyed while the context is current.
struct Renderer::Impl {
    GLuint program = 0;
    // GL also returns -1 for a uniform the linked program does not use, and setting location -1
    // does nothing.
    GLint viewProjectionLoc = -1, toLightLoc = -1, lightColorLoc = -1, ambientLoc = -1;
    GLint toFillLoc = -1, fillColorLoc = -1;
    // The far slots of Cube, Plane and Quad stay at zero, with no indices to draw, so batches of
    // those kinds must use detail 0.
    GpuMesh meshes[kMeshSlots];
    GLuint instanceVbo = 0;
    // In bytes. It grows and does not shrink.
    GLsizeiptr instanceCapacity = 0;
    TextCache text;
    std::unique_ptr<Painter> painter;
    FrameBuilder frame;
    LightSettings light;
    RenderStats stats;
    int width = 0, height = 0;
    int areaX = 0, areaY = 0, windowWidth = 0, windowHeight = 0;  // see SetFrameArea
    bool areaSet = false;
    // True when the frame leaves part of the window uncovered, for example 1280 x 720 inside 1280
    // x 800. BeginFrame settles the fields first.
    bool Boxed() const {
        return areaX != 0 || areaY != 0 || windowWidth > width || windowHeight > height;
    }
    // Below 1 the frame is drawn into a smaller buffer and stretched onto the window.
    float renderScale = 1.0f;
    GLuint scaledFbo = 0, scaledColor = 0, scaledDepth = 0;
    int scaledWidth = 0, scaledHeight = 0;

    // Clearing the names makes a second call harmless, and a size of zero makes the next
    // BindScaled build again.
    void DropScaled() {
        if (scaledFbo) glDeleteFramebuffers(1, &scaledFbo);
        if (scaledColor) glDeleteRenderbuffers(1, &scaledColor);
        if (scaledDepth) glDeleteRenderbuffers(1, &scaledDepth);
        scaledFbo = scaledColor = scaledDepth = 0;
        scaledWidth = scaledHeight = 0;
    }

    // The smaller buffer for this frame's size, made again when the size changes; false when
    // the driver refuses it (the frame is then drawn at full size).
    bool BindScaled(int w, int h) {
        // The size is recorded once the buffer proves complete, so after a refusal the next frame
        // tries again. A refusal leaves the window bound and scaledFbo at zero, which is how
        // EndFrame knows there is nothing to stretch.
        if (w != scaledWidth || h != scaledHeight) {
            DropScaled();
            glGenFramebuffers(1, &scaledFbo);
            glGenRenderbuffers(1, &scaledColor);
            glGenRenderbuffers(1, &scaledDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, scaledColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      scaledColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      scaledDepth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                DropScaled();
                return false;
            }
            scaledWidth = w;
            scaledHeight = h;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo);
        return true;
    }

    // The painter goes first, while the text cache it was given still exists. GL ignores the name
    // 0 in these deletes, so unused mesh slots need no test, and a half-built Impl from a failed
    // Create can be destroyed too.
    ~Impl() {
        painter.reset();
        for (auto& m : meshes) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
            glDeleteVertexArrays(1, &m.vao);
        }
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
        if (program) glDeleteProgram(program);
        DropScaled();
    }

    void Upload(graphics::Primitive primitive, int detail) {
        MeshData data = BuildPrimitiveMesh(primitive, detail);
        GpuMesh& m = meshes[MeshSlot(primitive, detail)];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        // Bound before the rest because the vertex array records the attribute layout and the
        // index buffer; drawing later needs just this one name.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // Locations 2 to 8 advance once per instance instead of once per vertex. Their pointers
        // are left to PointInstances, as they change with each batch.
        for (GLuint loc = 2; loc <= 8; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
        // Unbound so that a later index buffer binding cannot replace the one recorded in this
        // mesh.
        glBindVertexArray(0);
    }

    // ES 3.0 has no base instance, so each run points the instance attributes at its slice.
    static void PointInstances(std::uint32_t first) {
        // Location 2 + i reads four floats at i * 16 bytes into the instance: with first = 3,
        // location 4 starts 32 bytes into the fourth one. The mesh's vertex array and the instance
        // buffer must both be bound, since GL stores the pointer in the one and ties it to the
        // other.
        auto base = static_cast<std::uintptr_t>(first) * sizeof(Instance);
        for (GLuint i = 0; i < 7; ++i)
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + i * 16));
    }
};

// Returns null on failure; the Impl is then destroyed on the way out and releases what was made so
// far.
std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
    auto impl = std::make_unique<Impl>();
    Impl& s = *impl;
    s.program = gl::BuildProgram(shaders::kMeshVert, shaders::kMeshFrag, error);
    if (!s.program) return nullptr;
    s.viewProjectionLoc = glGetUniformLocation(s.program, "uViewProjection");
    s.toLightLoc = glGetUniformLocation(s.program, "uToLight");
    s.lightColorLoc = glGetUniformLocation(s.program, "uLightColor");
    s.ambientLoc = glGetUniformLocation(s.program, "uAmbient");
    s.toFillLoc = glGetUniformLocation(s.program, "uToFill");
    s.fillColorLoc = glGetUniformLocation(s.program, "uFillColor");
    glGenBuffers(1, &s.instanceVbo);
    // The cast needs the enum's values to run from 0 without gaps, in step with kPrimitiveCount.
    for (int p = 0; p < kPrimitiveCount; ++p) {
        auto primitive = static_cast<graphics::Primitive>(p);
        for (int d = 0; d < (HasFarDetail(primitive) ? kDetailLevels : 1); ++d)
            s.Upload(primitive, d);
    }
    s.painter = std::make_unique<Painter>(s.text, error);
    if (!s.painter->Ok()) return nullptr;
    // Without a font the game still runs; text is skipped (Text().IsOpen() tells).
    std::string fontError;
    s.text.Open(TextCache::DefaultFontPath(), fontError);
    // GL holds an error until it is read, so one test here can stand for the uploads above. An
    // error left pending by the caller may also end up here.
    if (glGetError() != GL_NO_ERROR) {
        error = "GL error while setting up the renderer";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Renderer::~Renderer() = default;

void Renderer::BeginFrame(int width, int height) {
    Impl& s = *impl_;
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
    s.stats = {};
    s.painter->ResetStats();
    // A frame larger than the stored window falls back to filling it: with a 1280 x 720 window and
    // a 1920 x 1080 frame, the offsets become 0 and the window counts as 1920 x 1080. This
    // overwrites what SetFrameArea stored.
    if (!s.areaSet || s.windowWidth < s.width || s.windowHeight < s.height) {
        s.areaX = s.areaY = 0;
        s.windowWidth = s.width;
        s.windowHeight = s.height;
    }
    if (s.Boxed()) {  // the bars
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, s.windowWidth, s.windowHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    int viewX = s.areaX, viewY = s.areaY;
    int viewW = s.width, viewH = s.height;
    if (s.renderScale < 1.0f) {
        // At scale 0.5, 1280 x 720 becomes 640 x 360. The floor of 1 keeps a tiny frame from
        // asking for an empty buffer.
        const int w = std::max(1, static_cast<int>(std::lround(s.width * s.renderScale)));
        const int h = std::max(1, static_cast<int>(std::lround(s.height * s.renderScale)));
        if (s.BindScaled(w, h)) {
            // The smaller buffer holds the picture alone, so drawing starts at its corner; the
            // offset in the window is applied by the stretch in EndFrame.
            viewX = viewY = 0;
            viewW = w;
            viewH = h;
        }
    }
    glViewport(viewX, viewY, viewW, viewH);
    // Only the frame's rectangle takes its clear colour: the bars stay black.
    if (s.Boxed() && viewX == s.areaX && viewY == s.areaY) {
        // glClear ignores the viewport, so the scissor is what confines it.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewX, viewY, viewW, viewH);
    }
    // glClear honours the depth mask; with writes off, the old depth would survive.
    glDepthMask(GL_TRUE);
    glClearColor(s.light.clear.r, s.light.clear.g, s.light.clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Left on, the scissor would also cut the stretch in EndFrame and the next clearing of the
    // bars.
    glDisable(GL_SCISSOR_TEST);
    // The painter gets the full frame size even when the viewport is smaller, so 2D layouts stay
    // the same at every render scale.
    s.painter->BeginScreen(s.width, s.height);
}

void Renderer::DrawWorld(const World& world, const CameraView& camera) {
    Impl& s = *impl_;
    auto start = Clock::now();
    s.frame.Build(world, camera, s.width, s.height);
    // Added up, so several worlds drawn in one frame share the total, though LastFrame keeps just
    // the latest.
    s.stats.buildMicros += MicrosSince(start);
    DrawBuilt(s.frame);
}

void Renderer::DrawBuilt(const FrameBuilder& frame) {
    Impl& s = *impl_;
    auto start = Clock::now();
    s.stats.instances += frame.Stats().instances;
    s.stats.culled += frame.Stats().culled;
    const auto& instances = frame.Instances();
    if (!instances.empty()) {
        glUseProgram(s.program);
        glUniformMatrix4fv(s.viewProjectionLoc, 1, GL_FALSE, frame.ViewProjection().data());
        Vector3 toLight = (-s.light.direction).Normalized();
        glUniform3f(s.toLightLoc, toLight.x, toLight.y, toLight.z);
        glUniform3f(s.lightColorLoc, s.light.color.r, s.light.color.g, s.light.color.b);
        glUniform3f(s.ambientLoc, s.light.ambient.r, s.light.ambient.g, s.light.ambient.b);
        // The fill comes from across the sun, level with the ground.
        Vector3 toFill = Vector3{-toLight.x, 0.35f, -toLight.z}.Normalized();
        // With the default light, toLight is about (0.30, 0.87, -0.39) and the fill starts from
        // (-0.30, 0.35, 0.39). The fixed height also keeps the vector from being zero under a
        // light straight overhead.
        glUniform3f(s.toFillLoc, toFill.x, toFill.y, toFill.z);
        glUniform3f(s.fillColorLoc, s.light.fill.r, s.light.fill.g, s.light.fill.b);

        // Must stay bound through the loop below, where PointInstances ties the attributes to it.
        glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
        auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(Instance));
        // At least doubling avoids a new size for each small rise: from 100 bytes, a need of 120
        // gives 200, and a need of 250 gives 250.
        if (bytes > s.instanceCapacity)
            s.instanceCapacity = std::max<GLsizeiptr>(bytes, s.instanceCapacity * 2);
        // A fresh store each frame, so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, s.instanceCapacity, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);  // y up, z forward: outward triangles turn clockwise on screen
        glCullFace(GL_BACK);
        // Drawn in the order given. Blended batches need the opaque surfaces behind them drawn
        // already, so the builder must put them last.
        for (const Batch& b : frame.Batches()) {
            const GpuMesh& mesh = s.meshes[MeshSlot(b.primitive, b.detail)];
            // These have a single face, so culling is turned off to keep them visible from behind.
            bool flat = b.primitive == graphics::Primitive::Plane ||
                        b.primitive == graphics::Primitive::Quad;
            if (flat)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            if (b.transparent) {
                glEnable(GL_BLEND);
                // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1
                // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75 and could let the
                // window show through.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                // Transparent surfaces are tested against depth but do not hide what is drawn
                // after them.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            glBindVertexArray(mesh.vao);
            Impl::PointInstances(b.first);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(b.count));
            ++s.stats.meshDrawCalls;
            // Widened before the multiplication so that large counts do not overflow; 1000 cubes
            // add 12 * 1000.
            s.stats.triangles += static_cast<std::int64_t>(mesh.indexCount / 3) * b.count;
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
    }
    s.stats.submitMicros += MicrosSince(start);
}

Painter& Renderer::Paint() {
    return *impl_->painter;
}

void Renderer::EndFrame() {
    Impl& s = *impl_;
    // Waiting quads must reach the target before it is stretched, and before the text cache ends
    // its frame. The counts read below include this last batch.
    s.painter->Flush();
    s.text.EndFrame();
    if (s.renderScale < 1.0f && s.scaledFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scaledFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Copies colour alone, from the whole smaller buffer to the frame's rectangle: 640 x 360
        // fills (0, 40) to (1280, 760) for a 1280 x 720 frame placed at y = 40.
        glBlitFramebuffer(0, 0, s.scaledWidth, s.scaledHeight, s.areaX, s.areaY, s.areaX + s.width,
                          s.areaY + s.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(s.areaX, s.areaY, s.width, s.height);
    }
    s.stats.paintDrawCalls = s.painter->Stats().drawCalls;
    s.stats.drawCalls = s.stats.meshDrawCalls + s.stats.paintDrawCalls;
}

void Renderer::Finish() {
    glFinish();
}

// Call it after EndFrame: until then painted quads may be waiting, and a scaled frame has not
// reached the window.
std::vector<std::uint8_t> Renderer::ReadPixels() const {
    const int w = PictureWidth(), h = PictureHeight();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    gl::ReadPixelsTopDown(w, h, pixels.data());
    return pixels;
}

// Call it between frames, because EndFrame reads the same offsets that BeginFrame used.
void Renderer::SetFrameArea(int x, int y, int windowWidth, int windowHeight) {
    impl_->areaX = std::max(x, 0);
    impl_->areaY = std::max(y, 0);
    impl_->windowWidth = std::max(windowWidth, 1);
    impl_->windowHeight = std::max(windowHeight, 1);
    impl_->areaSet = true;
}

int Renderer::PictureWidth() const {
    return std::max(impl_->windowWidth, impl_->width);
}
int Renderer::PictureHeight() const {
    return std::max(impl_->windowHeight, impl_->height);
}

void Renderer::SetRenderScale(float scale) {
    // Comes before the clamp, which would let NaN through. Zero and negative values mean full
    // size, while 0.1 is raised to 0.25.
    if (!(scale > 0.0f)) scale = 1.0f;  // NaN too
    impl_->renderScale = std::clamp(scale, 0.25f, 1.0f);
    // Call it between frames: at full size this deletes the buffer a scaled frame is being drawn
    // into.
    if (impl_->renderScale >= 1.0f) impl_->DropScaled();
}

float Renderer::RenderScale() const {
    return impl_->renderScale;
}

int Renderer::Width() const {
    return impl_->width;
}
int Renderer::Height() const {
    return impl_->height;
}
// A new clear colour shows from the next BeginFrame, the other settings from the next mesh
// drawing.
LightSettings& Renderer::Light() {
    return impl_->light;
}
TextCache& Renderer::Text() {
    return impl_->text;
}
// Rebuilt in place by DrawWorld, so a kept reference changes with it. Frames handed straight to
// DrawBuilt do not appear here.
const FrameBuilder& Renderer::LastFrame() const {
    return impl_->frame;
}
// The paint and total draw calls are filled in by EndFrame and read zero until then.
const RenderStats& Renderer::Stats() const {
    return impl_->stats;
}

}  // namespace arena::render
