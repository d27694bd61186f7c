// The overlay's pages and notice on screen: filled rectangles and text on draw lists only, so the whole
// menu scales with the row height.

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "runtime/cvar/cvar.h"
#include "runtime/ui/window.h"
#include "src/host_overlay_dialog.h"
#include "src/host_overlay_layout.h"

namespace {

using overlay_layout::Rect;

// In ImGui's default packing the bytes run alpha, blue, green, red from the top. 0xFF007AFF is
// therefore opaque with red 255, green 122 and blue 0, an orange, and 0x96000000 is black at
// 150/255, about 59 percent.
constexpr ImU32 kDimColour = 0x96000000;
constexpr ImU32 kFrameColour = 0xFF007AFF;
constexpr ImU32 kInsideColour = 0xFF28160E;
constexpr ImU32 kNoticeBackColour = 0xEB28160E;
constexpr ImU32 kRowColour = 0xFF4E3C34;
constexpr ImU32 kSelectedTextColour = 0xFF0E0A0A;
constexpr ImU32 kTextColour = 0xFFE1D2C8;
constexpr ImU32 kHintColour = 0xFFB6A296;
constexpr ImU32 kWhite = 0xFFFFFFFF;

float TextWidth(const char* text, float size) {
    return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
}

// Measures the text at its base size and lets FitTextSize choose the size to draw it at for the
// given room.
float Fitted(const char* text, float base, float room) {
    return overlay_layout::FitTextSize(base, TextWidth(text, base), room);
}

void Fill(ImDrawList* dl, const Rect& r, ImU32 colour) {
    dl->AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), colour);
}

void Text(ImDrawList* dl, float size, float x, float y, ImU32 colour, const char* text) {
    dl->AddText(ImGui::GetFont(), size, ImVec2(x, y), colour, text);
}

void CentredText(ImDrawList* dl, float size, float cx, float top, ImU32 colour, const char* text) {
    Text(dl, size, cx - TextWidth(text, size) * 0.5f, top, colour, text);
}

// Draws one list row, with the label at the left edge and the value flush with the right edge,
// both at one shared size. With a pitch of 50 and an inset of 20, the widths are measured at size
// 28 and the side margin is 12.
void DrawRow(ImDrawList* dl, const overlay_layout::ListLayout& l, const Rect& r, const char* label,
             const std::string& value, bool selected) {
    Fill(dl, r, selected ? kFrameColour : kRowColour);
    const float s = 0.56f * l.pitch;
    const float c = 0.6f * l.inset;
    const float lw = TextWidth(label, s);
    const float vw = value.empty() ? 0.0f : TextWidth(value.c_str(), s);
    const float size = overlay_layout::RowTextSize(l.pitch, l.inset, r.width(), lw, vw);
    const float top = r.y0 + (r.height() - size) * 0.5f;
    const ImU32 colour = selected ? kSelectedTextColour : kTextColour;
    Text(dl, size, r.x0 + c, top, colour, label);
    if (!value.empty()) {
        // The width is measured again at the final size; vw belongs to the size s and would
        // misplace the right edge.
        Text(dl, size, r.x1 - c - TextWidth(value.c_str(), size), top, colour, value.c_str());
    }
}

const char* VideoRowLabel(int i) {
    if (i < kel_settings::kVideoSettingCount) return kel_settings::kVideoSettingRows[size_t(i)].label;
    // Rows past the settings table are fixed by the literals 7 and 8, with the last row as the
    // fallback, so a change in the table's size means changing these too.
    return i == 7 ? "Redefine Keys" : i == 8 ? "Close menu" : "Quit game";
}

const char* KeyRowLabel(int i) {
    // Row 0 and row 25 are actions, so key rows are shifted by one: row 1 shows table entry 0 and
    // row 24 shows entry 23.
    return i == 0 ? "Rebind all keys" : i == 25 ? "Back" : kel_settings::kKeybindRows[size_t(i - 1)].label;
}

}  // namespace

