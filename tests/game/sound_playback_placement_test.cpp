// The placement record's stores and the placement object (the listener): defaults, listeners told
// once each in ascending address order, front before top, and deletion with and without freeing.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_routes_fixture.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/sound_placement_api.h"

namespace tavo::sound::test {
namespace {

using namespace tavo::sound::playback;

// The record is twelve floats: position, velocity, front and top, three each. In the placement
// object it lies at +4 to +51, followed by the listener set with its head node at +52 and its
// count at +60.
class PlacementTest : public RoutesTest {
 protected:
  static constexpr uint32_t kRecord = 0x826A7000;
  static constexpr uint32_t kListenerTable = 0x826A7100;
  static constexpr uint32_t kListeners = 0x826A7200;  // listener objects, 0x10 apart

  void SetUp() override {
    RoutesTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    // Slot 0 is called for a new position, slot 1 for a velocity and slot 2 for an orientation.
    // One double per slot notes its number with the listener, and also checks that the second
    // argument is the placement under test.
    for (uint32_t slot = 0; slot < 3; ++slot) {
      PlantU32(kListenerTable + 4 * slot, 0x82100B00 + 8 * slot);
      RegisterDouble<void(uint32_t, uint32_t)>(0x82100B00 + 8 * slot,
                                               [this, slot](uint32_t listener, uint32_t placement) {
                                                 calls_.push_back({slot, listener});
                                                 EXPECT_EQ(placement, placement_);
                                               });
    }
  }

  // Planting the table again changes nothing, so a case can call this twice with the same index
  // just to get the address.
  uint32_t Listener(uint32_t i) {
    PlantU32(kListeners + 0x10 * i, kListenerTable);
    return kListeners + 0x10 * i;
  }
  // A 68-byte placement object built in sound memory.
  uint32_t MakePlacement() {
    // Kept in the member because the listener doubles compare against it. A case that built two
    // placements would have its calls checked against the second.
    placement_ = framework::kSoundAlloc(68);
    EXPECT_EQ(kListenerConstruct(placement_), placement_);
    return placement_;
  }
  std::vector<float> Floats(uint32_t address, uint32_t count) {
    std::vector<float> out;
    for (uint32_t i = 0; i < count; ++i)
      out.push_back(ReadFloat(address + 4 * i));
    return out;
  }

  uint32_t placement_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> calls_;  // (slot, listener)
};

TEST_F(PlacementTest, TheRecordsStoresWriteTheirOwnWords) {
  // Fills all twelve words with a value the defaults don't contain, so a word that
  // kSoundPlacementInit left out would show as 9.
  for (uint32_t i = 0; i < 12; ++i)
    PlantFloat(kRecord + 4 * i, 9.0f);
  kSoundPlacementInit(kRecord);
  EXPECT_EQ(Floats(kRecord, 12), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}));
  kSoundPlacementSetPosition(kRecord, 1.5f, -2.0f, 3.0f);
  kSoundPlacementSetVelocity(kRecord, 4.0f, 5.0f, -6.5f);
  EXPECT_EQ(Floats(kRecord, 6), (std::vector<float>{1.5f, -2.0f, 3.0f, 4.0f, 5.0f, -6.5f}));
  for (uint32_t i = 6; i < 12; ++i)
    PlantFloat(kRecord + 4 * i, 7.0f);
  // Takes the address of the six orientation floats, not of the record, hence + 24. The result is
  // front (0, 0, 1) and top (0, 1, 0), the same as after kSoundPlacementInit.
  kSoundPlacementResetOrientation(kRecord + 24);
  EXPECT_EQ(Floats(kRecord + 24, 6), (std::vector<float>{0, 0, 1, 0, 1, 0}));
}

TEST_F(PlacementTest, ANewPlacementIsAtRestAtTheOriginFacingForward) {
  const auto placement = MakePlacement();
  EXPECT_EQ(Floats(placement + 4, 12), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(ReadU32(placement + 60), 0u);  // no listener
  kSoundListenerDelete(placement, 1);
}

TEST_F(PlacementTest, EachListenerIsToldOnceInAscendingAddressOrder) {
  const auto placement = MakePlacement();
  // The indices are mixed on purpose: b is at 0x826A7200, c at 0x826A7210 and a at 0x826A7220.
  // Added as a, b, c, they must be called as b, c, a.
  const uint32_t a = Listener(2), b = Listener(0), c = Listener(1);
  SoundPlacementAddListener(placement, a);
  SoundPlacementAddListener(placement, b);
  SoundPlacementAddListener(placement, c);
  SoundPlacementAddListener(placement, a);              // once only
  SoundPlacementRemoveListener(placement, 0x826A7F00);  // not registered
  kSoundListenerSetPosition(placement, 1, 2, 3);
  EXPECT_EQ(calls_, (std::vector<std::pair<uint32_t, uint32_t>>{{0, b}, {0, c}, {0, a}}));
  EXPECT_EQ(Floats(placement + 4, 3), (std::vector<float>{1, 2, 3}));
  calls_.clear();
  // Takes out the middle listener, so the next pass has to go from b straight to a.
  SoundPlacementRemoveListener(placement, c);
  kSoundListenerSetVelocity(placement, 4, 5, 6);
  EXPECT_EQ(calls_, (std::vector<std::pair<uint32_t, uint32_t>>{{1, b}, {1, a}}));
  EXPECT_EQ(Floats(placement + 16, 3), (std::vector<float>{4, 5, 6}));
  kSoundListenerDelete(placement, 1);
}

TEST_F(PlacementTest, SettingTheOrientationStoresFrontBeforeTop) {
  const auto placement = MakePlacement();
  SoundPlacementAddListener(placement, Listener(0));
  // The first three arguments go to +28 as the front and the last three to +40 as the top. The
  // listener is told once for all six.
  kSoundListenerSetOrientation(placement, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(Floats(placement + 28, 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(calls_, (std::vector<std::pair<uint32_t, uint32_t>>{{2, Listener(0)}}));
  kSoundListenerDelete(placement, 1);
}

TEST_F(PlacementTest, DeletingWithFlagsZeroFreesTheListenerNodesButNotThePlacement) {
  const int before = live_blocks_;
  const auto placement = MakePlacement();
  SoundPlacementAddListener(placement, Listener(0));
  SoundPlacementAddListener(placement, Listener(1));
  // The placement's address comes back and its block stays readable, so the cleared head pointer
  // and count can be checked. Of all the blocks taken since the start only this one remains, and
  // the case frees it by hand.
  EXPECT_EQ(kSoundListenerDelete(placement, 0), placement);
  EXPECT_EQ(live_blocks_, before + 1);  // the placement's own block
  EXPECT_EQ(ReadU32(placement + 52), 0u);
  EXPECT_EQ(ReadU32(placement + 60), 0u);
  framework::kSoundFree(placement);
}

}  // namespace
}  // namespace tavo::sound::test
