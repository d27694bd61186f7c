// The digit display: digits from the frame's value, the blank cell, the side
// chosen by the side value, the digit parts picked from the fourteen names,
// the adopted handle, and a display without its model.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/app/render_slot_creators.h"
#include "generated/default/render/objects/digit_display_object.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_data.h"
#include "generated/default/render/render_utils.h"
#include "tests/render/model_object_fixture.h"

namespace {

using namespace title;
using namespace title::objects_data;
using test::Fakes;

// Builds a display on a fake model that has all fourteen named parts and carries it through
// construction, loading and set-up, so the tests begin with a display that is ready to render.
class DigitDisplay : public test::ModelObjectFixture {
  protected:
    DigitDisplay() {
        StoreF32(render_data::kDigitCellFactor, 1.0f / 32.0f);
        // Parts in the display's lookup order, each at its own index.
        for (uint32_t i = 0; i < 14; ++i) parts.push_back(Text(kDigitPartNames[i]));
        // The fake resource must be in place before the load below, which takes its model from it.
        Fakes().modelResource = MakeModel(parts, {}, 32);
        object = New<DigitDisplayObject>();
        ConstructDigitDisplayObject(guest(), object);
        // Side -1 means that no end has been chosen yet, and handle 0 leaves the display its own
        // slot. Set-up comes after loading because it looks up the digit parts in the loaded
        // model.
        LoadSceneModel(guest(), object, -1, 0);
        CallVirtual(guest(), object.address(), kRenderObjectSetUpSlot);
    }
    ~DigitDisplay() override { DestroyDigitDisplayObject(guest(), object); }

    void Write(float value, uint8_t visible, float side = 0.0f) {
        WriteRecord<DigitDisplayFrame>(object->base.base.slot, [&](GuestPtr<DigitDisplayFrame> r) {
            r->value = value;
            r->digitsVisible = visible;
            r->side = side;
        });
    }
    // The cell shown by a digit part: its override's x offset in cells.
    float CellOf(uint32_t field) {
        // A part without an override yields NaN, which equals nothing, so a digit that was not
        // placed fails the comparison.
        const Matrix44* m = PartOverride(object->base.modelInstance, object->digitParts[field]);
        return m ? float(m->m[12]) : std::numeric_limits<float>::quiet_NaN();
    }
    void ExpectDigits(int32_t tens, int32_t ones) {
        // The fields come in pairs, the even one for the tens and the odd one for the ones, and
        // each pair must show the same number.
        for (uint32_t f = 0; f < kDigitPartCount; f += 2) {
            EXPECT_EQ(CellOf(f), DigitCellOffset(guest(), tens)) << "tens part " << f;
            EXPECT_EQ(CellOf(f + 1), DigitCellOffset(guest(), ones)) << "ones part " << f + 1;
        }
    }
    // Reads the record after the render, because rendering writes the adjusted value back into it.
    float StoredValue() { return GuestPtr<DigitDisplayFrame>(ReadBankRecord(object->base.base.slot))->value; }

