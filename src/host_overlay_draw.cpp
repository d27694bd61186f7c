// The overlay's pages on screen: the least that shows each page's rows and selection. The layout proper
// (sizes, scrolling, colours) is built on top of this.

#include <imgui.h>

#include "src/host_overlay_dialog.h"

namespace {

void OverlayRow(const char* label, const std::string& value, bool selected) {
    ImGui::TextUnformatted(selected ? ">" : " ");
    ImGui::SameLine();
    ImGui::TextUnformatted(label);
    if (!value.empty()) {
        ImGui::SameLine(280.0f);
        ImGui::TextUnformatted(value.c_str());
    }
}

}  // namespace

void HostOverlayDialog::DrawPage(ImGuiIO& io) {
    row_height_ = ImGui::GetTextLineHeightWithSpacing();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::Begin(
        "##kel_host_overlay", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    switch (page_) {
        case OverlayPage::VideoSettings: {
            ImGui::TextUnformatted("Settings");
            for (int i = 0; i < kVideoRowCount; ++i) {
                const char* label = i < kel_settings::kVideoSettingCount
                                        ? kel_settings::kVideoSettingRows[size_t(i)].label
                                        : (i == 7   ? "Redefine Keys"
                                           : i == 8 ? "Close menu"
                                                    : "Quit game");
                OverlayRow(label, VideoValueText(i), i == video_row_);
            }
            ImGui::TextUnformatted(
                "Up/Down choose, Left/Right change. Changes apply when you close this menu (F1, Esc or B).");
            break;
        }
        case OverlayPage::RedefineKeys: {
            ImGui::TextUnformatted("Redefine Keys");
            for (int i = 0; i < kKeyRowCount; ++i) {
                const char* label = i == 0    ? "Rebind all keys"
                                    : i == 25 ? "Back"
                                              : kel_settings::kKeybindRows[size_t(i - 1)].label;
                OverlayRow(label, KeyValueText(i), i == keys_row_);
            }
            ImGui::TextUnformatted(KeysFooter().c_str());
            break;
        }
        case OverlayPage::QuitPrompt:
        case OverlayPage::RestartPrompt: {
            const bool restart = page_ == OverlayPage::RestartPrompt;
            ImGui::TextUnformatted(restart ? "Restart now to apply the new settings?" : "Quit the game?");
            const char* left = restart ? "Continue playing" : "NO";
            const char* right = restart ? "Restart now" : "YES";
            // Only the restart prompt answers the mouse.
            const bool clicked_left =
                ImGui::Button(selection_ == 0 ? (std::string("[") + left + "]").c_str() : left);
            ImGui::SameLine();
            const bool clicked_right =
                ImGui::Button(selection_ == 1 ? (std::string("[") + right + "]").c_str() : right);
            if (restart && (clicked_left || clicked_right)) {
                selection_ = clicked_right ? 1 : 0;
                Confirm();
            }
            break;
        }
        default:
            break;
    }
}

void HostOverlayDialog::DrawNotice() {
    ImGui::SetNextWindowPos(ImVec2(16.0f, 16.0f), ImGuiCond_Always);
    ImGui::Begin("##kel_host_notice", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted(notice_.c_str());
    ImGui::End();
}
