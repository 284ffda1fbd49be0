// The behaviour registry: update once per engine frame, draw in every pass with the render alpha
// restored, the reap of finished behaviours (blocked by the scene driver, a pause or a hold), the
// destruction of all, handles that do not resolve, and handles resolved again after every call
// that may move the heap.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects_behaviours_base_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

using Log = std::vector<std::string>;

// Drives the registry's four passes (reap, update, draw, destroy all) over a table of 2048 handle
// slots and compares the calls they make with an expected log. The fixture's behaviours write a
// line when they are updated, drawn, released or freed, so the order of calls is checked as well
// as the final state. Update is limited by a frame stamp and reap by a blocked word that draw
// sets, plus the paused and held answers. Slots hold handles, not addresses, and a handle must be
// resolved again after any call that can move the heap. Tests that put words straight into the
// table must keep the count in step themselves.
class EffectsBehavioursBaseRegistryTest : public EffectsBehavioursBaseFixture {};

// The behaviours are added out of order, at slots 7, 2 and the last one, 2047. The log follows the
// slot numbers and not the order of adding.
TEST_F(EffectsBehavioursBaseRegistryTest, UpdatesOncePerEngineFrameInSlotOrder) {
  AddBehaviour(7, "b");
  AddBehaviour(2, "a");
  AddBehaviour(2047, "c");
  // The update compares this counter with the stamp it stored last time. The first call stores 41,
  // so the second finds them equal and does nothing.
  PlantU32(kFrameCounter, 41);
  bh::kUpdateEffectBehaviours();
  bh::kUpdateEffectBehaviours();  // the same engine frame: nothing
  EXPECT_EQ(log_, (Log{"update a", "update b", "update c"}));
  EXPECT_EQ(ReadU32(kFrameStamp), 41u);
  log_.clear();
  PlantU32(kFrameCounter, 42);
  bh::kUpdateEffectBehaviours();
  EXPECT_EQ(log_, (Log{"update a", "update b", "update c"}));
}

TEST_F(EffectsBehavioursBaseRegistryTest, TwoPassesInOneFrameUpdateOnceAndDrawTwice) {
  AddBehaviour(0, "a");
  PlantU32(kFrameCounter, 5);
  // Both views run within engine frame 5. Only the update looks at the stamp, so the second view
  // logs a draw and no update.
  for (uint32_t view : {100u, 200u}) {
    bh::kUpdateEffectBehaviours();
    bh::kDrawEffectBehaviours(view);
  }
  EXPECT_EQ(log_, (Log{"update a", "get alpha", "draw a 100", "set alpha 50", "flush",
                       "get alpha", "draw a 200", "set alpha 50", "flush"}));
}

TEST_F(EffectsBehavioursBaseRegistryTest, DrawRestoresTheAlphaAfterEveryBehaviour) {
  AddBehaviour(0, "a");
  AddBehaviour(1, "b");
  bh::kDrawEffectBehaviours(9);
  // The alpha is read once per pass, put back after each behaviour so that one cannot tint the
  // next, and the flush comes once at the end.
  EXPECT_EQ(log_, (Log{"get alpha", "draw a 9", "set alpha 50", "draw b 9", "set alpha 50",
                       "flush"}));
}

TEST_F(EffectsBehavioursBaseRegistryTest, TheSceneDriverBlocksTheReapUntilAPassWithoutIt) {
  const uint32_t h = AddBehaviour(3, "a");
  Finish(h);
  // The reap does not look at this word itself. A draw pass copies its state into the blocked
  // word, so after the driver stops, one more draw is needed before the reap works again.
  PlantU32(kSceneDriver, 1);
  bh::kDrawEffectBehaviours(1);
  EXPECT_EQ(ReadU32(kReapBlocked), 1u);
  bh::kReapFinishedEffectBehaviours();
  // Slot 3 lies at byte 12, four bytes per slot.
  EXPECT_EQ(ReadU32(kTable + 12), h);  // still there
  PlantU32(kSceneDriver, 0);
  bh::kDrawEffectBehaviours(1);
  EXPECT_EQ(ReadU32(kReapBlocked), 0u);
  log_.clear();
  bh::kReapFinishedEffectBehaviours();
  // The object's Release runs before its block is freed, since the Release still needs the memory.
  // Slot and count are cleared along with it.
  EXPECT_EQ(log_, (Log{"release a", "free " + std::to_string(h)}));
  EXPECT_EQ(ReadU32(kTable + 12), 0u);
  EXPECT_EQ(ReadU32(kCount), 0u);
}

