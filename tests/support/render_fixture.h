#pragma once
// A guest world with a render slot table, and a render manager whose eleven
// layers are constructed and whose lock exists, for the render-object tests.

#include <thread>
#include <utility>

#include "generated/default/render/render_layer.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/users/title_lock.h"
#include "runtime/kernel/guest_thread_state.h"
#include "tests/support/guest_fixture.h"

namespace test {

class RenderFixture : public GuestFixture {
  protected:
    RenderFixture() {
        table = New<title::RenderSlotTable>();
        title::InitRenderSlotTable(guest(), table);
        manager = New<title::RenderManager>();
        manager->slot_table = table.address();
        manager->lock = title::CreateLock(guest());
        for (uint32_t i = 0; i < title::kRenderLayerCount; ++i) {
            auto layer = New<title::RenderLayer>();
            title::ConstructRenderLayer(guest(), layer);
            manager->layers[i] = layer.address();
        }
        manager->initialised = 1;
    }

    title::RenderLayerPtr Layer(uint32_t index) { return title::RenderLayerPtr(manager->layers[index]); }

    // A host thread with its own guest context, running `body` until joined.
    template <class Body>
    std::thread GuestThread(Body body) {
        return std::thread([this, body = std::move(body)]() mutable {
            tern::kernel::GuestThreadState state(memory());
            state.MakeCurrent();
            Guest g{state.context(), base()};
            body(g);
        });
    }

    GuestPtr<title::RenderSlotTable> table;
    GuestPtr<title::RenderManager> manager;
};

}  // namespace test
