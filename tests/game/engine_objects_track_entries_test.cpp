// Track entries: starting (restart of an existing entry, a new entry appended, the position
// clamped), stopping, flag bits, marking, the end test and the release of entry lists. Core:
// +0x14 animation set (+0x1C first item, +0x24 item count), +0xC4 key-value list, +0x188 entry
// list (first, last, +0x190 count). Item: +0 next, +4 data (+0x50 u16 length, +0x52 rate byte).
// Entry (40 bytes): +0 next, +4 previous, +8 list, +0xC item, +0x14 start frame, +0x18 bits,
// +0x1C word, +0x20 position, +0x25 byte A, +0x26 byte B. Engine clock words 0x82C0628C and
// 0x82C06290; the global entry list at 0x82C06808.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_component_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

using Node = vdk::GuestPtr<scene::SceneNode>;

// The first six addresses are routines that SetUp replaces with logging doubles; the other five
// are memory words the tests plant to steer a call.
inline constexpr uint32_t kPushHandle = 0x82103F50;
inline constexpr uint32_t kPopPhase = 0x82103440;
inline constexpr uint32_t kStarted = 0x8213ECB8;
inline constexpr uint32_t kStopped = 0x8213EDF0;
inline constexpr uint32_t kReleaseAnimation = 0x821198B0;
inline constexpr uint32_t kFreeKeyValues = 0x82130DA8;
inline constexpr uint32_t kClock = 0x82C0628C;
inline constexpr uint32_t kClock70 = 0x82C06290;
inline constexpr uint32_t kTimeScale = 0x82837320;
inline constexpr uint32_t kFactor = 0x82005DA0;
inline constexpr uint32_t kGlobalList = 0x82C06808;

class TrackEntryTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    // These doubles write to the same log as the fixture's notes of freed memory, so one
    // comparison of the log checks which calls were made and in what order.
    RegisterDouble<void(uint32_t)>(kPushHandle, [this](uint32_t h) { Note("push " + Hex(h)); });
    RegisterDouble<void()>(kPopPhase, [this] { Note("pop"); });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kStarted, [this](uint32_t n, uint32_t e) { Note("started " + Hex(n) + " " + Hex(e)); });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kStopped, [this](uint32_t n, uint32_t e) { Note("stopped " + Hex(n) + " " + Hex(e)); });
    RegisterDouble<void(uint32_t, uint32_t)>(kReleaseAnimation, [this](uint32_t n, uint32_t o) {
      Note("release " + Hex(n) + " " + Hex(o));
    });
    RegisterDouble<void(uint32_t)>(kFreeKeyValues,
                                   [this](uint32_t cell) { Note("free list " + Hex(cell)); });
    object_ = NewObject();
    core_ = Allocate(0x1B4);
    PlantU32(object_, core_);
    const uint32_t set = Allocate(0x50);
    PlantU32(core_ + 0x14, set);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < 3; ++i) {
      items_[i] = Allocate(8);
      const uint32_t data = Allocate(0x54);
      PlantU32(items_[i] + 4, data);
      PlantU16(data + 0x50, static_cast<uint16_t>(3 + i));  // lengths 3, 4, 5
      PlantU8(data + 0x52, 2);
      // The first item hangs on the set's +0x1C and a later one on word 0 of the item before it,
      // which gives tracks 0, 1 and 2 the lengths 3, 4 and 5.
      PlantU32(previous == 0 ? set + 0x1C : previous, items_[i]);
      previous = items_[i];
    }
    // The count bounds the track index: 0 to 2 name a track here, while 3 and 7 serve below as
    // indexes past the end.
    PlantU32(set + 0x24, 3);
    node_ = NewObjectNode(object_);
  }
  Node node() const { return Node(node_); }
  uint32_t First() { return ReadU32(core_ + 0x188); }

  uint32_t object_ = 0, core_ = 0, node_ = 0;
  uint32_t items_[3] = {};
};

