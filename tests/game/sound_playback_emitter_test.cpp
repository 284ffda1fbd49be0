// The emitter: its defaults, its own messages, the state it sends each route (values, placement,
// packed and unpacked position parameters, filters) and its per-update 3D step.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_routes_fixture.h"
#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"
#include "sound/playback/emitter/sound_emitter_api.h"

namespace tavo::sound::test {
namespace {

using namespace tavo::sound::playback;

// Builds one emitter at a fixed address over planted constants and method tables, attaches
// recording children as routes, and checks what each child is sent. The listener manager is a
// double that writes four fixed numbers, so a test can tell by value which computed field a
// message carried. Attaching a route already sends messages and computes the position parameters,
// so tests about later behaviour attach first, then clear messages_ and, where they count
// computations, reset computed_.
class EmitterTest : public RoutesTest {
 protected:
  static constexpr uint32_t kEmitter = 0x826B0000;
  // The child set is embedded in the emitter, so attaching to this address attaches to the emitter
  // itself.
  static constexpr uint32_t kRoutes = kEmitter + 172;
  static constexpr uint32_t kTemplate = 0x826B1000;
  static constexpr uint32_t kDescriptor = 0x826B2000;
  static constexpr uint32_t kManager = 0x826B3000;
  static constexpr uint32_t kManagerTable = 0x826B3100;
  static constexpr uint32_t kValuesInfo = 0x826B4000;    // a class info whose first flag is set
  static constexpr uint32_t kFrontDefault = 0x3E000000;  // the image word at 0x82005DD0

  void SetUp() override {
    RoutesTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantU32(0x82005DD0, kFrontDefault);
    // The emitter's method table as the image holds it.
    PlantU32(0x8200B8C4, 0x8215BA38);
    PlantU32(0x8200B8C4 + 4, 0x8215BA88);
    PlantU32(0x8200B8C4 + 8, 0x8215B790);
    PlantU32(0x8200B8C4 + 12, 0x82100E00);  // the named query: no function has this address
    // The two parameters' class tables (base 0x8200D34C, sum 0x8200D6EC, product 0x8200D708):
    // slots 0 to 4 shared, slot 5 each class's own recompute; then bound as the image is.
    for (uint32_t table : {0x8200D34Cu, 0x8200D6ECu, 0x8200D708u})
      for (uint32_t slot = 0; slot < 5; ++slot)
        PlantU32(table + 4 * slot, 0x82100D00 + 4 * slot);
    // Slot 5 needs a different address in each class, or the sum and the product could not be told
    // apart once bound.
    PlantU32(0x8200D6EC + 20, 0x82100D14);
    PlantU32(0x8200D708 + 20, 0x82100D18);
    BindRegisteredSlots();
    PlantU8(kValuesInfo, 1);
    RegisterDouble(framework::kGetClassInfoWithMessages1100,
                   []() { return vdk::GuestPtr<framework::SoundClassInfo>{kDescriptor}; });
    // The manager double needs just a method table: slot 0 is the compute call registered below.
    PlantU32(kManager, kManagerTable);
    PlantU32(kManagerTable, 0x82100C00);
    RegisterDouble(kGetSoundListenerManager, []() { return ListenerManagerPtr{kManager}; });
    // Stands in for the listener computation. It checks that the emitter passes its own placement
    // (+12) and curve (+96), then writes four different floats. With out at +108, 2.0 lands at
    // +112 and 0.75 at +116, the fields that messages 16 and 10 later carry.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x82100C00, [this](uint32_t, uint32_t out, uint32_t placement, uint32_t curve) {
          ++computed_;
          EXPECT_EQ(placement, kEmitter + 12);
          EXPECT_EQ(curve, kEmitter + 96);
          PlantFloat(out, 0.25f);
          PlantFloat(out + 4, 2.0f);
          PlantFloat(out + 8, 0.75f);
          PlantFloat(out + 12, 0.125f);
        });
    PlantU8(kTemplate + 24, 1);  // 3D
    // Three unequal curve values, so a swapped or skipped copy into the emitter's +96, +100 and
    // +104 shows up.
    PlantFloat(kTemplate + 60, 50.0f);
    PlantFloat(kTemplate + 64, 5.0f);
    PlantFloat(kTemplate + 68, 0.1f);
  }
  void TearDown() override {
    // A test that never calls Make has no emitter at kEmitter to destruct. The destructor runs
    // before the base teardown, while the doubles and planted memory it may use still exist.
    if (made_) kSoundEmitterDestruct(kEmitter);
    RoutesTest::TearDown();
  }

