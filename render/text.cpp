/*
 * Turns strings into white GL textures with SDL2_ttf and keeps them in a map, so a label that
 * stays the same is drawn and uploaded once. Open must succeed first: it stores the font path,
 * from which a font is opened for each pixel size when that size is first asked for. Measure and
 * LineHeight need just the font, while Get also needs a current GL context. Get stamps an entry
 * with the frame number when it is used, and EndFrame advances that number and frees entries whose
 * stamp is too old.
 */
#include "render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "render/gles.h"

namespace arena::render {
namespace {

constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 256;
constexpr std::size_t kMaxTextBytes = 4096;
constexpr int kMaxTextureSide = 4096;
constexpr int kKeepFrames = 240;  // unused this long: freed
// A soft limit: Get can go past it when every entry was used in the current frame.
constexpr std::size_t kMaxEntries = 1024;

int ClampSize(int pixelSize) {
    return std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
}

struct Key {
    std::string text;
    int size;
    int wrap;
    LineAlign lines;
    // Compares the three small fields first, so the strings are compared just for keys that agree
    // in size, wrap and alignment.
    bool operator<(const Key& o) const {
        if (size != o.size) return size < o.size;
        if (wrap != o.wrap) return wrap < o.wrap;
        if (lines != o.lines) return lines < o.lines;
        return text < o.text;
    }
};

// A texture of 0 in the image marks text that could not be drawn, kept so that the next Get
// returns at once.
struct Entry {
    TextImage image;
    std::uint64_t lastUsed = 0;
};

}  // namespace

struct TextCache::Impl {
    std::string path;
    bool ttfStarted = false;
    std::map<int, TTF_Font*> fonts;
    std::map<Key, Entry> entries;
    std::uint64_t frame = 0;
    int uploads = 0;
    std::vector<std::uint8_t> pixels;
    // Get fills this key for its lookup instead of building a new one, so its string's storage is
    // reused from call to call.
    Key probe{{}, 0, 0, LineAlign::Left};
    std::string line;  // Measure's one-line buffer, kept: labels are measured every frame

    // Deletes GL textures, so the context must still be current when the cache is destroyed. Fonts
    // are closed before TTF_Quit, which shuts down the library they belong to.
    ~Impl() {
        for (auto& [key, e] : entries)
            if (e.image.texture) glDeleteTextures(1, &e.image.texture);
        for (auto& [size, font] : fonts) TTF_CloseFont(font);
        if (ttfStarted) TTF_Quit();
    }