    std::vector<std::string> parts;
    GuestPtr<DigitDisplayObject> object;
};

TEST_F(DigitDisplay, TheDigitPartsAreTheEleventhTenthSeventhSixthNinthEighthFifthAndFourthNames) {
    // The parts were added in name order, so a part's index is its place in the names minus one:
    // the eleventh name is index 10.
    const int32_t expected[kDigitPartCount] = {10, 9, 6, 5, 8, 7, 4, 3};
    for (uint32_t i = 0; i < kDigitPartCount; ++i)
        EXPECT_EQ(int32_t(object->digitParts[i]), expected[i]) << i;
    EXPECT_EQ(uint32_t(object->base.sceneLightCount), 1u);
}

TEST_F(DigitDisplay, TheValueIsRoundedUpWrappedAtSixtyAndSplit) {
    // This limit is apart from the wrap at sixty: a value that reaches it becomes 0 instead of
    // wrapping.
    StoreF64(kDigitWrapLimit, 100.0);
    struct Case {
        float value;
        uint8_t visible;
        int32_t tens, ones;
        float stored;
    };
    // 23.2 rounds up to 24 and shows 2 and 4. 75 shows 15, what is left after sixty, yet stays
    // stored as 75. 100 and 250.5 reach the limit and, like NaN, show and store 0. With the digits
    // hidden, both places use cell 11 and the stored value is not rounded.
    const Case cases[] = {
        {23.2f, 1, 2, 4, 24.0f}, {75.0f, 1, 1, 5, 75.0f},   {100.0f, 1, 0, 0, 0.0f},
        {250.5f, 1, 0, 0, 0.0f}, {23.2f, 0, 11, 11, 23.2f}, {std::nanf(""), 1, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Write(c.value, c.visible);
        RenderDigitDisplay(guest(), object, 0);
        ExpectDigits(c.tens, c.ones);
        EXPECT_EQ(StoredValue(), c.stored);
        EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
    }
    // The draws are not cleared between cases, so this total means one draw per case, hidden
    // digits included.
    EXPECT_EQ(Fakes().draws.size(), std::size(cases));
}

TEST_F(DigitDisplay, TheSideValuesSignPicksTheEndAndZeroOrNaNKeepsIt) {
    StoreF32(kDigitPlacementDistance, 10.0f);
    StoreF32(kDigitModelScale, 1.0f);
    struct Case {
        float side_value;
        int32_t side;
    };
    // The order matters, since the side carries over from case to case: 0 keeps -1 at first, keeps
    // 0 after the 2, and keeps 1 after the -0.5 and the NaN.
    const Case cases[] = {{0.0f, -1},         {2.0f, 0}, {0.0f, 0}, {-0.5f, 1},
                          {std::nanf(""), 1}, {0.0f, 1}, {3.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side_value);
        // Cleared for each case so that the first draw below belongs to this frame.
        Fakes().draws.clear();
        Write(5.0f, 1, c.side_value);
        RenderDigitDisplay(guest(), object, 0);
        EXPECT_EQ(int32_t(object->side), c.side);
        ASSERT_EQ(Fakes().draws.size(), 1u);
        // Side 1 sits at +d unturned; sides 0 and -1 at -d after the turn.
        const float x = Fakes().draws[0].root.m[12];
        EXPECT_FLOAT_EQ(x, c.side == 1 ? 10.0f : -10.0f);
    }
}

TEST_F(DigitDisplay, AHandleGivenToTheLoaderReplacesTheOwnSlot) {
    auto other = New<DigitDisplayObject>();
    ConstructDigitDisplayObject(guest(), other);
    // Read before the load, which overwrites the field with the given handle.
    const uint32_t own = other->base.base.slot;
    const uint32_t shared = CreateHandleObject2076(guest(), table);
    LoadSceneModel(guest(), other, 1, shared);
    EXPECT_EQ(int32_t(other->side), 1);
    EXPECT_EQ(uint32_t(other->base.base.slot), shared);
    // The replaced slot is released at once, while the adopted one outlives the display:
    // destroying the display must leave it allocated for its owner.
    EXPECT_EQ(SlotState(own), 0u);
    DestroyDigitDisplayObject(guest(), other);
    EXPECT_EQ(SlotState(shared), kRenderSlotAllocated);
}

TEST_F(DigitDisplay, MissingPartsAndAMissingModelAreLeftOut) {
    // A model with none of the names: every digit part stays -1 and nothing
    // is moved; the instance keeps its own draw order.
    Fakes().modelResource = MakeModel({"x", "y"}, {}, 4);
    // The object already holds indices from the full model, so set-up has to reset them to -1 and
    // not merely skip the names it cannot find.
    LoadSceneModel(guest(), object, 0, 0);
    CallVirtual(guest(), object.address(), kRenderObjectSetUpSlot);
    for (uint32_t i = 0; i < kDigitPartCount; ++i) EXPECT_EQ(int32_t(object->digitParts[i]), -1);
    GuestPtr<be<int32_t>> order(ModelInstancePtr(object->base.modelInstance)->drawOrder);
    EXPECT_EQ(int32_t(order[0]), 0);
    EXPECT_EQ(int32_t(order[1]), 1);
    Write(42.0f, 1);
    RenderDigitDisplay(guest(), object, 0);
    // Without digit parts the rest of the model is still drawn.
    EXPECT_EQ(Fakes().draws.size(), 1u);
    EXPECT_EQ(ReportCount(), 0u) << "no part entry was asked for";

    Fakes().draws.clear();
    // With no resource the render draws nothing, but it must still release the record it locked,
    // which the lock count at the end checks.
    Fakes().modelResource = 0;
    LoadSceneModel(guest(), object, 0, 0);
    CallVirtual(guest(), object.address(), kRenderObjectSetUpSlot);
    Write(42.0f, 1);
    RenderDigitDisplay(guest(), object, 0);
    EXPECT_TRUE(Fakes().draws.empty());
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
}

}  // namespace