  void Make(bool positional = true) {
    // Set before construction because the constructor copies this byte to the emitter's +125. It
    // overrides what SetUp planted.
    PlantU8(kTemplate + 24, positional ? 1 : 0);
    EXPECT_EQ(kSoundEmitterConstruct(kEmitter, kTemplate), kEmitter);
    made_ = true;
  }
  // A route to a child taking values, taking part in 3D (answer to 30) and, when asked, wanting
  // the placement (answer to 31).
  uint32_t Route(uint32_t i, bool placement = false, uint32_t related = 0) {
    const uint32_t child = Child(i);
    // The class info and the answers must be in place before the attach, since attaching already
    // sends the child its parameters.
    PlantU32(child + 4, kValuesInfo);
    true_answers_.insert({child, 30});
    if (placement) true_answers_.insert({child, 31});
    ChildSetAttach(kRoutes, child, 0, 0, 1, related);
    return child;
  }
  // The value blocks (kind, float) of messages 10 and 16 a child got.
  std::vector<std::pair<uint32_t, float>> Values(uint32_t child, uint32_t message) {
    // Keeps arrival order, so comparing against a list also checks the order in which the kinds
    // were sent.
    std::vector<std::pair<uint32_t, float>> out;
    for (const auto& m : messages_)
      if (m.object == child && m.message == message)
        out.push_back({m.words[0], std::bit_cast<float>(m.words[1])});
    return out;
  }

  bool made_ = false;
  int computed_ = 0;
};