TEST_F(EffectsBehavioursBaseRegistryTest, APauseOrAHoldKeepsFinishedBehaviours) {
  struct Case {
    uint8_t paused;
    uint8_t held;
    uint32_t blocked;
  };
  // Each case sets just one of the three blockers. The held value of 2 shows that any nonzero
  // answer counts, not only 1.
  for (const Case c : {Case{1, 0, 0}, Case{0, 2, 0}, Case{0, 0, 1}}) {
    const uint32_t h = AddBehaviour(0, "a");
    Finish(h);
    paused_ = c.paused;
    held_ = c.held;
    PlantU32(kReapBlocked, c.blocked);
    log_.clear();
    bh::kReapFinishedEffectBehaviours();
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(ReadU32(kTable), h);
    // Nothing was reaped, so the slot and count are emptied by hand for the next case.
    PlantU32(kTable, 0);
    PlantU32(kCount, 0);
  }
}

TEST_F(EffectsBehavioursBaseRegistryTest, TheReapAsksNothingWhileBlockedThenPausedBeforeHeld) {
  // These doubles take over the two questions for this test, so that asking them leaves a line in
  // the log.
  RegisterDouble<uint8_t()>(0x82102528, [this] {
    log_.push_back("paused?");
    return paused_;
  });
  RegisterDouble<uint8_t()>(0x820FFBE0, [this] {
    log_.push_back("held?");
    return held_;
  });
  struct Case {
    uint32_t blocked;
    uint8_t paused;
    uint8_t held;
    Log asked;
  };
  // The checks stop at the first that blocks: the blocked word asks nothing, a pause ends it after
  // one question, and the hold is asked last.
  const Case cases[] = {{1, 1, 1, {}},
                        {0, 1, 1, {"paused?"}},
                        {0, 0, 1, {"paused?", "held?"}},
                        {0, 0, 0, {"paused?", "held?", "release a"}}};
  for (const Case& c : cases) {
    const uint32_t a = AddBehaviour(0, "a");
    Finish(a);
    PlantU32(kReapBlocked, c.blocked);
    paused_ = c.paused;
    held_ = c.held;
    log_.clear();
    bh::kReapFinishedEffectBehaviours();
    Log expected = c.asked;
    // The free line contains the handle, which is known only after the behaviour is added, so it
    // cannot stand in the table of cases.
    if (c.blocked == 0 && c.paused == 0 && c.held == 0) {
      expected.push_back("free " + std::to_string(a));
    }
    EXPECT_EQ(log_, expected) << c.blocked << int{c.paused} << int{c.held};
    PlantU32(kTable, 0);
    PlantU32(kCount, 0);
  }
}

TEST_F(EffectsBehavioursBaseRegistryTest, TheReapReleasesOnlyFinishedBehavioursAndLowersTheCount) {
  const uint32_t a = AddBehaviour(0, "a");
  AddBehaviour(1, "b");
  const uint32_t c = AddBehaviour(2, "c");
  Finish(a);
  Finish(c);
  // Slots 0 and 2 are emptied and the live one stays in slot 1. The table is not compacted, and
  // the count falls from 3 to 1.
  bh::kReapFinishedEffectBehaviours();
  EXPECT_EQ(log_, (Log{"release a", "free " + std::to_string(a), "release c",
                       "free " + std::to_string(c)}));
  EXPECT_EQ(ReadU32(kTable), 0u);
  EXPECT_NE(ReadU32(kTable + 4), 0u);
  EXPECT_EQ(ReadU32(kTable + 8), 0u);
  EXPECT_EQ(ReadU32(kCount), 1u);
}