TEST_F(TrackEntryTest, StartAppendsAnEntryAndRestartsReuseIt) {
  PlantU32(kClock, 100);
  // The arguments after the track index land in byte A, the word at +0x1C, byte B and the
  // position. 2.5 lies inside track 1's length of 4, so it is stored unchanged.
  kStartTrack(node(), 1, 0xA1, 0x55, 0xB1, 2.5f);
  const uint32_t e = First();
  ASSERT_NE(e, 0u);
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{40, 1}}));
  EXPECT_EQ(ReadU32(e + 0x0C), items_[1]);
  EXPECT_EQ(ReadU32(e + 0x14), 100u);
  EXPECT_EQ(ReadU32(e + 0x1C), 0x55u);
  EXPECT_EQ(ReadFloat(e + 0x20), 2.5f);
  EXPECT_EQ(ReadU8(e + 0x25), 0xA1);
  EXPECT_EQ(ReadU8(e + 0x26), 0xB1);
  EXPECT_EQ(ReadU32(e + 8), core_ + 0x188);
  EXPECT_EQ(ReadU32(core_ + 0x18C), e);
  EXPECT_EQ(ReadU32(core_ + 0x190), 1u);
  // The start notice comes between the push and the pop, so whatever it triggers runs while the
  // node's handle is pushed.
  EXPECT_EQ(log_, (Log{"push " + Hex(node_), "started " + Hex(node_) + " " + Hex(e), "pop"}));

  // A bit is planted by hand so that the restart can be seen to keep the entry's bits while it
  // renews the start frame.
  PlantU32(e + 0x18, 0x40);
  PlantU32(kClock, 130);
  // The restart finds the entry that already holds item 1 and allocates no second one. Position 9
  // is past length 4 and becomes 4 - 1 = 3.
  kStartTrack(node(), 1, 0xA2, 0x66, 0xB2, 9.0f);
  EXPECT_EQ(First(), e);
  EXPECT_EQ(ReadU32(core_ + 0x190), 1u);
  EXPECT_EQ(ReadU32(e + 0x14), 130u);
  EXPECT_EQ(ReadU32(e + 0x18), 0x40u);
  EXPECT_EQ(ReadU8(e + 0x26), 0xB1);  // byte B stays
  EXPECT_EQ(ReadFloat(e + 0x20), 3.0f);

  // Track 0 has no entry yet, so one is appended behind e: the list follows the order of starting,
  // not the track index.
  kStartTrack(node(), 0, 0, 0, 0, 0.0f);
  const uint32_t second = ReadU32(e);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(ReadU32(second + 4), e);
  EXPECT_EQ(ReadU32(core_ + 0x18C), second);
  EXPECT_EQ(ReadU32(core_ + 0x190), 2u);
  EXPECT_EQ(kHasTrackEntry(node(), 0), 1u);
  EXPECT_EQ(kHasTrackEntry(node(), 2), 0u);
  // An index past the items creates nothing.
  allocations_.clear();
  kStartTrack(node(), 7, 0, 0, 0, 0.0f);
  EXPECT_TRUE(allocations_.empty());
}

TEST_F(TrackEntryTest, AnObjectWithoutAnAnimationSetHasNoTrackToStart) {
  PlantU32(core_ + 0x14, 0);
  kStartTrack(node(), 0, 0, 0, 0, 0.0f);
  kStartTrack(node(), 2, 0, 0, 0, 0.0f);
  EXPECT_EQ(First(), 0u);
  // rfind with position 0 matches only at the beginning of a line, so this rejects a start notice
  // but still allows push and pop lines.
  for (const std::string& call : log_) EXPECT_EQ(call.rfind("started", 0), std::string::npos);
}

TEST_F(TrackEntryTest, PositionsAreClampedToTheTrack) {
  struct Case {
    float in, out;
  };
  // Track 0 has length 3.
  for (const Case& c : {Case{5.0f, 2.0f}, Case{3.0f, 3.0f}, Case{2.5f, 2.5f}, Case{-1.0f, 0.0f}}) {
    // The first case creates the entry and the later ones restart it, so both paths are clamped. A
    // position past the length becomes length - 1 (5 gives 2), one equal to the length stays (3),
    // and a negative one becomes 0.
    kStartTrack(node(), 0, 0, 0, 0, c.in);
    EXPECT_EQ(ReadFloat(First() + 0x20), c.out) << c.in;
  }
}

TEST_F(TrackEntryTest, StopUnlinksNotifiesAndFrees) {
  kStartTrack(node(), 0, 0, 0, 0, 0.0f);
  kStartTrack(node(), 1, 0, 0, 0, 0.0f);
  const uint32_t first = First();
  const uint32_t second = ReadU32(first);
  log_.clear();
  kStopTrack(node(), 3);  // the item count: nothing, no phase push
  EXPECT_TRUE(log_.empty());
  kStopTrack(node(), 0);
  // The entry is freed only after the stop notice, which still receives its address, and the
  // handle is popped last.
  EXPECT_EQ(log_, (Log{"push " + Hex(node_), "stopped " + Hex(node_) + " " + Hex(first),
                       "free " + Hex(first) + " 1", "pop"}));
  EXPECT_EQ(First(), second);
  // The entry that moves to the front must lose its link back to the freed one.
  EXPECT_EQ(ReadU32(second + 4), 0u);
  EXPECT_EQ(ReadU32(core_ + 0x190), 1u);
  log_.clear();
  kStopTrack(node(), 2);  // no entry: only the push and pop
  EXPECT_EQ(log_, (Log{"push " + Hex(node_), "pop"}));
}