    TTF_Font* Font(int size) {
        if (path.empty()) return nullptr;
        auto it = fonts.find(size);
        if (it != fonts.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(path.c_str(), size);
        fonts[size] = font;  // a failed open is remembered as null
        return font;
    }

    // Invalidates the iterator it is given, so a caller walking the map must take the next one
    // first.
    void Drop(std::map<Key, Entry>::iterator it) {
        if (it->second.image.texture) glDeleteTextures(1, &it->second.image.texture);
        entries.erase(it);
    }
};

std::string TextCache::DefaultFontPath() {
    if (const char* env = std::getenv("ARENA_FONT"); env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

TextCache::TextCache() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it, and the header just
// declares that type.
TextCache::~TextCache() = default;

bool TextCache::Open(const std::string& fontPath, std::string& error) {
    // TTF_Init counts its calls, so the flag keeps a repeated Open to one start, matched by the
    // one TTF_Quit in the destructor.
    if (!impl_->ttfStarted) {
        if (TTF_Init() != 0) {
            error = std::string("text: ") + TTF_GetError();
            return false;
        }
        impl_->ttfStarted = true;
    }
    // A trial open at an arbitrary size. The path is stored after it succeeds, so a failed Open
    // leaves an earlier font in use.
    TTF_Font* probe = TTF_OpenFont(fontPath.c_str(), 16);
    if (!probe) {
        error = "text: cannot open font " + fontPath + ": " + TTF_GetError();
        return false;
    }
    TTF_CloseFont(probe);
    impl_->path = fontPath;
    return true;
}

bool TextCache::IsOpen() const {
    return !impl_->path.empty();
}

bool TextCache::Measure(std::string_view text, int pixelSize, int& width, int& height) {
    width = height = 0;
    TTF_Font* font = impl_->Font(ClampSize(pixelSize));
    if (!font) return false;
    // Text that Get would refuse measures 0 by 0, and that still counts as success.
    if (text.empty() || text.size() > kMaxTextBytes) return true;
    // Lines are measured one by one, as the wrapped renderer stacks them.
    int lines = 0;
    std::size_t start = 0;
    std::string& line = impl_->line;
    // The <= lets a final newline count as a line of its own: for "ab\n" the first turn ends at 2,
    // start becomes 3, which equals the size, and an empty second line is added. The height is
    // then two line skips.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        line.assign(text.substr(start, end - start));
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0)
            width = std::max(width, w);
        ++lines;
        start = end + 1;
    }
    height = lines * TTF_FontLineSkip(font);
    return true;
}

int TextCache::LineHeight(int pixelSize) {
    TTF_Font* font = impl_->Font(ClampSize(pixelSize));
    return font ? TTF_FontLineSkip(font) : 0;
}

TextImage TextCache::Get(std::string_view text, int pixelSize, int wrapWidth, LineAlign lines) {
    if (text.empty() || text.size() > kMaxTextBytes) return {};
    int size = ClampSize(pixelSize);
    // Size and wrap are clamped before they go into the key, so sizes 1 and 4 share one entry. A
    // negative wrap becomes 0, which breaks lines at newlines alone.
    int wrap = std::clamp(wrapWidth, 0, kMaxTextureSide);
    Impl& s = *impl_;
    s.probe.text.assign(text);
    s.probe.size = size;
    s.probe.wrap = wrap;
    s.probe.lines = lines;
    auto it = s.entries.find(s.probe);
    if (it != s.entries.end()) {
        it->second.lastUsed = s.frame;
        return it->second.image;
    }
    TTF_Font* font = s.Font(size);
    // Returns before anything is cached, so text asked for before Open is drawn normally once a
    // font is there.
    if (!font) return {};

    Entry entry;
    entry.lastUsed = s.frame;
    // The fonts are shared by every text of their size, so the alignment is set per drawing.
    TTF_SetFontWrappedAlign(font, lines == LineAlign::Centre  ? TTF_WRAPPED_ALIGN_CENTER
                                  : lines == LineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(
        font, s.probe.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
    if (drawn) {
        // RGBA32 means the bytes R, G, B, A in memory order on either endianness, the layout the
        // upload buffer is filled with.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(drawn);
        if (rgba && rgba->w > 0 && rgba->h > 0 && rgba->w <= kMaxTextureSide &&
            rgba->h <= kMaxTextureSide) {
            // Surface rows may be padded to a pitch wider than width * 4, so they are copied one
            // by one into a tightly packed buffer.
            std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
            s.pixels.resize(row * static_cast<std::size_t>(rgba->h));
            SDL_LockSurface(rgba);
            for (int y = 0; y < rgba->h; ++y)
                std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) +
                                static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                            row, s.pixels.data() + static_cast<std::size_t>(y) * row);
            SDL_UnlockSurface(rgba);
            entry.image = {gl::UploadTexture(rgba->w, rgba->h, s.pixels.data()), rgba->w, rgba->h};
            ++s.uploads;
        }
        if (rgba) SDL_FreeSurface(rgba);
    }
    // A failure is cached too, so a bad string is not redrawn every frame.
    if (s.entries.size() >= kMaxEntries) {
        // This linear search runs just when a new text meets a full map, not on hits.
        auto oldest = std::min_element(
            s.entries.begin(), s.entries.end(),
            [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        // Textures drawn this frame may still wait in a batch.
        if (oldest->second.lastUsed < s.frame) s.Drop(oldest);
    }
    TextImage image = entry.image;
    // Copies the key, which leaves the probe free for the next lookup.
    s.entries.emplace(s.probe, entry);
    return image;
}

void TextCache::EndFrame() {
    Impl& s = *impl_;
    ++s.frame;
    // Sweeping once in 60 frames makes the lifetime approximate: an entry last used at frame 10 is
    // 230 frames old at frame 240 and stays, then 290 old at frame 300 and is freed.
    if (s.frame % 60 != 0) return;
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        auto next = std::next(it);
        if (s.frame - it->second.lastUsed > kKeepFrames) s.Drop(it);
        it = next;
    }
}

int TextCache::CachedCount() const {
    return static_cast<int>(impl_->entries.size());
}
int TextCache::UploadsSinceStart() const {
    return impl_->uploads;
}

}  // namespace arena::render
