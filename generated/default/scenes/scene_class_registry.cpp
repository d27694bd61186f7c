/*
 * Registers the title's classes with the UI framework from one table of records.
 * RegisterAllSceneClasses calls a separate guest entry per record; each entry leads to
 * RegisterSceneClass, which copies its record into a framework structure on the guest stack and
 * passes that on through UiRegisterClassEntry. The table is built once and shared by later calls.
 * Its order matters, since an index selects both the record and the class name.
 */
#include "generated/default/scenes/scene_class_registry.h"

#include <string>

#include "generated/default/scenes/scene_classes.h"
#include "generated/default/scenes/scene_object.h"
#include "generated/default/scenes/scene_texts.h"
#include "generated/default/scenes/visual_element_class.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_memory.h"

namespace title {

namespace {

// Makes the record of an ordinary scene class from its static members. The properties flag is
// false, so registration asks for no property definitions.
template <class C>
SceneClassRecord Scene(uint32_t order, SceneText base) {
    return {SceneClassNameAddress(order),
            SceneTextAddress(base),
            GuestAddressOf<&C::CreateInstance>(),
            GuestAddressOf<&C::DestroyInstance>(),
            C::kSize,
            false};
}

// The number given to each row must equal its position, because RegisterSceneClass looks up by
// position while the number selects the class name. A row left out would still compile: later rows
// would move up and the last record would be all zero. MenuScene21 stands at 23, 26, 34 and 35
// with the same create and destroy entries, so those four differ by name alone.
std::array<SceneClassRecord, kSceneClassRecordCount> BuildRecords() {
    constexpr SceneText kCommon = SceneText::kCommonBase;
    constexpr SceneText kList = SceneText::kListSceneBase;
    return {{
        Scene<MenuScene03>(0, kCommon),
        Scene<MenuScene28>(1, kCommon),
        Scene<MenuScene27>(2, kCommon),
        Scene<MenuScene25>(3, kCommon),
        Scene<MenuScene14>(4, kCommon),
        Scene<MenuScene15>(5, kCommon),
        Scene<MenuScene05>(6, SceneText::kMenuScene05Base),
        Scene<MenuScene06>(7, kCommon),
        Scene<MenuScene07>(8, kCommon),
        Scene<MenuScene16>(9, SceneText::kMenuScene16Base),
        Scene<MenuScene10>(10, kCommon),
        Scene<MenuScene04>(11, kCommon),
        Scene<MenuScene18>(12, kCommon),
        Scene<MenuScene29>(13, kCommon),
        Scene<MenuScene30>(14, SceneText::kMenuScene30Base),
        Scene<MenuScene31>(15, kList),
        Scene<MenuScene19>(16, kList),
        Scene<MenuScene09>(17, kCommon),
        Scene<MenuScene11>(18, kCommon),
        Scene<MenuScene34>(19, kCommon),
        Scene<MenuScene13>(20, kList),
        Scene<MenuScene08>(21, kCommon),
        Scene<MenuScene20>(22, kCommon),
        Scene<MenuScene21>(23, kCommon),
        Scene<MenuScene32>(24, kCommon),
        Scene<MenuScene33>(25, kCommon),
        Scene<MenuScene21>(26, kCommon),
        Scene<HudScene>(27, kCommon),
        Scene<MenuScene26>(28, kCommon),
        Scene<MenuScene22>(29, kCommon),
        Scene<MenuScene23>(30, kCommon),
        Scene<MenuScene17>(31, kCommon),
        Scene<MenuScene02>(32, kCommon),
        Scene<MenuScene24>(33, kCommon),
        Scene<MenuScene21>(34, kCommon),
        Scene<MenuScene21>(35, kCommon),
        Scene<MenuScene12>(36, kCommon),
        {SceneClassNameAddress(37), SceneTextAddress(SceneText::kVisualElementBase),
         GuestAddressOf<&TitleVisualElementCreateInstance>(),
         GuestAddressOf<&TitleVisualElementDestroyInstance>(), kTitleVisualElementSize, true},
    }};
}

// Narrows a guest text for the log, reading with a limit of 64; a character outside ASCII becomes
// a question mark.
std::string ClassName(uint32_t text) {
    std::string narrow;
    for (char16_t c : tern::memory::ReadGuestWide(text, 64)) narrow += c < 0x80 ? char(c) : '?';
    return narrow;
}

// The index is a template argument, so each registration is a guest function of its own that takes
// no arguments.
template <uint32_t I>
uint32_t RegisterRecord(Guest& g) {
    return RegisterSceneClass(g, I);
}

template <uint32_t... I>
constexpr auto RegisterEntries(std::integer_sequence<uint32_t, I...>) {
    // Stores pointers to the GuestAddressOf functions, not their results. The array can thus be a
    // compile-time constant, while the guest addresses are asked for when the entries are called.
    return std::array<uint32_t (*)(), sizeof...(I)>{&GuestAddressOf<&RegisterRecord<I>>...};
}

}  // namespace

const std::array<SceneClassRecord, kSceneClassRecordCount>& SceneClassRecords() {
    // Built on first use: the entries' addresses are known only once every
    // title function has registered.
    static const std::array<SceneClassRecord, kSceneClassRecordCount> records = BuildRecords();
    return records;
}

// Gives the framework's registration call a guest address, so that RegisterSceneClass can reach it
// through CallGuest.
uint32_t UiRegisterClassEntry(Guest&, uint32_t record, uint32_t out_class) {
    return xui::UiRegisterClass(record, out_class);
}
TITLE_FUNCTION_SYNTHETIC(UiRegisterClassEntry);

uint32_t RegisterSceneClass(Guest& g, uint32_t order) {
    // The index is unsigned, so this one test covers the whole range: 37 is the last accepted
    // value and 38 is refused.
    if (order >= kSceneClassRecordCount) return xui::kUiInvalidArgument;
    const SceneClassRecord& r = SceneClassRecords()[order];
    StackBuffer record(g, sizeof(xui::UiClassRecord));
    StackBuffer handle(g, 4);
    // Stack memory holds old contents. Clearing it first leaves the fields not set below at zero,
    // among them the property fields of ordinary scenes.
    std::memset(GuestToHost(record.address()), 0, sizeof(xui::UiClassRecord));
    auto rec = record.As<xui::UiClassRecord>();
    rec->class_name = r.name;
    rec->base_name = r.base;
    // One procedure serves every class in the table; the create and destroy entries are what tell
    // them apart.
    rec->procedure = GuestAddressOf<&DispatchToSceneObject>();
    rec->create = r.create;
    rec->destroy = r.destroy;
    // Only the last record, the visual element class, takes this path. The call returns the
    // address of the definitions and writes their number through its argument, so the count is
    // read after it.
    if (r.properties) {
        StackBuffer count(g, 4);
        rec->properties =
            CallGuest<uint32_t>(g, GuestAddressOf<&TitleVisualElementGetPropertyDefs>(), count.address());
        rec->property_count = Load32(count.address());
    }
    // The framework writes the class handle into the second buffer; it is not used afterwards and
    // goes with the stack frame.
    const uint32_t status =
        CallGuest<uint32_t>(g, GuestAddressOf<&UiRegisterClassEntry>(), record.address(), handle.address());
    // Failure is judged by the sign bit, so a code such as 0x80000000 is returned as it is, while
    // a positive success code is turned into 0.
    return int32_t(status) < 0 ? status : 0;
}

// Each instance the entry array names is registered as a title function, one line per index from 0
// to 37. A further record needs a line here as well as a larger count and a class name.
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<0>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<1>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<2>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<3>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<4>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<5>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<6>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<7>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<8>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<9>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<10>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<11>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<12>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<13>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<14>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<15>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<16>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<17>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<18>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<19>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<20>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<21>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<22>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<23>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<24>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<25>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<26>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<27>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<28>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<29>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<30>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<31>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<32>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<33>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<34>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<35>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<36>);
TITLE_FUNCTION_SYNTHETIC(RegisterRecord<37>);

// The status is overwritten in each round, so a return of 0 speaks for the last class only; an
// earlier failure shows in the log alone.
uint32_t RegisterAllSceneClasses(Guest& g) {
    static constexpr auto kEntries =
        RegisterEntries(std::make_integer_sequence<uint32_t, kSceneClassRecordCount>());
    uint32_t status = 0;
    for (uint32_t i = 0; i < kSceneClassRecordCount; ++i) {
        // The inner call yields the entry's guest address, and CallGuest then runs the
        // registration at that address.
        status = CallGuest<uint32_t>(g, kEntries[i]());
        // Start-up goes on without the class; the log says which one is missing.
        if (int32_t(status) < 0)
            TERN_LOG_WARN("scenes", "Scene class {} not registered: status 0x{:08X}",
                          ClassName(SceneClassRecords()[i].name), status);
    }
    return status;
}
TITLE_FUNCTION_SYNTHETIC(RegisterAllSceneClasses);

}  // namespace title