TEST_F(TrackEntryTest, BitsAndMarks) {
  kStartTrack(node(), 1, 0, 7, 0, 0.0f);
  const uint32_t e = First();
  kSetTrackEntryBit(node(), 1, 3, 1);
  EXPECT_EQ(ReadU32(e + 0x18), 0x8u);
  kSetTrackEntryBit(node(), 1, 31, 1);
  EXPECT_EQ(ReadU32(e + 0x18), 0x80000008u);
  // 35 is 0x23, that is 0x20 + 3. Cutting the number to five bits would hit bit 3, which is set at
  // this point, so the clear on the next line would show such a mistake.
  kSetTrackEntryBit(node(), 1, 35, 1);  // 0x20 set: no bit
  kSetTrackEntryBit(node(), 1, 0x23, 0);
  EXPECT_EQ(ReadU32(e + 0x18), 0x80000008u);
  // 0x43 is 0x40 + 3: the 0x40 is ignored, bit 3 is cleared and only bit 31 remains.
  kSetTrackEntryBit(node(), 1, 0x43, 0);  // bit 3 (0x20 clear)
  EXPECT_EQ(ReadU32(e + 0x18), 0x80000000u);
  kSetTrackEntryBit(node(), 0, 1, 1);  // another track
  EXPECT_EQ(ReadU32(e + 0x18), 0x80000000u);
  // Marking replaces the word 7 given at the start with 1; for track 2, which has no entry, the
  // call just has to return.
  kMarkTrackEntry(node(), 1);
  EXPECT_EQ(ReadU32(e + 0x1C), 1u);
  kMarkTrackEntry(node(), 2);
}

TEST_F(TrackEntryTest, FinishedWhenThePlaybackPassesTheLength) {
  PlantFloat(kTimeScale, 1.0f);
  PlantFloat(kFactor, 0.5f);
  EXPECT_EQ(kTrackEntryFinished(node(), 1), 0u);  // no entry
  PlantU32(kClock, 10);
  kStartTrack(node(), 1, 0, 0, 0, 0.0f);  // length 4, rate 2: p = 2 * 1 * elapsed * 0.5
  struct Case {
    uint32_t clock, clock70;
    uint32_t finished;
  };
  // With these factors p equals (clock - 10) + clock70, and only a p above 4 is finished: 0 + 4 is
  // not, 2 + 3 is. The last case wraps to 0xFFFFFFF4, which must count as a huge unsigned value;
  // read as signed it would be -12 and unfinished.
  for (const Case& c : {Case{10, 4, 0}, Case{10, 5, 1}, Case{12, 2, 0}, Case{12, 3, 1},
                        Case{0xFFFFFFFF, 0xFFFFFFFF, 1}}) {
    PlantU32(kClock, c.clock);
    PlantU32(kClock70, c.clock70);
    EXPECT_EQ(kTrackEntryFinished(node(), 1), c.finished) << c.clock << " " << c.clock70;
  }
}

TEST_F(TrackEntryTest, ReleasingTheEntries) {
  const uint32_t descriptor = Allocate(100);
  PlantU32(object_ + 4, descriptor);
  // The release is given an object, not a node, and gets the node for its animation call from this
  // descriptor word.
  PlantU32(descriptor + 0x0C, node_);
  kStartTrack(node(), 0, 0, 0, 0, 0.0f);
  kStartTrack(node(), 1, 0, 0, 0, 0.0f);
  const uint32_t first = First();
  const uint32_t second = ReadU32(first);
  log_.clear();
  // With 0 as the second argument only the entries go, front to back, without stop notices or a
  // handle push.
  kReleaseTrackEntries(vdk::GuestPtr<GameObject>(object_), 0);
  EXPECT_EQ(log_, (Log{"free " + Hex(first) + " 1", "free " + Hex(second) + " 1"}));
  EXPECT_EQ(First(), 0u);
  EXPECT_EQ(ReadU32(core_ + 0x190), 0u);
  kStartTrack(node(), 0, 0, 0, 0, 0.0f);
  const uint32_t third = First();
  log_.clear();
  // With 1 the animation and the key-value list are released first, and the entries follow.
  kReleaseTrackEntries(vdk::GuestPtr<GameObject>(object_), 1);
  EXPECT_EQ(log_, (Log{"release " + Hex(node_) + " " + Hex(object_),
                       "free list " + Hex(core_ + 0xC4), "free " + Hex(third) + " 1"}));
  log_.clear();
  // This object gets no core, so there is no list to walk: the error is reported and nothing is
  // freed.
  kReleaseTrackEntries(vdk::GuestPtr<GameObject>(NewObject()), 1);
  EXPECT_EQ(log_, (Log{"clear 0", "error 15"}));
}

TEST_F(TrackEntryTest, TheGlobalListIsFreedInTheFirstChannel) {
  uint32_t previous = 0;
  std::vector<uint32_t> entries;
  for (int i = 0; i < 3; ++i) {
    const uint32_t e = Allocate(40);
    PlantU32(e + 4, previous);
    PlantU32(e + 8, kGlobalList);
    if (previous != 0) PlantU32(previous, e);
    previous = e;
    entries.push_back(e);
  }
  PlantU32(kGlobalList, entries[0]);
  PlantU32(kGlobalList + 4, entries[2]);
  PlantU32(kGlobalList + 8, 3);
  kFreeGlobalEntryList();
  // The trailing 0 is the channel; entries on an object's own list are freed with 1 instead.
  EXPECT_EQ(log_, (Log{"free " + Hex(entries[0]) + " 0", "free " + Hex(entries[1]) + " 0",
                       "free " + Hex(entries[2]) + " 0"}));
  EXPECT_EQ(ReadU32(kGlobalList), 0u);
  EXPECT_EQ(ReadU32(kGlobalList + 8), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects::test