// Draws the open page in a window over the whole work area. It leaves that window and its pushed
// styles open for EndPage, and it also changes state: the row height, the scroll position and, on
// a mouse click, the selection and page.
void HostOverlayDialog::DrawPage(ImGuiIO& io) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 wp = viewport->WorkPos;
    const ImVec2 ws = viewport->WorkSize;

    unsigned dpi = 0, base_dpi = 0, phys_w = 0, phys_h = 0;
    if (window_) {
        base_dpi = window_->GetBaseDpi();
        dpi = window_->GetDpi();
        if (window_->HasActiveState()) {
            phys_w = window_->GetActualPhysicalWidth();
            phys_h = window_->GetActualPhysicalHeight();
        }
    }
    row_height_ = overlay_layout::RowHeight(dpi, base_dpi, ws.y, phys_h);
    // Used in the log line only: 0 without a base DPI, otherwise the window's DPI, or the base
    // when that is 0. A base of 96 with a DPI of 0 gives 96.
    const unsigned shown_dpi = base_dpi == 0 ? 0 : (dpi != 0 ? dpi : base_dpi);

    // Logged on the first drawn page and again after each OpenVideoPage, which resets the flag,
    // not in every frame.
    if (!scale_line_logged_) {
        std::string scale = tern::cvar::GetFlagByName("resolution_scale");
        // Capped so that a long flag value leaves room for the rest of the line in the 512-byte
        // buffer.
        if (scale.size() > 255) scale.resize(255);
        char line[512];
        std::snprintf(line, sizeof line,
                      "scale display=%.0fx%.0f work=%.0fx%.0f fb_scale=%.2f phys=%ux%u dpi=%u min_rh=%.1f "
                      "resolution_scale=%s",
                      io.DisplaySize.x, io.DisplaySize.y, ws.x, ws.y, io.DisplayFramebufferScale.x, phys_w,
                      phys_h, shown_dpi, row_height_, scale.c_str());
        Note(line);
        scale_line_logged_ = true;
    }

    ImGui::SetNextWindowPos(wp);
    ImGui::SetNextWindowSize(ws);
    // No padding, border or background, so the window adds nothing of its own and the dimming fill
    // below reaches every edge of the work area.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::Begin("##kel_host_overlay_root", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(wp, ImVec2(wp.x + ws.x, wp.y + ws.y), kDimColour);

    switch (page_) {
        case OverlayPage::VideoSettings:
        case OverlayPage::RedefineKeys: {
            const bool video = page_ == OverlayPage::VideoSettings;
            // The video page shows all of its 10 rows at once; the key page shows a window of 14
            // out of 26.
            const int visible = video ? kVideoRowCount : 14;
            const int total = video ? kVideoRowCount : kKeyRowCount;
            const auto l = overlay_layout::LayoutList(wp.x, wp.y, ws.x, ws.y, row_height_, visible);
            Fill(dl, l.panel, kFrameColour);
            Fill(dl, l.inner, kInsideColour);
            // Keeps text inside the inner panel. It must be matched by the PopClipRect at the end
            // of this case.
            dl->PushClipRect(ImVec2(l.inner.x0, l.inner.y0), ImVec2(l.inner.x1, l.inner.y1), true);
            const char* title = video ? "Settings" : "Redefine Keys";
            const float ts = Fitted(title, l.title_size, l.inner.width() - 2.0f * l.inset);
            // Centres the title in a band 1.15 pitches high: with a pitch of 40 and a text size of
            // 30, it starts (46 - 30) / 2 = 8 below the inner edge.
            CentredText(dl, ts, (l.inner.x0 + l.inner.x1) * 0.5f, l.inner.y0 + (1.15f * l.pitch - ts) * 0.5f,
                        kWhite, title);
            // A reference, so the scroll position worked out below is kept in the member for the
            // next frame.
            int& first = video ? video_first_ : keys_first_;
            const int selected = video ? video_row_ : keys_row_;
            first = overlay_layout::FirstVisibleRow(first, selected, visible);
            // The second test stops at the end of the list: with first at 12, the key page shows
            // rows 12 to 25.
            for (int i = 0; i < visible && first + i < total; ++i) {
                const int row = first + i;
                DrawRow(dl, l, l.Row(i), video ? VideoRowLabel(row) : KeyRowLabel(row),
                        video ? VideoValueText(row) : KeyValueText(row), row == selected);
            }
            const std::string footer = video ? "Up/Down choose, Left/Right change. Changes apply when you "
                                               "close this menu (F1, Esc or B)."
                                             : KeysFooter();
            const Rect r0 = l.Row(0);
            Text(dl, Fitted(footer.c_str(), l.footer_size, r0.width()), r0.x0, l.footer_top, kHintColour,
                 footer.c_str());
            dl->PopClipRect();
            break;
        }
        case OverlayPage::QuitPrompt:
        case OverlayPage::RestartPrompt: {
            const bool restart = page_ == OverlayPage::RestartPrompt;
            const auto p = overlay_layout::LayoutPrompt(wp.x, wp.y, ws.x, ws.y);
            Fill(dl, p.box, kFrameColour);
            Fill(dl, p.inner, kInsideColour);
            const float cx = (p.box.x0 + p.box.x1) * 0.5f;
            const char* title = restart ? "Restart to apply these settings?" : "Do you want to quit?";
            CentredText(dl, Fitted(title, p.title_size, p.text_room), cx, p.title_top, kWhite, title);
            const char* left = restart ? "Continue playing" : "NO";
            const char* right = restart ? "Restart now" : "YES";
            // Fitted to the left label and used for both buttons, so the two match. A button 200
            // wide gives the text 172.
            const float ls = Fitted(left, p.label_size, 0.86f * p.left_button.width());
            const Rect* buttons[2] = {&p.left_button, &p.right_button};
            const char* labels[2] = {left, right};
            for (int b = 0; b < 2; ++b) {
                const Rect& r = *buttons[b];
                // The button index has the same meaning as selection_: 0 left, 1 right.
                const bool sel = selection_ == b;
                Fill(dl, r, sel ? kFrameColour : kRowColour);
                CentredText(dl, ls, (r.x0 + r.x1) * 0.5f, r.y0 + (r.height() - ls) * 0.5f,
                            sel ? kSelectedTextColour : kTextColour, labels[b]);
            }
            if (restart) {
                const char* note = "Restarting ends the current match.";
                CentredText(dl, Fitted(note, p.note_size, p.text_room), cx, p.note_top, kHintColour, note);
                // Mouse clicks are taken on the restart prompt only; the quit prompt is worked by
                // keys and pad.
                if (ImGui::IsMouseClicked(0)) {
                    for (int b = 0; b < 2; ++b) {
                        const Rect& r = *buttons[b];
                        if (ImGui::IsMouseHoveringRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), true)) {
                            // Confirm reads selection_, so the clicked button has to be selected
                            // first. Confirm may also change page_, which RunFrame reads again
                            // after this method returns.
                            selection_ = b;
                            Confirm();
                            break;
                        }
                    }
                }
            }
            break;
        }
        default:
            break;
    }
}

// Undoes DrawPage: ends its window, then pops the one colour and two style variables pushed there.
// These counts must change together with the pushes.
void HostOverlayDialog::EndPage() {
    ImGui::End();
    ImGui::PopStyleColor(1);
    ImGui::PopStyleVar(2);
}

// Needs no ImGui window: it draws on the foreground list and is laid out against the full display
// size. RunFrame calls it only while the menu is closed and the notice has not expired.
void HostOverlayDialog::DrawNotice() {
    const ImGuiIO& io = ImGui::GetIO();
    // The layout is given a measuring function rather than a width, so it can ask how wide the
    // notice is at a size of its own choosing.
    const auto n = overlay_layout::LayoutNotice(io.DisplaySize.x, io.DisplaySize.y,
                                                [&](float size) { return TextWidth(notice_.c_str(), size); });
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddRectFilled(ImVec2(n.box.x0, n.box.y0), ImVec2(n.box.x1, n.box.y1), kNoticeBackColour, 4.0f);
    dl->AddRect(ImVec2(n.box.x0, n.box.y0), ImVec2(n.box.x1, n.box.y1), kFrameColour, 4.0f, 0, 2.0f);
    Text(dl, n.size, n.text_x, n.text_y, kWhite, notice_.c_str());
}
