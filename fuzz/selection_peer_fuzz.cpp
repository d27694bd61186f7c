// Feeds arbitrary datagrams to the team selection's per-frame update as
// entries of the transport's peer channel. The first byte chooses the local
// side (bit 0) and the peer the datagrams claim to come from (bit 1); the
// rest is a run of datagrams, each a length byte and that many bytes. The
// scene sits on a scene of grid items, so the peer's items are looked up,
// labelled and animated as in a live selection. Whatever the bytes, the
// update must not crash or read outside a datagram, and the side records
// must only ever name a team of the table.
//
// Bit 2 of the first byte hands the same datagrams to the match options
// scene's frame handler instead, on the console that does not host: that
// handler must take only whole entries from its peer and apply them without
// crashing, whatever their sub kind and value.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "fuzz/guest_world.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/selection_texts.h"
#include "generated/default/online/net_message_layer.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/scenes/menu_scene04.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/users/title_lock.h"
#include "runtime/memory/guest_text.h"

namespace {

constexpr const char* kCodes[32] = {"ARC", "BAY", "CAP", "DUN", "ELK", "FOX", "GUL", "HAW",
                                    "IRO", "JAY", "KIT", "LYN", "MAV", "NOR", "OWL", "PIK",
                                    "QUA", "RAM", "SUN", "TID", "UNI", "VIP", "WOL", "XEN",
                                    "YAK", "ZEP", "ACE", "BOL", "COB", "DRA", "EAG", "FAL"};

uint32_t Wide(fuzz::GuestWorld& world, std::u16string_view text) {
    uint32_t a = world.Alloc(uint32_t(2 * (text.size() + 1)));
    tern::memory::WriteGuestWide(a, text, text.size() + 1);
    return a;
}

// The transport with two peers, the team table, a scene of grid items and the
// selection object over it, made once.
struct Selection {
    explicit Selection(fuzz::GuestWorld& world) : guest(world.guest()) {
        Guest& g = guest;
        transport = title::GetCachedNetTransport(g);
        title::NetLayerPtr layer(transport);
        layer->send_lock = title::CreateLock(g);
        layer->receive_lock = title::CreateLock(g);
        title::CreateNetPeer(g, layer, 0x0A000001, 0);
        title::CreateNetPeer(g, layer, 0x0A000002, 0);

        // Teams 0 to 28 exist; 29 is an empty entry.
        for (uint32_t id = 0; id < 32; ++id) {
            if (id == 29) continue;
            const uint32_t team = world.Alloc(sizeof(title::RosterTeam));
            GuestPtr<title::RosterTeam> t(team);
            t->id = int32_t(id);
            for (uint32_t c = 0; c < 3; ++c) t->short_name[c] = uint16_t(kCodes[id][c]);
            Store32(title::kGroupRecordTable + 4 * id, team);
        }

        std::string file = "Scene selection rect=0,0,640,480\n";
        for (uint32_t id = 0; id < 32; ++id) {
            file += "  GridItem Item" + std::string(kCodes[id]) + " rect=" + std::to_string(20 * id) +
                    ",100,16,16\n    Visual Vis" + kCodes[id] +
                    " rect=0,0,16,16 timeline=8 frames=idle:0,idle_end:1,cursor:2,cursor_end:3\n"
                    "      Text Owner rect=0,0,16,4\n";
        }
        world.WriteGameFile("selection.scn", reinterpret_cast<const uint8_t*>(file.data()), file.size());
        const uint32_t params = world.Alloc(12);
        Store32(params, 12);
        title::xui::UiFrameworkInit(g, params);
        const uint32_t out = world.Alloc(4);
        if (title::xui::UiCreateSceneFromFile(g, Wide(world, u"game:\\"), Wide(world, u"selection.scn"), 0,
                                              out) != 0)
            std::abort();
        scene = Load32(out);

        object = world.Alloc(title::MenuScene06::kSize);
        title::MenuScene06::Construct(g, object);
        GuestPtr<title::MenuScene06Object> s(object);
        s->head.element = scene;
        s->online = 1;
        s->browse_a = 1;
        s->browse_b = 1;
        s->clash_user = 0xFE;
        s->children[title::kCurrentA] = title::xui::FindElement(scene, "ItemHAW");
        s->children[title::kCurrentB] = title::xui::FindElement(scene, "ItemBAY");
        handled = world.Alloc(4);
        title::GetUiManager(g);
    }

