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

// Over any guest fixture (the graphics fixtures add a device to it).
template <class Base>
class RenderFixtureOn : public Base {
  protected:
    RenderFixtureOn() {
        table = this->template New<title::RenderSlotTable>();
        title::InitRenderSlotTable(this->guest(), table);
        manager = this->template New<title::RenderManager>();
        manager->slot_table = table.address();
        manager->lock = title::CreateLock(this->guest());
        for (uint32_t i = 0; i < title::kRenderLayerCount; ++i) {
            auto layer = this->template New<title::RenderLayer>();
            title::ConstructRenderLayer(this->guest(), layer);
            manager->layers[i] = layer.address();
        }
        manager->initialised = 1;
    }

    title::RenderLayerPtr Layer(uint32_t index) { return title::RenderLayerPtr(manager->layers[index]); }

    // A host thread with its own guest context, running `body` until joined.
    template <class Body>
    std::thread GuestThread(Body body) {
        return std::thread([this, body = std::move(body)]() mutable {
            tern::kernel::GuestThreadState state(this->memory());
            state.MakeCurrent();
            Guest g{state.context(), this->base()};
            body(g);
        });
    }

    GuestPtr<title::RenderSlotTable> table;
    GuestPtr<title::RenderManager> manager;
};

using RenderFixture = RenderFixtureOn<GuestFixture>;

}  // namespace test