TEST_F(EmitterTest, ANewEmitterStartsAtRestWithItsTemplatesCurveAndDefaults) {
  Make();
  EXPECT_EQ(ReadU32(kEmitter), 0x8200B8C4u);
  EXPECT_EQ(ReadU32(kEmitter + 4), kDescriptor);
  EXPECT_EQ(ReadU32(kEmitter + 8), kTemplate);
  // Four vectors of three floats from +12: position, velocity, then the unit vectors +z (index 8,
  // at +44) and +y (index 10, at +52).
  const float placement[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(ReadFloat(kEmitter + 12 + 4 * i), placement[i]) << i;
  // Each parameter starts at the neutral value of its operation: 1 for the product here, 0 for the
  // sum at +160.
  EXPECT_EQ(ReadFloat(kEmitter + 84), 1.0f);  // parameter A
  EXPECT_EQ(ReadFloat(kEmitter + 88), 1.0f);
  EXPECT_EQ(ReadFloat(kEmitter + 160), 0.0f);  // parameter B
  EXPECT_EQ(ReadFloat(kEmitter + 164), 0.0f);
  EXPECT_EQ(ReadFloat(kEmitter + 96), 50.0f);
  EXPECT_EQ(ReadFloat(kEmitter + 100), 5.0f);
  EXPECT_EQ(ReadFloat(kEmitter + 104), 0.1f);
  EXPECT_EQ(ReadFloat(kEmitter + 108), 0.5f);
  EXPECT_EQ(ReadFloat(kEmitter + 112), 1.0f);
  EXPECT_EQ(ReadFloat(kEmitter + 116), 0.0f);
  EXPECT_EQ(ReadU32(kEmitter + 120), kFrontDefault);
  // Three state bytes: +124 marks a changed placement, +125 is the template's 3D byte, and +132
  // says the cached position parameters are valid. The cache starts invalid, so the values at +108
  // to +120 are defaults, not results.
  EXPECT_EQ(ReadU8(kEmitter + 124), 0);
  EXPECT_EQ(ReadU8(kEmitter + 125), 1);
  EXPECT_EQ(ReadU32(kEmitter + 128), kEmptyBuffer);
  EXPECT_EQ(ReadU8(kEmitter + 132), 0);
  EXPECT_EQ(ReadU32(kEmitter + 172), 0x8200D5F0u);
  EXPECT_EQ(ReadU32(kEmitter + 228), kEmitter);  // the routes' owner
  // This word holds an address inside the emitter itself, so a constructed emitter cannot be moved
  // by copying its bytes.
  EXPECT_EQ(ReadU32(kEmitter + 180), kEmitter + 184);
}

// A bank's unloading asks a default voice's player (an emitter) through slot 3 before its routes
// are paused and stopped: the call must be served, and change nothing.
TEST_F(EmitterTest, TheNamedQueryOfABanksUnloadingIsServedAndChangesNothing) {
  Make();
  Route(0);
  // The attach has sent parameters already; without this the final check for silence would fail.
  messages_.clear();
  std::vector<uint32_t> before;
  // Snapshots all 252 bytes of the emitter as 63 words; offset / 4 below is the index of the saved
  // word.
  for (uint32_t offset = 0; offset < 252; offset += 4)
    before.push_back(ReadU32(kEmitter + offset));
  constexpr vdk::guest::Method<3, void(uint32_t, uint32_t, uint32_t)> kNamedQuery;
  // Calls through the table pointer at the emitter's +0, so it is the planted slot 3 entry that
  // gets tested and not a function named directly.
  kNamedQuery(kEmitter, 0x826B5000, 0);
  for (uint32_t offset = 0; offset < 252; offset += 4)
    EXPECT_EQ(ReadU32(kEmitter + offset), before[offset / 4]) << offset;
  EXPECT_TRUE(messages_.empty());
}

TEST_F(EmitterTest, ATemplateWithoutThe3DByteMakesAnEmitterWithout) {
  Make(false);
  EXPECT_EQ(ReadU8(kEmitter + 125), 0);
}

TEST_F(EmitterTest, ItsOwnMessagesChangeItsStateAndReachNoRoute) {
  Make();
  const uint32_t child = Route(0);
  messages_.clear();
  static constexpr uint32_t kBlock = 0x826B5000;
  PlantFloat(kBlock, 3.0f);
  PlantFloat(kBlock + 4, -4.0f);
  PlantFloat(kBlock + 8, 5.5f);
  kSoundEmitterHandleMessage(kEmitter, 24, kBlock);
  EXPECT_EQ(ReadFloat(kEmitter + 12), 3.0f);
  EXPECT_EQ(ReadFloat(kEmitter + 20), 5.5f);
  EXPECT_EQ(ReadU8(kEmitter + 124), 1);
  // Cleared by hand so that the next check proves message 26 sets the byte itself, rather than
  // seeing what message 24 left.
  PlantU8(kEmitter + 124, 0);
  kSoundEmitterHandleMessage(kEmitter, 26, kBlock);
  EXPECT_EQ(ReadFloat(kEmitter + 24), 3.0f);
  EXPECT_EQ(ReadFloat(kEmitter + 32), 5.5f);
  EXPECT_EQ(ReadU8(kEmitter + 124), 1);
  // Marks the cache valid beforehand: a new curve from message 1100 must not invalidate it, unlike
  // what one might expect.
  PlantU8(kEmitter + 132, 1);
  kSoundEmitterHandleMessage(kEmitter, 1100, kBlock);
  EXPECT_EQ(ReadFloat(kEmitter + 96), 3.0f);
  EXPECT_EQ(ReadU8(kEmitter + 132), 1);  // the cached parameters stay valid
  PlantFloat(kBlock, 0.625f);
  kSoundEmitterHandleMessage(kEmitter, 6, kBlock);
  EXPECT_EQ(ReadFloat(kEmitter + 160), 0.625f);
  // Zeroes the block first, so the 0.625 read back can only have come from the emitter through
  // message 7.
  PlantFloat(kBlock, 0.0f);
  kSoundEmitterHandleMessage(kEmitter, 7, kBlock);
  EXPECT_EQ(ReadFloat(kBlock), 0.625f);
  for (uint32_t id : MessageIdsTo(child))
    EXPECT_TRUE(id == 10) << id;  // the sum's report
  messages_.clear();
  // Message 27 is not one the emitter handles itself, so it is passed on to the route unchanged in
  // id.
  kSoundEmitterHandleMessage(kEmitter, 27, kBlock);
  EXPECT_EQ(MessageIdsTo(child), (std::vector<uint32_t>{27}));
}

TEST_F(EmitterTest, ANewRouteGetsTheParametersWhenAttached) {
  Make();
  const uint32_t child = Route(0);
  // Kind 2 carries the emitter's own parameter (sum 0.0, product 1.0) and kind 1 the computed
  // value, 0.75 from +116 for message 10 and 2.0 from +112 for message 16. Both computed values
  // come from one computation, as the count below shows.
  EXPECT_EQ(Values(child, 10), (std::vector<std::pair<uint32_t, float>>{{2, 0.0f}, {1, 0.75f}}));
  EXPECT_EQ(Values(child, 16), (std::vector<std::pair<uint32_t, float>>{{2, 1.0f}, {1, 2.0f}}));
  EXPECT_EQ(computed_, 1);
}

TEST_F(EmitterTest, AFilterThatRefusesSixteenLetsTenThrough) {
  Make();
  const uint32_t filter = Child(30, Owner(0, kAssetRefClass));
  // Registered before the route is attached, because the filter is consulted during the attach.
  refused_.insert({filter, 16});
  const uint32_t child = Route(0, false, filter);
  // One block of message 10 arrives here, against two on a route without a filter.
  EXPECT_EQ(Values(child, 10).size(), 1u);
  EXPECT_TRUE(Values(child, 16).empty());
}

// A related object whose owner is not of the tested class leaves the filter byte clear: it is
// never asked, and its refusals do not count.
TEST_F(EmitterTest, ARelatedObjectWithoutTheFilterByteIsNotAsked) {
  Make();
  const uint32_t related = Child(31, Owner(1, 0x826A1200));
  // Both ids are refused, so if the object were asked at all, some of the four blocks counted
  // below would be missing.
  refused_.insert({related, 16});
  refused_.insert({related, 10});
  const uint32_t child = Route(0, false, related);
  EXPECT_EQ(ReadU8(ChildSetFindLink(kRoutes, child) + 13), 0);
  EXPECT_EQ(Values(child, 10).size(), 2u);
  EXPECT_EQ(Values(child, 16).size(), 2u);
  EXPECT_TRUE(MessageIdsTo(related).empty());
}

TEST_F(EmitterTest, TheUpdateSendsEachRouteItsComputedStateOnce) {
  Make();
  const uint32_t packed_filter = Child(30, Owner(0, kAssetRefClass));  // handles none of 6..22
  const uint32_t spread = Route(0);
  const uint32_t packed = Route(1, false, packed_filter);
  const uint32_t placed = Route(2, true);
  messages_.clear();
  // The attaches have already computed and cached the parameters. Counting from zero shows that
  // the update computes afresh, and once for all three routes together.
  computed_ = 0;
  kSoundEmitterUpdate(kEmitter);
  EXPECT_EQ(computed_, 1);
  // An unfiltered 3D route gets the position parameters by address (18 with +108, 20 with +120),
  // then the two computed values as blocks. The kind 2 blocks are not repeated, since neither
  // parameter has changed.
  EXPECT_EQ(MessageIdsTo(spread), (std::vector<uint32_t>{18, 20, 10, 16}));
  EXPECT_EQ(Values(spread, 10), (std::vector<std::pair<uint32_t, float>>{{1, 0.75f}}));
  EXPECT_EQ(Values(spread, 16), (std::vector<std::pair<uint32_t, float>>{{1, 2.0f}}));
  std::vector<uint32_t> packed_ids;
  for (const auto& m : messages_) {
    if (m.object == spread && m.message == 18) {
      EXPECT_EQ(m.argument, kEmitter + 108);
    }
    if (m.object == spread && m.message == 20) {
      EXPECT_EQ(m.argument, kEmitter + 120);
    }
    if (m.object == packed) {
      packed_ids.push_back(m.message);
      EXPECT_EQ(m.argument, kEmitter + 108);
    }
    if (m.object == placed) {
      EXPECT_EQ(m.argument, kEmitter + 12);
    }
  }
  // A route whose filter handles none of the single messages gets one packed message 22 instead,
  // pointing at +108.
  EXPECT_EQ(packed_ids, (std::vector<uint32_t>{22}));
  // A route that wants the placement gets the address of +12 and none of the computed parameters.
  EXPECT_EQ(MessageIdsTo(placed), (std::vector<uint32_t>{24}));
  EXPECT_EQ(ReadFloat(kEmitter + 108), 0.25f);
  EXPECT_EQ(ReadU8(kEmitter + 132), 1);
}

TEST_F(EmitterTest, TheUpdateClearsTheChangeBytesAndRecomputesOnce) {
  Make();
  Route(0);
  computed_ = 0;
  kSoundEmitterSetPosition(kEmitter, 1, 2, 3);
  // The change bytes of the product (+92) and the sum (+168) are planted directly; the position's
  // byte at +124 was set by the call above.
  PlantU8(kEmitter + 92, 1);
  PlantU8(kEmitter + 168, 1);
  kSoundEmitterUpdate(kEmitter);
  EXPECT_EQ(ReadU8(kEmitter + 124), 0);
  EXPECT_EQ(ReadU8(kEmitter + 92), 0);
  EXPECT_EQ(ReadU8(kEmitter + 168), 0);
  // Reading the result straight after an update uses the cache, so the count stays at 1.
  EXPECT_EQ(kSoundEmitterGet3DResult(kEmitter), kEmitter + 108);
  EXPECT_EQ(computed_, 1);
  // Nothing has changed since the last update, yet the parameters are computed again: the cache
  // lasts until the next update, not until the next change.
  kSoundEmitterUpdate(kEmitter);
  EXPECT_EQ(computed_, 2);
}

TEST_F(EmitterTest, AnEmitterWithoutThe3DByteSendsNo3DStateAndKeepsItsChangeBytes) {
  Make(false);
  // The child would take both 3D state and placement, so its silence is due to the emitter's own
  // 3D byte.
  const uint32_t child = Route(0, true);
  messages_.clear();
  kSoundEmitterSetPosition(kEmitter, 1, 2, 3);
  kSoundEmitterUpdate(kEmitter);
  EXPECT_TRUE(MessageIdsTo(child).empty());
  // The byte stays set because the step that would clear it is skipped along with the computation.
  EXPECT_EQ(ReadU8(kEmitter + 124), 1);
  EXPECT_EQ(computed_, 0);
}

TEST_F(EmitterTest, BroadcastsReachEveryRouteWithTheirBlocks) {
  Make();
  const uint32_t a = Route(0), b = Route(1);
  messages_.clear();
  kSoundEmitterBroadcast1001(kEmitter, 7, 9);
  PlantString(0x826B6000, "cue");
  kSoundEmitterBroadcastText5(kEmitter, 0x826B6000, 11);
  for (uint32_t child : {a, b})
    EXPECT_EQ(MessageIdsTo(child), (std::vector<uint32_t>{1001, 5}));
  // Each broadcast reaches both children before the next begins, so entries 0 and 1 are message
  // 1001 and entry 2 is the first message 5.
  EXPECT_EQ(messages_[0].words[0], 7u);
  EXPECT_EQ(messages_[0].words[1], 9u);
  EXPECT_EQ(messages_[2].message, 5u);
  EXPECT_NE(messages_[2].words[0], 0u);  // the temporary string's address
  EXPECT_EQ(messages_[2].words[1], 11u);
}

TEST_F(EmitterTest, DeleteWithFlagsZeroKeepsTheMemory) {
  // Uses an allocated block instead of kEmitter so that freeing can be counted. made_ stays false,
  // which keeps TearDown away from it.
  const uint32_t block = framework::kSoundAlloc(252);
  const int before = live_blocks_;
  kSoundEmitterConstruct(block, kTemplate);
  EXPECT_EQ(kSoundEmitterDelete(block, 0), block);
  EXPECT_EQ(live_blocks_, before);
  // With flags 0 the emitter was destructed but its block kept, so the same block can be
  // constructed again; flags 1 then frees exactly that one block.
  kSoundEmitterConstruct(block, kTemplate);
  kSoundEmitterDelete(block, 1);
  EXPECT_EQ(live_blocks_, before - 1);
}

}  // namespace
}  // namespace tavo::sound::test