    // Empties the peers' channels so that every input starts alike.
    void ResetChannels() {
        for (uint32_t p = 0; p < 2; ++p) {
            GuestPtr<title::NetPeer> peer(title::GetNetPeerAt(guest, title::NetLayerPtr(transport), p));
            for (title::NetSlot& slot : peer->ordered.send) slot.type = title::kFreeNetSlot;
            for (title::NetSlot& slot : peer->ordered.receive) slot.type = title::kFreeNetSlot;
            peer->ordered.sequence = 0;
            peer->ordered.acknowledged = 0;
            peer->ordered.expected = 0;
        }
    }

    Guest& guest;
    uint32_t transport = 0, scene = 0, object = 0, handled = 0;
};

// The match options scene over a scene of its lists, online on the console
// that does not host, made once.
struct MatchOptions {
    explicit MatchOptions(fuzz::GuestWorld& world, Guest& g) {
        const std::string items = " items=\"a\",\"b\",\"c\",\"d\"\n";
        const std::string file = "Scene options rect=0,0,640,480\n  List OptSide" + items +
                                 "  List OptFactor" + items + "  List OptList1" + items + "  List OptList2" +
                                 items + "  List OptList3" + items + "  List OptList4" + items;
        world.WriteGameFile("options.scn", reinterpret_cast<const uint8_t*>(file.data()), file.size());
        const uint32_t out = world.Alloc(4);
        if (title::xui::UiCreateSceneFromFile(g, Wide(world, u"game:\\"), Wide(world, u"options.scn"), 0,
                                              out) != 0)
            std::abort();
        const uint32_t scene = Load32(out);
        object = world.Alloc(title::MenuScene04::kSize);
        title::MenuScene04::Construct(g, object);
        GuestPtr<title::MenuScene04Object> o(object);
        o->head.element = scene;
        o->online = 1;
        o->host = 0;
        const std::pair<title::MatchOptionsChild, const char*> lists[] = {
            {title::kOptionsSideList, "OptSide"}, {title::kOptionsFactorList, "OptFactor"},
            {title::kOptionsList1, "OptList1"},   {title::kOptionsList2, "OptList2"},
            {title::kOptionsList3, "OptList3"},   {title::kOptionsList4, "OptList4"}};
        for (const auto& [child, id] : lists) o->children[child] = title::xui::FindElement(scene, id);
    }
    uint32_t object = 0;
};

bool IsTableTeam(uint32_t record) {
    for (uint32_t id = 0; id < 32; ++id) {
        if (record == Load32(title::kGroupRecordTable + 4 * id)) return record != 0;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::GuestWorld& world = fuzz::GuestWorld::Get();
    static Selection selection(world);
    if (size < 1 || size > 4096) return 0;
    Guest& g = world.guest();
    selection.ResetChannels();
    GuestPtr<title::MenuScene06Object> s(selection.object);
    s->side_flag = bytes[0] & 1;
    s->clash_pending = 0;
    s->clash_element = 0;
    s->remote_current = 0;
    GuestPtr<title::UiManager> manager = title::GetUiManager(g);
    title::SideTeamRecord(*manager, 0) = Load32(title::kGroupRecordTable + 4 * 7);
    title::SideTeamRecord(*manager, 1) = Load32(title::kGroupRecordTable + 4 * 1);

    const uint32_t sender = (bytes[0] >> 1) & 1;
    GuestPtr<title::NetPeer> peer(title::GetNetPeerAt(g, title::NetLayerPtr(selection.transport), sender));
    uint8_t sequence = 0;
    size_t at = 1;
    for (title::NetSlot& slot : peer->ordered.receive) {
        if (at >= size) break;
        const size_t length =
            std::min<size_t>(bytes[at], std::min<size_t>(size - at - 1, title::kNetSlotPayloadCapacity));
        slot.type = title::kOrderedDatagram;
        slot.sequence = sequence++;
        slot.length = uint16_t(length);
        if (length != 0) std::memcpy(slot.payload, bytes + at + 1, length);
        at += 1 + length;
    }

    if (bytes[0] & 4) {
        static MatchOptions options(world, g);
        title::MenuScene04::OnFrame(g, options.object, 0, selection.handled);
        return 0;
    }
    title::MenuScene06::OnUpdate(g, selection.object, 0, selection.handled);
    if (!IsTableTeam(title::SideTeamRecord(*manager, 0)) || !IsTableTeam(title::SideTeamRecord(*manager, 1)))
        std::abort();
    return 0;
}
