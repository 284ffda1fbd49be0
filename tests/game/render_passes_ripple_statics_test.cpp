// The surface lists' start-up and exit: the static initialisers 0x82807130 (surface list
// 0x82B385D8) and 0x82807168 (draw queue 0x82B385D4) empty their list and add its exit routine
// (0x82809A38, 0x82809A48) to the exit-time list; at exit the draw queue's routine frees its nodes
// only and the surface list's deletes the surfaces, so a queued surface is deleted once.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "render_passes_ripple_fixture.h"

namespace tavo::test {
namespace {

constexpr uint32_t kStartSurfaces = 0x82807130, kStartQueue = 0x82807168;
constexpr uint32_t kExitSurfaces = 0x82809A38, kExitQueue = 0x82809A48;
constexpr uint32_t kQueueForPart = 0x821EEC90;

class RippleStaticsTest : public RippleFixture {};

TEST_F(RippleStaticsTest, InitialisersEmptyTheirListAndAddTheirExitRoutine) {
  PlantU32(kSurfaces, 0x12345678);
  PlantU32(kQueue, 0x9ABCDEF0);
  const uint32_t before = vdk::crt::ExitListSize();
  CallVoid(kStartSurfaces);
  EXPECT_EQ(ReadU32(kSurfaces), 0u);
  EXPECT_EQ(ReadU32(kQueue), 0x9ABCDEF0u);
  EXPECT_EQ(vdk::crt::ExitListSize(), before + 1);
  CallVoid(kStartQueue);
  EXPECT_EQ(ReadU32(kQueue), 0u);
  EXPECT_EQ(vdk::crt::ExitListSize(), before + 2);
  // The list is process-wide: it is run here only when this test's routines are all it holds.
  if (before == 0) {
    vdk::crt::RunExitList();
    EXPECT_EQ(vdk::crt::ExitListSize(), 0u);
    EXPECT_EQ(ReadU32(kSurfaces), 0u);
    EXPECT_EQ(ReadU32(kQueue), 0u);
  }
}

TEST_F(RippleStaticsTest, TheQueuesExitRoutineFreesOnlyItsNodes) {
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6);
  const uint32_t s = Create(m);
  ASSERT_NE(s, 0u);
  vdk::guest::Call<void(uint32_t)>(kQueueForPart, m.part);
  ASSERT_NE(ReadU32(kQueue), 0u);
  const size_t blocks = blocks_.size();
  CallVoid(kExitQueue);
  EXPECT_EQ(ReadU32(kQueue), 0u);
  EXPECT_EQ(blocks_.size(), blocks - 1) << "the queue's one node";
  ASSERT_NE(ReadU32(kSurfaces), 0u);
  EXPECT_EQ(ReadU32(ReadU32(kSurfaces)), s) << "the surface list keeps its surface";
}

TEST_F(RippleStaticsTest, AtExitAQueuedSurfaceIsDeletedOnceThroughTheSurfaceList) {
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6);
  ASSERT_NE(Create(m), 0u);
  vdk::guest::Call<void(uint32_t)>(kQueueForPart, m.part);
  // The exit-time list's order: the draw queue was added last, so its routine runs first.
  CallVoid(kExitQueue);
  CallVoid(kExitSurfaces);
  EXPECT_EQ(ReadU32(kQueue), 0u);
  EXPECT_EQ(ReadU32(kSurfaces), 0u);
  EXPECT_TRUE(blocks_.empty()) << blocks_.size() << " engine blocks left";
  // Run again on the emptied lists: nothing more is freed.
  CallVoid(kExitQueue);
  CallVoid(kExitSurfaces);
  EXPECT_TRUE(blocks_.empty());
}

}  // namespace
}  // namespace tavo::test
