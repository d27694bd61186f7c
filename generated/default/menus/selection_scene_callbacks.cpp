#include "generated/default/menus/selection_scene_callbacks.h"

#include "generated/default/app/title_app.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/selection_texts.h"

namespace title {

namespace {

constexpr uint32_t kMemberStateBit = 1;
constexpr uint32_t kMemberChangeBit = 2;
constexpr uint32_t kMemberLeaveBit = 4;
constexpr uint32_t kConfirmStateBit = 8;

uint32_t RegisteredBits() { return Load32(selection_data::kAppCallbackBits); }

void Registered(uint32_t scene, uint32_t bits) {
    Store32(selection_data::kAppCallbackOwner, scene);
    Store32(selection_data::kAppCallbackBits, RegisteredBits() | bits);
}

}  // namespace

void AddSelectionSessionCallbacks(Guest& g, uint32_t scene) {
    AddAppHandler0(g, TheTitleApp(), GuestAddressOf<&MenuScene06::OnMemberState>(), scene);
    AddAppHandler1(g, TheTitleApp(), GuestAddressOf<&MenuScene06::OnMemberChange>(), scene);
    AddAppHandler2(g, TheTitleApp(), GuestAddressOf<&MenuScene06::OnMemberLeave>(), scene);
    Registered(scene, kMemberStateBit | kMemberChangeBit | kMemberLeaveBit);
}

void AddSelectionConfirmCallback(Guest& g, uint32_t scene) {
    AddAppHandler3(g, TheTitleApp(), GuestAddressOf<&MenuScene06::OnConfirmState>(), scene);
    Registered(scene, kConfirmStateBit);
}

void RemoveSelectionSceneAppCallbacks(Guest& g) {
    const uint32_t bits = RegisteredBits();
    Store32(selection_data::kAppCallbackBits, 0);
    Store32(selection_data::kAppCallbackOwner, 0);
    if (bits & kMemberStateBit)
        RemoveAppHandler0(g, TheTitleApp(), GuestAddressOf<&MenuScene06::OnMemberState>());
    if (bits & kMemberChangeBit)
        RemoveAppHandler1(g, TheTitleApp(), GuestAddressOf<&MenuScene06::OnMemberChange>());
    if (bits & kMemberLeaveBit)
        RemoveAppHandler2(g, TheTitleApp(), GuestAddressOf<&MenuScene06::OnMemberLeave>());
    if (bits & kConfirmStateBit)
        RemoveAppHandler3(g, TheTitleApp(), GuestAddressOf<&MenuScene06::OnConfirmState>());
}
TITLE_FUNCTION_SYNTHETIC(RemoveSelectionSceneAppCallbacks);

void RemoveSelectionSceneAppCallbacksOf(Guest& g, uint32_t scene) {
    if (Load32(selection_data::kAppCallbackOwner) == scene) RemoveSelectionSceneAppCallbacks(g);
}

}  // namespace title