TEST_F(EffectsBehavioursBaseRegistryTest, TheCountIsLoweredWithoutAFloor) {
  const uint32_t a = AddBehaviour(0, "a");
  Finish(a);
  // A count that does not match the table: one release takes 0 down to 0xFFFFFFFF, as the
  // subtraction wraps in 32 bits.
  PlantU32(kCount, 0);
  bh::kReapFinishedEffectBehaviours();
  EXPECT_EQ(ReadU32(kCount), 0xFFFFFFFFu);
}

TEST_F(EffectsBehavioursBaseRegistryTest, HandlesThatDoNotResolveAreNeverCalledThrough) {
  AddBehaviour(0, "a");
  PlantU32(kTable + 4, 999);  // no such object
  // Counts the planted handle as well. Destroying a lowers it to 1 and not to 0, because a slot
  // that does not resolve gives nothing to release.
  PlantU32(kCount, 2);
  PlantU32(kFrameCounter, 1);
  bh::kUpdateEffectBehaviours();
  bh::kDrawEffectBehaviours(3);
  // This reap adds no line, since a is not finished. Its release and free in the log come from the
  // destroy call after it.
  bh::kReapFinishedEffectBehaviours();
  bh::kDestroyAllEffectBehaviours();
  EXPECT_EQ(log_, (Log{"update a", "get alpha", "draw a 3", "set alpha 50", "flush", "release a",
                       "free 1"}));
  // The slot of the handle that does not resolve is left as it is.
  EXPECT_EQ(ReadU32(kTable + 4), 999u);
  EXPECT_EQ(ReadU32(kTable), 0u);
  EXPECT_EQ(ReadU32(kCount), 1u);
}

// The finished flag and the pause both matter to the reap and neither matters here. Behaviour a is
// alive and the game is paused, yet both objects go.
TEST_F(EffectsBehavioursBaseRegistryTest, DestroyAllReleasesEveryBehaviourFinishedOrNot) {
  AddBehaviour(5, "a");
  const uint32_t b = AddBehaviour(9, "b");
  Finish(b);
  paused_ = 1;  // destroy does not ask
  bh::kDestroyAllEffectBehaviours();
  EXPECT_EQ(log_, (Log{"release a", "free 1", "release b", "free 2"}));
  // Reads the whole table and not just slots 5 and 9, so a stray write into another slot would
  // show too.
  for (uint32_t slot = 0; slot < 2048; ++slot) ASSERT_EQ(ReadU32(kTable + 4 * slot), 0u);
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(LiveObjects(), 0u);
}

TEST_F(EffectsBehavioursBaseRegistryTest, EverySlotIsResolvedAgainAfterAReleaseMovesTheHeap) {
  const effects::classes::ScopedEffectHeapMoving moving;
  const uint32_t a = AddBehaviour(0, "a");
  const uint32_t b = AddBehaviour(1, "b");
  const uint32_t c = AddBehaviour(2, "c");
  // a holds a sub-object that its Release frees; every free moves every object.
  const uint32_t sub = Alloc(0x20);
  // The address is resolved after the allocation above, which has already moved a. An address
  // taken before it would be out of date.
  PlantU32(AddressOf(a) + kSubHandle, sub);
  Finish(a);
  Finish(c);
  const uint32_t c_before = AddressOf(c);
  bh::kReapFinishedEffectBehaviours();
  EXPECT_NE(AddressOf(b), 0u);
  EXPECT_NE(c_before, 0u);
  // Releasing a causes two frees, the sub-object's and then its own, so c has moved before its
  // slot is reached. The release of c shows that the pass used its new address.
  EXPECT_EQ(log_, (Log{"release a", "free " + std::to_string(sub), "free " + std::to_string(a),
                       "release c", "free " + std::to_string(c)}));
  EXPECT_EQ(ReadU32(kTable + 4), b);
  EXPECT_EQ(ReadU32(kCount), 1u);
}

