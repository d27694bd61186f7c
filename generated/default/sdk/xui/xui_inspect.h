#pragma once
// A look into the UI framework for tests and diagnostics: the element tree,
// element state, focus, scene stacks, what was drawn, and logs of class
// registrations, navigations and timelines. Also feeds pad keystrokes in.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/title_function.h"
#include "runtime/ui/ui_draw_list.h"

namespace title::xui {

struct ElementState {
    bool exists = false;
    std::string class_name;  // UTF-8
    std::string identifier;
    std::string text;
    bool shown = false;
    bool disabled = false;
    bool flag = false;
    int32_t value = 0;
    int32_t selection = -1;
    std::vector<std::string> items;
    uint32_t object = 0;
    uint32_t texture = 0;
    bool timeline_playing = false;
    int32_t timeline_frame = 0;
};

// One line per element, indented two spaces a level: "<class> <identifier>".
std::string DumpTree(uint32_t root);
ElementState GetElementState(uint32_t element);
// The first element below root (root included) with this identifier, or 0.
uint32_t FindElement(uint32_t root, std::string_view identifier);
std::vector<uint32_t> Children(uint32_t element);
uint32_t FocusOf(uint32_t user);
std::vector<uint32_t> SceneStack(uint32_t layer);
uint32_t LayerValue(uint32_t layer);
size_t ElementCount();
// The locale the title set, UTF-8.
std::string CurrentLocale();

std::vector<std::string> RegistrationLog();
std::vector<std::string> NavigationLog();
std::vector<std::string> TimelineLog();
void ClearLogs();

// The list of the last UiRenderPresent.
tern::ui::UiDrawList LastPresentedList();

// A pad keystroke of one user, pressed (flags 1) and handed to the framework.
uint32_t InjectKeystroke(Guest& g, uint8_t user, uint16_t virtual_key);

}  // namespace title::xui
