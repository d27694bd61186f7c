/*
 * Paints a guest frame's UI lists through an ImGui context of its own, apart from the host's.
 * PaintBackdrop clears the picture to the first list's background; PaintLists then turns the items
 * into one ImGui draw list and renders it. Images and typefaces are cached by shared pointer, and
 * a count of paints decides when a texture has gone unused too long. ReleaseGraphics has to run
 * while the GL context is still current, as the destructor frees only the ImGui side; the next
 * PaintLists sets the renderer up again.
 */
#include "plugins/terngpu-xenos/gl_ui_list_painter.h"

#include <GL/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstdint>

#include "runtime/ui/imgui_context_scope.h"
#include "runtime/ui/ui_log.h"

namespace tern::gpu {

namespace {

// Fonts are rasterised once at this height and scaled to each text's.
constexpr float kFontPixels = 32.0f;
// A texture no frame showed for this many paints is let go.
constexpr uint64_t kTextureKeepPaints = 120;

// Reorders the packed bytes for ImGui: 0x80FF0000 becomes red 255, green 0, blue 0, alpha 128.
ImU32 ToImColor(uint32_t argb) {
    return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

float Channel(uint32_t argb, int shift) { return float((argb >> shift) & 0xFF) / 255.0f; }

}  // namespace

GLUiListPainter::GLUiListPainter() {
    // The context current before is put back at the end, so building a painter does not take over
    // the host's overlay.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Without these names ImGui writes no settings or log file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Added first, so it is `Fonts[0]`, the face FontFor falls back on.
    io.Fonts->AddFontDefault();
    ImGui::SetCurrentContext(previous);
}

GLUiListPainter::~GLUiListPainter() {
    if (ImGui::GetCurrentContext() == context_) ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(context_);
}

void GLUiListPainter::PaintBackdrop(const ui::GuestFrame& frame, const OutputPicture& picture) {
    if (frame.ui_lists.empty()) return;
    const uint32_t argb = frame.ui_lists.front().background_argb;
    const float a = Channel(argb, 24);
    if (a == 0.0f) return;
    // Over the frame's own clear colour, by the backdrop's alpha.
    auto mix = [&](float backdrop, float under) { return backdrop * a + under * (1.0f - a); };
    // glClear does not blend, so the mix is done here: at alpha 0x80, about 0.502, a full red over
    // a clear red of 0 gives about 0.502.
    glClearColor(mix(Channel(argb, 16), frame.red), mix(Channel(argb, 8), frame.green),
                 mix(Channel(argb, 0), frame.blue), 1.0f);
    // glClear ignores the viewport but obeys the scissor, which keeps the backdrop inside a
    // picture smaller than the framebuffer.
    if (picture.Whole()) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(picture.x, picture.y, GLsizei(picture.width), GLsizei(picture.height));
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// The map's key shares ownership of the image, so its address cannot be reused by another while
// the texture is cached. Answers 0 when GL gives no name, and nothing is cached then.
uint32_t GLUiListPainter::TextureFor(const std::shared_ptr<const ui::UiImage>& image) {
    auto found = textures_.find(image);
    if (found != textures_.end()) {
        found->second.last_used = paints_;
        return found->second.name;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return 0;
    // The binding found here is put back after the upload, so the caller's texture state is
    // unchanged.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded. GL's default minifying filter expects smaller levels, and without
    // this line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Reads width * height * 4 bytes, so `rgba` must hold at least that many.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(image->width), GLsizei(image->height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->rgba.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    textures_[image] = {name, paints_};
    return name;
}

void GLUiListPainter::DropUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture last used at paint 10 stays through paint 130 and goes at 131.
        if (it->second.last_used + kTextureKeepPaints < paints_) {
            GLuint name = it->second.name;
            glDeleteTextures(1, &name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// A new typeface changes the atlas, which must not happen between NewFrame and Render. PaintLists
// therefore calls this for every text beforehand, and the call while drawing only looks the font
// up.
ImFont* GLUiListPainter::FontFor(const std::shared_ptr<const ui::UiTypeface>& face) {
    ImFont* fallback = ImGui::GetIO().Fonts->Fonts[0];
    if (!face) return fallback;
    auto found = fonts_.find(face);
    if (found != fonts_.end()) return found->second ? found->second : fallback;
    // Built on its own first: a file the font builder refuses never reaches the atlas in use.
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;  // the bytes stay with the typeface, kept as the key
    void* bytes = const_cast<char*>(face->file_bytes.data());
    const int size = int(face->file_bytes.size());
    ImFontAtlas trial;
    const bool builds = trial.AddFontFromMemoryTTF(bytes, size, kFontPixels, &config) && trial.Build();
    ImFont* font =
        builds ? ImGui::GetIO().Fonts->AddFontFromMemoryTTF(bytes, size, kFontPixels, &config) : nullptr;
    if (!font)
        TERN_CORE_LOG(warn, "GPU: typeface {} cannot be drawn; texts use the built-in face", face->name);
    // A refused typeface is stored as null, so it is tried and logged once, not at each text.
    fonts_[face] = font;
    fonts_changed_ = fonts_changed_ || font;
    return font ? font : fallback;
}

void GLUiListPainter::PaintLists(const ui::GuestFrame& frame, const OutputPicture& picture) {
    // Paints without lists count too, so textures keep ageing while no UI is shown.
    ++paints_;
    if (frame.ui_lists.empty()) {
        DropUnusedTextures();
        return;
    }
    ui::ImGuiContextScope scope(context_);
    // Done here, not in the constructor, because it needs a current GL context. A failed start is
    // tried again at the next paint.
    if (!renderer_ready_) renderer_ready_ = ImGui_ImplOpenGL3_Init(nullptr);
    if (!renderer_ready_ || picture.width == 0 || picture.height == 0) return;
    // New typefaces join the atlas before the frame starts.
    for (const ui::UiDrawList& list : frame.ui_lists) {
        for (const ui::UiDrawItem& item : list.items) {
            if (item.kind == ui::UiDrawItem::Kind::kText) FontFor(item.typeface);
        }
    }
    // Before the first frame the renderer builds the font texture itself.
    if (fonts_changed_ && frames_begun_) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    fonts_changed_ = false;
    ImGuiIO& io = ImGui::GetIO();
    // The display is the whole framebuffer; the lists land in the picture's rectangle of it.
    io.DisplaySize = ImVec2(float(picture.target_width), float(picture.target_height));
    // A fixed step serves, as nothing drawn here depends on time; ImGui requires it to be above
    // zero.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    frames_begun_ = true;

    // The lists are in guest frame pixels; the window may be larger or smaller.
    const float sx = frame.width ? float(picture.width) / float(frame.width) : 1.0f;
    const float sy = frame.height ? float(picture.height) / float(frame.height) : 1.0f;
    // ImGui's rows run from the top.
    const float ox = float(picture.x),
                oy = float(picture.target_height) - float(picture.y + int32_t(picture.height));
    ImDrawList* out = ImGui::GetBackgroundDrawList();
    for (const ui::UiDrawList& list : frame.ui_lists) {
        for (const ui::UiDrawItem& item : list.items) {
            // With a target 1080 high, a picture at y 100 and 900 high, and a guest frame 720
            // high, `oy` is 80 and `sy` is 1.25, so an item at y 360 lands on row 530.
            const ImVec2 a(ox + item.x0 * sx, oy + item.y0 * sy), b(ox + item.x1 * sx, oy + item.y1 * sy);
            switch (item.kind) {
                case ui::UiDrawItem::Kind::kRect:
                    out->AddRectFilled(a, b, ToImColor(item.argb));
                    break;
                case ui::UiDrawItem::Kind::kImage:
                    if (item.image && item.image->width && item.image->height) {
                        if (uint32_t name = TextureFor(item.image))
                            out->AddImage(ImTextureID(intptr_t(name)), a, b, ImVec2(0, 0), ImVec2(1, 1),
                                          ToImColor(item.argb));
                    }
                    break;
                case ui::UiDrawItem::Kind::kText:
                    // Text is sized by the vertical scale alone, so an uneven stretch moves it but
                    // does not widen its letters. The end pointer is passed, so the text needs no
                    // terminator.
                    out->AddText(FontFor(item.typeface), item.text_size * sy, a, ToImColor(item.argb),
                                 item.text.data(), item.text.data() + item.text.size());
                    break;
            }
        }
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Comes after rendering because the draw data refers to textures by name.
    DropUnusedTextures();
}

void GLUiListPainter::ReleaseGraphics() {
    for (auto& [image, texture] : textures_) {
        GLuint name = texture.name;
        glDeleteTextures(1, &name);
    }
    textures_.clear();
    // Textures are freed above whether or not the renderer started. The fonts stay in the ImGui
    // atlas, and clearing `frames_begun_` leaves their texture to be built by the next first
    // frame.
    if (!renderer_ready_) return;
    ui::ImGuiContextScope scope(context_);
    ImGui_ImplOpenGL3_Shutdown();
    renderer_ready_ = false;
    frames_begun_ = false;
}

}  // namespace tern::gpu