TEST_F(EffectsBehavioursBaseRegistryTest, ABehaviourFinishedInDrawIsReleasedBeforeTheNextUpdate) {
  const uint32_t a = AddBehaviour(0, "a");
  AddBehaviour(1, "b");
  // Makes the fixture's behaviour set its own finished flag while it is being drawn.
  PlantU32(AddressOf(a) + kFinishInDraw, 1);
  PlantU32(kFrameCounter, 1);
  // One pass: reap, update, draw (a finishes in its draw).
  bh::kReapFinishedEffectBehaviours();
  bh::kUpdateEffectBehaviours();
  bh::kDrawEffectBehaviours(0);
  log_.clear();
  // The next pass, a new engine frame: a is released before the update, which only b gets.
  PlantU32(kFrameCounter, 2);
  // The order of reap before update matters: with the two swapped, a would get one more update
  // after it had finished.
  bh::kReapFinishedEffectBehaviours();
  bh::kUpdateEffectBehaviours();
  EXPECT_EQ(log_, (Log{"release a", "free " + std::to_string(a), "update b"}));
}

TEST_F(EffectsBehavioursBaseRegistryTest, ObjectsWhoseTableNamesNoCodeAreNeverCalledThrough) {
  // The slots point at the table itself, which is readable memory but holds no function.
  constexpr uint32_t kDataTable = 0x82B8AF40;   // five slots naming data
  constexpr uint32_t kEmptyTable = 0x82B8AF60;  // five zero slots
  for (uint32_t slot = 0; slot < 5; ++slot) {
    PlantU32(kDataTable + 4 * slot, kDataTable);
    PlantU32(kEmptyTable + 4 * slot, 0);
  }
  struct Case {
    const char* name;
    uint32_t table;
  };
  // The third table leaves room for only two of the five slots before the address space ends, so
  // reading the rest would wrap.
  const Case cases[] = {{"no table", 0},
                        {"a table outside guest memory", 0x00001000},
                        {"a table at the end of the address space", 0xFFFFFFF8},
                        {"empty slots", kEmptyTable},
                        {"slots naming data", kDataTable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the handles at 1 for each case, which is why the log below can name a as handle 1.
    effects::classes::kResetEffectHeap();
    for (uint32_t slot = 0; slot < 8; ++slot) PlantU32(kTable + 4 * slot, 0);
    PlantU32(kCount, 0);
    AddBehaviour(0, "a");
    const uint32_t x = AddBehaviour(1, "x");
    // Overwrites the method table in the object after it was added, so the handle still resolves
    // and only the table is bad.
    PlantU32(AddressOf(x), c.table);
    Finish(x);
    const uint32_t y = AddBehaviour(2, "y");  // alive: kept by the reap
    PlantU32(AddressOf(y), c.table);
    PlantU32(kTable + 12, 0xFFFFFFFF);  // a forged handle
    const uint32_t freed = Alloc(16);
    effects::classes::kFreeEffectObject(freed);
    PlantU32(kTable + 16, freed);       // a handle freed since
    // One more than the stored stamp, so the update is not skipped in the later rounds of the
    // loop.
    PlantU32(kFrameCounter, ReadU32(kFrameStamp) + 1);
    log_.clear();
    bh::kUpdateEffectBehaviours();
    bh::kDrawEffectBehaviours(7);
    bh::kReapFinishedEffectBehaviours();
    // Only a is called. The finished x is freed without a release line, because its table offers
    // nothing to call, and y stays since it is not finished.
    EXPECT_EQ(log_, (Log{"update a", "get alpha", "draw a 7", "set alpha 50", "flush",
                         "free " + std::to_string(x)}));
    EXPECT_EQ(ReadU32(kTable + 4), 0u);
    EXPECT_EQ(ReadU32(kTable + 8), y);
    // Three were added and one was reaped. The two handles planted directly in slots 3 and 4 were
    // not counted.
    EXPECT_EQ(ReadU32(kCount), 2u);
    log_.clear();
    bh::kDestroyAllEffectBehaviours();
    // The live y is freed without a Release, as x was, and the two handles that do not resolve add
    // nothing.
    EXPECT_EQ(log_, (Log{"release a", "free 1", "free " + std::to_string(y)}));
    EXPECT_EQ(ReadU32(kTable + 8), 0u);
    EXPECT_EQ(ReadU32(kTable + 12), 0xFFFFFFFFu);  // resolve nothing: left as they are
    EXPECT_EQ(ReadU32(kTable + 16), freed);
    EXPECT_EQ(ReadU32(kCount), 0u);
    EXPECT_EQ(LiveObjects(), 0u);
    EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
  }
}

TEST_F(EffectsBehavioursBaseRegistryTest, AHandleFromBeforeAHeapResetNamesWhatHoldsItNow) {
  // After the reset handles restart at 1: an old table word resolves to the new object of that
  // handle, or to nothing while no object has it.
  const uint32_t old = AddBehaviour(0, "old");
  EXPECT_EQ(old, 1u);
  // Resets the heap but not the registry: slot 0 still holds handle 1, which names nothing until
  // the next allocation.
  effects::classes::kResetEffectHeap();
  PlantU32(kFrameCounter, 3);
  bh::kUpdateEffectBehaviours();
  bh::kDestroyAllEffectBehaviours();
  EXPECT_EQ(log_, Log{});
  EXPECT_EQ(ReadU32(kTable), 1u);
  const uint32_t plain = Alloc(kObjectSize);  // handle 1 again: zero-filled, no method table
  EXPECT_EQ(plain, 1u);
  PlantU32(kFrameCounter, 4);
  bh::kUpdateEffectBehaviours();
  bh::kDrawEffectBehaviours(2);
  bh::kDestroyAllEffectBehaviours();
  // The new object has no method table, so it is neither updated nor drawn and no alpha is put
  // back. Destroy all still frees it.
  EXPECT_EQ(log_, (Log{"get alpha", "flush", "free 1"}));
  EXPECT_EQ(ReadU32(kTable), 0u);
}

TEST_F(EffectsBehavioursBaseRegistryTest, TheRegistryHoldsUnderTheMovingHeap) {
  // Every allocation and free moves every object: the passes resolve every slot when they visit
  // it, so no call reaches a stale address (a stale one reads poison and logs "stale").
  const effects::classes::ScopedEffectHeapMoving moving;
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < 12; ++i) {
    // Spreads twelve behaviours over the table, at slots 0, 170 and so on up to 1870, so the
    // passes cross long empty runs between moves.
    handles.push_back(AddBehaviour(i * 170, "b" + std::to_string(i)));
    const uint32_t sub = Alloc(0x30 + 0x10 * i);
    PlantU32(AddressOf(handles.back()) + kSubHandle, sub);
    // Finishes b0, b3, b6 and b9. The reap takes these four and destroy all takes the other eight.
    if (i % 3 == 0) Finish(handles.back());
  }
  PlantU32(kFrameCounter, 9);
  bh::kUpdateEffectBehaviours();
  bh::kDrawEffectBehaviours(1);
  bh::kReapFinishedEffectBehaviours();
  bh::kDestroyAllEffectBehaviours();
  for (const std::string& line : log_) EXPECT_EQ(line.find("stale"), std::string::npos) << line;
  // One behaviour from each group, b3 from the reap and b4 from destroy all, each released exactly
  // once.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "release b3"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "release b4"), 1);
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(LiveObjects(), 0u);
  EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
}

TEST_F(EffectsBehavioursBaseRegistryTest, TheReapHasItsSecondName) {
  // Both names must be the same guest address, so a call through either reaches one routine.
  static_assert(bh::kRemoveFinishedEffectBehaviours.kAddress == 0x82197048);
  static_assert(bh::kReapFinishedEffectBehaviours.kAddress == 0x82197048);
  const uint32_t a = AddBehaviour(0, "a");
  Finish(a);
  bh::kRemoveFinishedEffectBehaviours();
  EXPECT_EQ(ReadU32(kTable), 0u);
}

}  // namespace
}  // namespace tavo::test
