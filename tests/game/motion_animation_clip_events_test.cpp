// Clip events: the counters and cursor set up at a clip's start, events fired on their frames
// into a sound double, forwards and in a reverse clip, what a looping clip's wrap passes, the
// stop events (initial skip count 255) of a track entry and of a clip left, the store-word and
// action-mark events, the keyed vector look-up, and banks whose events lie outside memory.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "motion/animation/evaluation/secondary_tracks_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace anim = motion::animation;

constexpr uint32_t kNode = 0x82950000;    // object node: +0 type 2, +4 game object
constexpr uint32_t kObject = 0x82950100;  // game object: +0 animation state
constexpr uint32_t kState = 0x82950200;   // animation state
constexpr uint32_t kAction = 0x82950400;  // +84 clip, +129 frame rate
constexpr uint32_t kClip = 0x82950500;    // +84 events, +94 count
constexpr uint32_t kEvents = 0x82950700;  // 12 bytes each
constexpr uint32_t kDescs = 0x82950900;   // 16 bytes each
constexpr uint32_t kChannelNodes = 0x82950C00;  // 140 bytes each, +0 scene node
constexpr uint32_t kSceneNodes = 0x82951000;    // +36 global transform
constexpr uint32_t kEntry = 0x82951400;         // a track entry
constexpr uint32_t kTrackItem = 0x82951500;     // +4 the track's clip
constexpr uint32_t kHeap = 0x82960000;
constexpr uint32_t kCategoryWords = 0x828373E8;
constexpr uint32_t kQuitOnEnd = 0x82876330;

constexpr uint32_t kEngineAlloc = 0x82189610;
constexpr uint32_t kEngineFree = 0x82189958;
constexpr uint32_t kPlayRegisteredSoundEvent = 0x82144618;
constexpr uint32_t kIsPersistentObject = 0x8211F378;
constexpr uint32_t kIsMemoryPhase0 = 0x821020C8;
constexpr uint32_t kSetAnimationMark = 0x821257A8;
constexpr uint32_t kGetObjectTypeFlags = 0x82125120;
constexpr uint32_t kSetObjectTypeFlags = 0x82125130;
constexpr uint32_t kRefreshObjectAttachments = 0x8211B5E8;
constexpr uint32_t kSoundWildcardName = 0x821436F8;

// The other names of the routines reach them at their addresses.
static_assert(anim::kPassClipEndEvents.kAddress == 0x8213F4C0);
static_assert(anim::kFireAnimationEvent.kAddress == 0x8213EAB0);
static_assert(anim::kNotifyAnimationEventRemoved.kAddress == 0x8213EDF0);
static_assert(anim::kTrackEntryStopped.kAddress == 0x8213EDF0);
static_assert(anim::kNotifyAnimationEventStarted.kAddress == 0x8213ECB8);
static_assert(anim::kCreateTrackEventCountdowns.kAddress == 0x8213ECB8);
static_assert(anim::kLookupSoundShape.kAddress == 0x8213F658);
static_assert(anim::kGetClipEventList.kAddress == 0x8213C170);
static_assert(anim::kGetEventIdentity.kAddress == 0x8213E888);
static_assert(anim::kGetEventInitialCountdown.kAddress == 0x8213E898);
static_assert(anim::kGetEventReloadCountdown.kAddress == 0x8213E8A8);
static_assert(anim::kGetEventSecondWord.kAddress == 0x8213D850);

struct Sound {
  uint32_t key, object, position, parameter, event;
  bool operator==(const Sound&) const = default;
};

struct Event {
  uint16_t frame;
  uint8_t kind = 0;
  uint8_t initial = 0;
  uint8_t reload = 0;
  uint32_t value = 0;
  int32_t key = 7;
  uint8_t selector = 0;
  uint16_t channel = 0;
  uint16_t at_channel = 0;
};

class ClipEventsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kNode + 0, 2);
    PlantU32(kNode + 4, kObject);
    PlantU32(kObject + 0, kState);
    PlantU32(kState + 4, kAction);
    PlantU32(kAction + 84, kClip);
    PlantU8(kAction + 129, 30);
    PlantU32(kClip + 84, kEvents);
    for (uint32_t i = 0; i < 5; ++i) PlantU32(kCategoryWords + 4 * i, 100 + i);
    PlantU16(kQuitOnEnd, 0);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = heap_;
      heap_ += (size + 15) & ~15u;
      ++allocations_;
      return block;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kEngineFree, [this](uint32_t cell, uint32_t second) {
      freed_.push_back(ReadU32(cell));
      EXPECT_EQ(second, 1u);
      PlantU32(cell, 0);
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kPlayRegisteredSoundEvent, [this](uint32_t key, uint32_t object, uint32_t position,
                                          uint32_t parameter, uint32_t event, uint32_t, uint32_t) {
          sounds_.push_back({key, object, position, parameter, event});
        });
    RegisterDouble<uint32_t(uint32_t)>(kIsPersistentObject, [](uint32_t) { return 0u; });
    RegisterDouble<uint32_t()>(kIsMemoryPhase0, [] { return 1u; });
  }

  void PlantEvents(const std::vector<Event>& events) {
    PlantU8(kClip + 94, static_cast<uint8_t>(events.size()));
    for (uint32_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      const uint32_t ev = kEvents + 12 * i;
      const uint32_t d = kDescs + 16 * i;
      PlantU32(ev + 0, d);
      PlantU16(ev + 4, 0);
      PlantU16(ev + 6, e.frame);
      PlantU16(ev + 8, e.channel);
      PlantU16(ev + 10, e.at_channel);
      PlantU32(d + 0, e.value);
      PlantU8(d + 4, e.kind);
      PlantU8(d + 5, e.selector);
      PlantU8(d + 6, e.initial);
      PlantU8(d + 7, e.reload);
      PlantU32(d + 8, static_cast<uint32_t>(e.key));
    }
  }
  // Sound events with the values 1, 2, 3 ... at the frames.
  void PlantSoundsAt(std::initializer_list<uint16_t> frames, uint8_t initial = 0,
                     uint8_t reload = 0) {
    std::vector<Event> events;
    uint32_t value = 1;
    for (uint16_t f : frames) events.push_back({f, 0, initial, reload, value++});
    PlantEvents(events);
  }
  uint32_t Counters() const { return ReadU32(kState + 120); }
  uint8_t Cursor() const { return ReadU8(kState + 117); }
  std::vector<uint32_t> SoundValues() const {
    std::vector<uint32_t> v;
    for (const Sound& s : sounds_) v.push_back(s.event);
    return v;
  }
  void SetPosition(float frame) { PlantFloat(kState + 112, frame); }

  uint32_t heap_ = kHeap;
  uint32_t allocations_ = 0;
  std::vector<uint32_t> freed_;
  std::vector<Sound> sounds_;
};

TEST_F(ClipEventsTest, StartPlacesTheCursorByTheStartFrameAndDirection) {
  struct Case {
    uint32_t start;
    int8_t rate;
    uint8_t cursor;
  };
  for (const Case c : {Case{12, 30, 1}, Case{31, 30, 3}, Case{5, 30, 0}, Case{13, -30, 2},
                       Case{0, 30, 0}, Case{0, -30, 2}, Case{0, 0, 2}}) {
    PlantSoundsAt({5, 12, 30}, 4);
    PlantU8(kAction + 129, static_cast<uint8_t>(c.rate));
    anim::kStartClipEvents(kNode, c.start);
    EXPECT_EQ(Cursor(), c.cursor) << c.start << " " << int{c.rate};
    ASSERT_NE(Counters(), 0u);
    for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(ReadU8(Counters() + j), 4u);
  }
}

// A persistent object outside memory phase 0 takes its counters from channel pair 0, and the
// pair in force before is put back: pair 1 when the first channel was pair 1's, else the phase-2
// pair (3 in the alternative channel mode, else 2).
TEST_F(ClipEventsTest, PersistentObjectsAllocateFromChannelPairZero) {
  std::vector<std::string> calls;
  uint8_t first = 2;
  uint32_t alt = 0;
  RegisterDouble<uint32_t(uint32_t)>(kIsPersistentObject, [](uint32_t object) {
    return object == kObject ? 1u : 0u;
  });
  RegisterDouble<uint32_t()>(kIsMemoryPhase0, [] { return 0u; });
  RegisterDouble<uint8_t()>(0x82188FE8, [&] { return first; });
  RegisterDouble<uint32_t()>(0x82189090, [] { return 2u; });
  RegisterDouble<uint32_t()>(0x82103860, [&] { return alt; });
  for (auto [address, name] : {std::pair{0x82188EE8u, "pair0"}, std::pair{0x82188F28u, "pair1"},
                               std::pair{0x82189408u, "pair2"}, std::pair{0x82189448u, "pair3"}})
    RegisterDouble<void()>(address, [&calls, name] { calls.push_back(name); });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [&](uint32_t, uint32_t) {
    calls.push_back("alloc");
    return kHeap;
  });
  PlantSoundsAt({5});
  struct Case {
    uint8_t first;
    uint32_t alt;
    const char* restored;
  };
  for (const Case c : {Case{2, 0, "pair1"}, Case{4, 0, "pair2"}, Case{6, 1, "pair3"}}) {
    calls.clear();
    first = c.first;
    alt = c.alt;
    anim::kStartClipEvents(kNode, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"pair0", "alloc", c.restored}));
    calls.clear();
    PlantU32(kEntry + 12, kTrackItem);
    PlantU32(kTrackItem + 4, kClip);
    anim::kTrackEntryStarted(kNode, kEntry);
    EXPECT_EQ(calls, (std::vector<std::string>{"pair0", "alloc", c.restored}));
  }
  calls.clear();
  RegisterDouble<uint32_t()>(kIsMemoryPhase0, [] { return 1u; });
  anim::kStartClipEvents(kNode, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"alloc"}));
}

TEST_F(ClipEventsTest, AClipWithoutEventsLeavesCursorAndCounters) {
  PlantU32(kClip + 84, 0);
  PlantU8(kState + 117, 9);
  PlantU32(kState + 120, 0x82990000);
  anim::kStartClipEvents(kNode, 0);
  EXPECT_EQ(Cursor(), 9u);
  EXPECT_EQ(Counters(), 0x82990000u);
  EXPECT_EQ(allocations_, 0u);
}

TEST_F(ClipEventsTest, AReverseStartWithNoEventsGivesCursor255) {
  PlantEvents({});
  PlantU8(kAction + 129, static_cast<uint8_t>(-30));
  anim::kStartClipEvents(kNode, 0);
  EXPECT_EQ(Cursor(), 255u);
  EXPECT_EQ(allocations_, 0u);
}

TEST_F(ClipEventsTest, EventsFireOnTheirFramesForwards) {
  PlantSoundsAt({5, 12, 12, 30});
  anim::kStartClipEvents(kNode, 0);
  std::vector<std::vector<uint32_t>> fired;
  for (float frame : {0.0f, 4.9f, 5.0f, 11.5f, 12.0f, 29.99f, 30.0f, 31.0f}) {
    sounds_.clear();
    SetPosition(frame);
    anim::UpdatePlayerEvents(kNode);
    fired.push_back(SoundValues());
  }
  const std::vector<std::vector<uint32_t>> expected = {{}, {}, {1}, {}, {2, 3}, {}, {4}, {}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(Cursor(), 4u);
}

TEST_F(ClipEventsTest, EventsFireOnTheirFramesInAReverseClip) {
  PlantSoundsAt({5, 12, 30});
  PlantU8(kAction + 129, static_cast<uint8_t>(-30));
  anim::kStartClipEvents(kNode, 0);
  EXPECT_EQ(Cursor(), 2u);
  std::vector<std::vector<uint32_t>> fired;
  // The frame is the position truncated: 12.5 reaches the event at 12 going down.
  for (float frame : {40.0f, 30.0f, 12.5f, 12.0f, 3.0f, 0.0f}) {
    sounds_.clear();
    SetPosition(frame);
    anim::UpdatePlayerEvents(kNode);
    fired.push_back(SoundValues());
  }
  const std::vector<std::vector<uint32_t>> expected = {{}, {3}, {2}, {}, {1}, {}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(Cursor(), 255u);
}

TEST_F(ClipEventsTest, ASoundEventGoesToTheSoundEngineWithItsParameter) {
  struct Case {
    uint8_t selector;
    int32_t key;
    uint32_t parameter;
  };
  for (const Case c : {Case{3, -3, 103}, Case{3, 7, 101}, Case{1, -3, 104}, Case{2, -3, 101},
                       Case{4, -3, 102}, Case{0, -3, 100}, Case{9, -3, 100}}) {
    sounds_.clear();
    PlantEvents({{0, 0, 0, 0, 77, c.key, c.selector}});
    anim::kFireClipEvent(kEvents, 0, kNode);
    ASSERT_EQ(sounds_.size(), 1u);
    EXPECT_EQ(sounds_[0], (Sound{static_cast<uint32_t>(c.key), kNode, 0xFFFFFFFFu, c.parameter, 77}))
        << int{c.selector} << " " << c.key;
  }
}

TEST_F(ClipEventsTest, ASoundAtAChannelNodeAndTheQuitOnEndFlag) {
  PlantU32(kState + 148, kChannelNodes);
  PlantU32(kState + 152, 2);
  PlantU32(kChannelNodes + 140, kSceneNodes);
  PlantEvents({{0, 0, 0, 0, 5, 7, 0, 1, 1},    // channel node 1
               {0, 0, 0, 0, 6, 7, 0, 0, 1},    // channel node 0 has no scene node
               {0, 0, 0, 0, 8, 7, 0, 2, 1},    // beyond the object's channel nodes
               {0, 0, 0, 0, 9, 7, 0, 1, 0}});  // not at its channel node
  for (uint32_t i = 0; i < 4; ++i) anim::kFireClipEvent(kEvents + 12 * i, 0, kNode);
  ASSERT_EQ(sounds_.size(), 4u);
  EXPECT_EQ(sounds_[0].position, kSceneNodes);
  EXPECT_EQ(sounds_[1].position, 0xFFFFFFFFu);
  EXPECT_EQ(sounds_[2].position, 0xFFFFFFFFu);
  EXPECT_EQ(sounds_[3].position, 0xFFFFFFFFu);
  sounds_.clear();
  PlantU16(kQuitOnEnd, 1);
  anim::kFireClipEvent(kEvents, 0, kNode);
  EXPECT_TRUE(sounds_.empty());
}

TEST_F(ClipEventsTest, OtherKindsDoNothing) {
  constexpr uint32_t kHolder = 0x82952000;
  constexpr uint32_t kTarget = 0x82952400;
  PlantU32(kState + 404, kHolder);
  PlantU32(kHolder + 372, kTarget);
  PlantEvents({{0, 1, 0, 0, 0x12345678}, {0, 4, 0, 0, 0x12345678}, {0, 255, 0, 0, 7}});
  for (uint32_t i = 0; i < 3; ++i) anim::kFireClipEvent(kEvents + 12 * i, 0, kNode);
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(ReadU32(kTarget + 28), 0u);
}

TEST_F(ClipEventsTest, AStoreWordEventWritesThroughTheStoreHolder) {
  constexpr uint32_t kHolder = 0x82952000;
  constexpr uint32_t kTarget = 0x82952400;
  PlantEvents({{0, 2, 0, 0, 0x12345678}});
  PlantU32(kState + 404, 0);
  anim::kFireClipEvent(kEvents, 0, kNode);  // no holder: nothing
  PlantU32(kState + 404, kHolder);
  PlantU32(kHolder + 372, 0);
  anim::kFireClipEvent(kEvents, 0, kNode);  // no target: nothing
  EXPECT_EQ(ReadU32(kTarget + 28), 0u);
  PlantU32(kHolder + 372, kTarget);
  anim::kFireClipEvent(kEvents, 0, kNode);
  EXPECT_EQ(ReadU32(kTarget + 28), 0x12345678u);
  EXPECT_TRUE(sounds_.empty());
}

TEST_F(ClipEventsTest, AnActionMarkEventMarksTheStateWithTheChannelNodesTransform) {
  struct Mark {
    uint32_t state, bit, set, transform;
  };
  std::vector<Mark> marks;
  std::vector<uint32_t> flag_writes;
  uint32_t refreshed = 0;
  uint32_t flags = 0x10;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kSetAnimationMark, [&](uint32_t s, uint32_t bit, uint32_t set, uint32_t t) {
        marks.push_back({s, bit, set, t});
      });
  RegisterDouble<uint32_t(uint32_t)>(kGetObjectTypeFlags, [&](uint32_t) { return flags; });
  RegisterDouble<void(uint32_t, uint32_t)>(kSetObjectTypeFlags, [&](uint32_t node, uint32_t v) {
    EXPECT_EQ(node, kNode);
    flag_writes.push_back(v);
  });
  RegisterDouble<void(uint32_t)>(kRefreshObjectAttachments, [&](uint32_t node) {
    EXPECT_EQ(flag_writes.size() % 2, 1u);  // between setting bit 0x2 and restoring the flags
    refreshed = node;
  });
  PlantU32(kState + 148, kChannelNodes);
  PlantU32(kState + 152, 1);
  PlantU32(kChannelNodes, kSceneNodes);
  PlantU32(kSceneNodes + 36, 0x82953000);
  PlantEvents({{0, 3, 0, 0, 5}, {0, 3, 0, 0, 14}, {0, 3, 0, 0, 0x106}, {0, 3, 0, 0, 13}});
  for (uint32_t i = 0; i < 4; ++i) anim::kFireClipEvent(kEvents + 12 * i, 0, kNode);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].state, kState);
  EXPECT_EQ(marks[0].bit, 0u);  // value 0x106: its low byte, 6
  EXPECT_EQ(marks[0].set, 1u);
  EXPECT_EQ(marks[0].transform, 0x82953000u);
  EXPECT_EQ(marks[1].bit, 7u);
  EXPECT_EQ(refreshed, kNode);
  EXPECT_EQ(flag_writes, (std::vector<uint32_t>{0x12, 0x10, 0x12, 0x10}));
}

TEST_F(ClipEventsTest, AWrapPassesWhatThePassLeftAndCountsPassesDown) {
  // Event 1 fires every pass, event 2 on the fourth pass (counter 3), event 3 is a stop event.
  PlantEvents({{5, 0, 0, 0, 1}, {10, 0, 3, 3, 2}, {20, 0, 255, 255, 3}});
  anim::kStartClipEvents(kNode, 0);
  std::vector<std::vector<uint32_t>> fired;
  for (int pass = 0; pass < 5; ++pass) {
    sounds_.clear();
    anim::kFlushClipEvents(kNode);
    fired.push_back(SoundValues());
    EXPECT_EQ(Cursor(), 0u);
  }
  const std::vector<std::vector<uint32_t>> expected = {{1}, {1}, {1}, {1, 2}, {1}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(ReadU8(Counters() + 1), 2u);  // reloaded to 3 after the fourth pass, one pass since
  // The routine's other name.
  sounds_.clear();
  anim::kPassClipEndEvents(kNode);
  EXPECT_EQ(SoundValues(), (std::vector<uint32_t>{1}));
}

TEST_F(ClipEventsTest, ALoopingClipFiresItsEventsEveryPass) {
  PlantSoundsAt({3, 8});
  anim::kStartClipEvents(kNode, 0);
  std::vector<uint32_t> all;
  for (int loop = 0; loop < 3; ++loop) {
    for (float frame : {0.0f, 4.0f, 9.0f}) {
      SetPosition(frame);
      anim::UpdatePlayerEvents(kNode);
    }
    anim::kFlushClipEvents(kNode);  // the position wrapped
  }
  all = SoundValues();
  EXPECT_EQ(all, (std::vector<uint32_t>{1, 2, 1, 2, 1, 2}));
}

TEST_F(ClipEventsTest, AReverseWrapPassesDownToTheFirstEvent) {
  PlantSoundsAt({5, 12, 30});
  PlantU8(kAction + 129, static_cast<uint8_t>(-30));
  anim::kStartClipEvents(kNode, 0);
  SetPosition(20.0f);
  anim::UpdatePlayerEvents(kNode);  // event 3 passed
  sounds_.clear();
  anim::kFlushClipEvents(kNode);
  EXPECT_EQ(SoundValues(), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(Cursor(), 2u);
  // A cursor at the count (a start frame past the last event in a reverse clip) starts from the
  // last event; 255 passes nothing.
  sounds_.clear();
  PlantU8(kState + 117, 3);
  anim::kFlushClipEvents(kNode);
  EXPECT_EQ(SoundValues(), (std::vector<uint32_t>{3, 2, 1}));
  sounds_.clear();
  PlantU8(kState + 117, 255);
  anim::kFlushClipEvents(kNode);
  EXPECT_TRUE(sounds_.empty());
}

TEST_F(ClipEventsTest, StopFiresTheRepeat255EventsOfATrackEntryAndFreesItsCounters) {
  PlantEvents({{5, 0, 255, 0, 1}, {10, 0, 0, 0, 2}, {20, 0, 255, 0, 3}});
  PlantU32(kEntry + 12, kTrackItem);
  PlantU32(kTrackItem + 4, kClip);
  PlantU32(kEntry + 16, 0xDEADBEEF);  // a new entry's uncleared word
  anim::kTrackEntryStarted(kNode, kEntry);
  const uint32_t counters = ReadU32(kEntry + 16);
  ASSERT_NE(counters, 0xDEADBEEFu);
  EXPECT_EQ(ReadU8(counters + 0), 255u);
  EXPECT_EQ(ReadU8(counters + 1), 0u);
  EXPECT_EQ(ReadU8(kEntry + 36), 0u);
  // The track's position reaches frame 10: events 1 and 2 are passed, only 2 fires.
  PlantFloat(kEntry + 32, 10.0f);
  anim::UpdateTrackEvents(kNode, kEntry);
  EXPECT_EQ(SoundValues(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(ReadU8(kEntry + 36), 2u);
  sounds_.clear();
  PlantU8(kEntry + 36, 7);
  anim::kStopClipEvents(kNode, kEntry);
  EXPECT_EQ(SoundValues(), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(freed_, (std::vector<uint32_t>{counters}));
  EXPECT_EQ(ReadU32(kEntry + 16), 0u);
  EXPECT_EQ(ReadU8(kEntry + 36), 0u);
  // Without counters a stop does nothing; the object layer's names are the same routines.
  sounds_.clear();
  anim::kNotifyAnimationEventRemoved(kNode, kEntry);
  EXPECT_TRUE(sounds_.empty());
  anim::kNotifyAnimationEventStarted(kNode, kEntry);
  EXPECT_NE(ReadU32(kEntry + 16), 0u);
}

TEST_F(ClipEventsTest, FlushTrackEventsPassesTheRestAndRewinds) {
  PlantSoundsAt({5, 10, 20});
  PlantU32(kEntry + 12, kTrackItem);
  PlantU32(kTrackItem + 4, kClip);
  anim::kTrackEntryStarted(kNode, kEntry);
  PlantU8(kEntry + 36, 1);
  anim::FlushTrackEvents(kNode, kEntry);
  EXPECT_EQ(SoundValues(), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(ReadU8(kEntry + 36), 0u);
  sounds_.clear();
  PlantU8(kEntry + 36, 3);
  anim::FlushTrackEvents(kNode, kEntry);
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(ReadU8(kEntry + 36), 0u);
}

TEST_F(ClipEventsTest, LeavingAClipFiresItsExitEvents) {
  constexpr uint32_t kNext = 0x82952800;
  constexpr uint32_t kNextEvents = 0x82952900;
  constexpr uint32_t kNextDescs = 0x82952A00;
  // The current clip: exit events A (identity 1) and B (2), an ordinary event, exit event C (3).
  PlantEvents({{0, 0, 255, 0, 1}, {0, 0, 255, 0, 2}, {4, 0, 0, 0, 9}, {9, 0, 255, 0, 3}});
  // The next clip's exit events include A.
  PlantU32(kNext + 84, kNextEvents);
  PlantU8(kNext + 94, 1);
  PlantU32(kNextEvents, kNextDescs);
  PlantU32(kNextDescs + 0, 1);
  PlantU8(kNextDescs + 6, 255);
  anim::kStartClipEvents(kNode, 0);
  const uint32_t counters = Counters();
  anim::FireClipExitEvents(kNode, kNext, 1);
  EXPECT_EQ(SoundValues(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(freed_, (std::vector<uint32_t>{counters}));
  EXPECT_EQ(Counters(), 0u);
  EXPECT_EQ(Cursor(), 0u);
  sounds_.clear();
  anim::FireClipExitEvents(kNode, kNext, 0);  // the plain form
  EXPECT_EQ(SoundValues(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(ClipEventsTest, HostileBanksAreTreatedAsHavingNoEvents) {
  PlantSoundsAt({5, 12});
  PlantU32(kClip + 84, 0x50000000);  // a run outside committed memory
  anim::kStartClipEvents(kNode, 0);
  EXPECT_EQ(allocations_, 0u);
  anim::kFlushClipEvents(kNode);
  anim::UpdatePlayerEvents(kNode);
  EXPECT_TRUE(sounds_.empty());
  // A run whose end lies past committed memory; an event without a description, a description
  // outside memory.
  Commit(0x50010000, 0x10000);
  PlantU32(kClip + 84, 0x5001FFF8);
  PlantU8(kClip + 94, 200);
  anim::kStartClipEvents(kNode, 0);
  EXPECT_EQ(allocations_, 0u);
  PlantU32(kClip + 84, kEvents);
  PlantU8(kClip + 94, 2);
  PlantU32(kEvents, 0);
  PlantU32(kEvents + 12, 0x50000010);
  anim::kStartClipEvents(kNode, 0);
  EXPECT_EQ(ReadU8(Counters()), 255u);  // never fires
  anim::kFlushClipEvents(kNode);
  anim::kFireClipEvent(kEvents, 0, kNode);
  EXPECT_TRUE(sounds_.empty());
  // A cursor beyond the run passes nothing, forwards in a flush and in the per-frame pass.
  PlantSoundsAt({1, 2});
  anim::kStartClipEvents(kNode, 0);
  PlantSoundsAt({1, 2, 3, 4, 5});
  PlantU8(kState + 117, 200);  // a cursor beyond the run
  anim::kFlushClipEvents(kNode);
  EXPECT_EQ(Cursor(), 0u);
  PlantU8(kState + 117, 200);
  SetPosition(100.0f);
  anim::UpdatePlayerEvents(kNode);
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(Cursor(), 200u);
}

// A reverse clip's cursor beyond its run (from a clip of more events, or forged) passes nothing
// and is left as it is.
TEST_F(ClipEventsTest, AReverseCursorBeyondTheRunPassesNothing) {
  PlantSoundsAt({1, 2});
  PlantU8(kAction + 129, static_cast<uint8_t>(-30));
  anim::kStartClipEvents(kNode, 0);
  for (uint8_t cursor : {2, 9, 200, 254}) {
    PlantU8(kState + 117, cursor);
    SetPosition(0.0f);
    anim::UpdatePlayerEvents(kNode);
    EXPECT_TRUE(sounds_.empty()) << int{cursor};
    EXPECT_EQ(Cursor(), cursor);
  }
}

TEST_F(ClipEventsTest, FindKeyedVectorTable) {
  constexpr uint32_t kList = 0x82953000;
  constexpr uint32_t kEntries = 0x82953100;
  constexpr uint32_t kOut = 0x82953400;
  PlantFloat(0x82005388, 1.0f);
  PlantU32(kList + 60, kEntries);
  PlantU32(kList + 64, 3);
  const std::array<int8_t, 3> keys = {-5, 50, 7};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU8(kEntries + 16 * i, static_cast<uint8_t>(keys[i]));
    for (uint32_t k = 0; k < 3; ++k)
      PlantFloat(kEntries + 16 * i + 4 + 4 * k, static_cast<float>(10 * i + k));
  }
  int wildcard_calls = 0;
  RegisterDouble<uint32_t()>(kSoundWildcardName, [&] {
    ++wildcard_calls;
    return 0u;
  });
  struct Case {
    int8_t key;
    uint32_t result;
    std::array<float, 3> out;
    int wildcard;
  };
  for (const Case c : {Case{7, 1, {20, 21, 22}, 0}, Case{-5, 1, {0, 1, 2}, 0},
                       Case{50, 1, {10, 11, 12}, 0}}) {
    EXPECT_EQ(anim::kFindKeyedVector(kOut, c.key, kList), c.result);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadFloat(kOut + 4 * k), c.out[k]) << int{c.key};
  }
  PlantU8(kEntries + 16, 49);  // key 50 absent now
  for (const Case c : {Case{50, 0, {1, 1, 1}, 1}, Case{3, 1, {1, 1, 1}, 1}}) {
    EXPECT_EQ(anim::kLookupSoundShape(kOut, c.key, kList), c.result);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadFloat(kOut + 4 * k), c.out[k]) << int{c.key};
    EXPECT_EQ(wildcard_calls, c.wildcard);
  }
  PlantU32(kList + 64, 0x40000000);  // a count beyond memory: treated as absent
  EXPECT_EQ(anim::kFindKeyedVector(kOut, 7, kList), 1u);
  EXPECT_EQ(ReadFloat(kOut), 1.0f);
}

// Each accessor by its address and, where it has another name, by that name: one answer.
TEST_F(ClipEventsTest, AccessorsByBothNames) {
  PlantEvents({{6, 3, 17, 9, 0xCAFE0001, -3, 4}});
  PlantU32(kEvents + 4, 0x00AB0006);
  PlantU32(kEvents + 36, 0x55);
  EXPECT_EQ(anim::kGetClipEventRun(kClip), kEvents);
  EXPECT_EQ(anim::kGetClipEventList(kClip), kEvents);
  EXPECT_EQ(anim::kGetEventKind(kEvents), 3u);
  EXPECT_EQ(anim::kGetEventValue(kEvents), 0xCAFE0001u);
  EXPECT_EQ(anim::kGetEventIdentity(kEvents), 0xCAFE0001u);
  EXPECT_EQ(anim::kGetEventSkipCount(kEvents), 17u);
  EXPECT_EQ(anim::kGetEventInitialCountdown(kEvents), 17u);
  EXPECT_EQ(anim::kGetEventReloadCount(kEvents), 9u);
  EXPECT_EQ(anim::kGetEventReloadCountdown(kEvents), 9u);
  EXPECT_EQ(anim::kGetWordAt4(kEvents), 0x00AB0006u);
  EXPECT_EQ(anim::kGetEventSecondWord(kEvents), 0x00AB0006u);
  EXPECT_EQ(anim::kGetWordAt36(kEvents), 0x55u);
  EXPECT_EQ(anim::GetEventDescriptor(kEvents), kDescs);
  EXPECT_EQ(anim::GetEventCategory(kEvents), 4u);
  EXPECT_EQ(anim::GetEventParameter(kEvents), 0xFFFFFFFDu);
  anim::kSetEventCursor(kState, 0x1234);
  EXPECT_EQ(anim::kGetEventCursor(kState), 0x34u);
  anim::AdvancePlayerEventCursor(kState, 0xCD);
  EXPECT_EQ(anim::kGetEventCursor(kState), 0x01u);
  PlantU32(kState + 120, 0x82953800);
  PlantU8(0x82953802, 250);
  anim::kAddToEventCounter(kState, 2, 0x10A);
  EXPECT_EQ(ReadU8(0x82953802), 4u);
  EXPECT_EQ(anim::GetPlayerEventCountdown(kState, 2), 4u);
  PlantU16(kState + 238, 0xBEEF);
  EXPECT_EQ(anim::kGetAnimationStateTag(kNode), 0xBEEFu);
  const uint32_t counters = anim::AllocPlayerEventCountdowns(kState, 4);
  EXPECT_EQ(counters, ReadU32(kState + 120));
}

// ---- Secondary tracks: their clock, their passes and their events

constexpr uint32_t kTrackList = kState + 0x188;   // first, last, count
constexpr uint32_t kSecondEntry = 0x82951600;
constexpr uint32_t kClock = 0x82C06220 + 0x6C;  // the engine state block's clock
constexpr uint32_t kTimeScale = 0x82837320;

class SecondaryTracksTest : public ClipEventsTest {
 protected:
  void SetUp() override {
    ClipEventsTest::SetUp();
    // The track's clip: 10 frames at rate 1; one frame per 100 ticks.
    PlantU16(kClip + 80, 10);
    PlantU8(kClip + 82, 1);
    PlantFloat(kTimeScale, 1.0f);
    PlantFloat(0x82005DA0, 0.01f);
    PlantFloat(0x82005DA8, 100.0f);
    PlantU32(kTrackItem + 4, kClip);
    PlantSoundsAt({3, 8});
  }
  // Links the entries as the list's tracks in order, each starting at tick 1000 with its passes.
  void PlantTracks(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const uint32_t e = entries[i].first;
      for (uint32_t k = 0; k < 10; ++k) PlantU32(e + 4 * k, 0);
      PlantU32(e + 0, i + 1 < entries.size() ? entries[i + 1].first : 0);
      PlantU32(e + 4, i > 0 ? entries[i - 1].first : 0);
      PlantU32(e + 8, kTrackList);
      PlantU32(e + 12, kTrackItem);
      PlantU32(e + 20, 1000);
      PlantU32(e + 28, entries[i].second);
      anim::kTrackEntryStarted(kNode, e);
    }
    PlantU32(kTrackList, entries.empty() ? 0 : entries.front().first);
    PlantU32(kTrackList + 4, entries.empty() ? 0 : entries.back().first);
    PlantU32(kTrackList + 8, static_cast<uint32_t>(entries.size()));
  }
  void Frame(uint32_t clock) {
    PlantU32(kClock, clock);
    anim::AdvanceSecondaryTracks(kNode);
    anim::UpdateSecondaryTrackEvents(kNode);
  }
};

// Within a pass the position follows the clock and the reached events fire; at the pass end the
// rest fire, a pass is used up and the position and the start tick wrap into the next pass.
TEST_F(SecondaryTracksTest, ALoopingTracksEventsFireInEveryPass) {
  PlantTracks({{kEntry, 2}});
  Frame(1500);
  EXPECT_EQ(ReadFloat(kEntry + 32), 5.0f);
  EXPECT_EQ(SoundValues(), std::vector<uint32_t>{1});
  sounds_.clear();
  Frame(2250);  // 12.5 frames: past the end
  EXPECT_EQ(SoundValues(), std::vector<uint32_t>{2});
  EXPECT_EQ(ReadU32(kEntry + 28), 1u);
  EXPECT_EQ(ReadFloat(kEntry + 32), 2.5f);
  EXPECT_EQ(ReadU32(kEntry + 20), 2000u);
  EXPECT_EQ(ReadU32(kTrackList), kEntry);
  sounds_.clear();
  Frame(2400);  // the second pass reaches frame 4
  EXPECT_EQ(SoundValues(), std::vector<uint32_t>{1});
}

// The last pass ends the track in the same update: its rest fire, it leaves the list and is freed,
// and the next track is still advanced.
TEST_F(SecondaryTracksTest, TheLastPassEndsTheTrackAndTheNextIsStillAdvanced) {
  PlantTracks({{kEntry, 1}, {kSecondEntry, 0}});
  const uint32_t counters = ReadU32(kEntry + 16);
  freed_.clear();
  Frame(2100);
  EXPECT_EQ(freed_, (std::vector<uint32_t>{counters, kEntry})) << "nothing of it is left behind";
  EXPECT_EQ(ReadU32(kTrackList), kSecondEntry);
  EXPECT_EQ(ReadU32(kTrackList + 4), kSecondEntry);
  EXPECT_EQ(ReadU32(kTrackList + 8), 1u);
  EXPECT_EQ(ReadU32(kSecondEntry + 4), 0u);
  EXPECT_EQ(ReadU32(kEntry + 0), 0u);
  EXPECT_EQ(ReadU32(kEntry + 8), 0u);
  // The endless one wrapped to frame 1.
  EXPECT_EQ(ReadFloat(kSecondEntry + 32), 1.0f);
  EXPECT_EQ(ReadU32(kSecondEntry + 20), 2000u);
}

TEST_F(SecondaryTracksTest, AnEndlessTrackThreePassesBehindCatchesUpInOneUpdate) {
  PlantTracks({{kEntry, 0}});
  Frame(4500);
  EXPECT_EQ(ReadFloat(kEntry + 32), 5.0f);
  EXPECT_EQ(ReadU32(kEntry + 20), 4000u);
  EXPECT_EQ(ReadU32(kTrackList + 8), 1u);
}

// A restart by request removes the tracks marked for it (their rest fire), keeps the others.
TEST_F(SecondaryTracksTest, ARestartRemovesOnlyTheMarkedTracks) {
  PlantTracks({{kEntry, 0}, {kSecondEntry, 0}});
  PlantU8(kEntry + 37, 1);
  const uint32_t counters = ReadU32(kEntry + 16);
  freed_.clear();
  anim::RemoveTracksOnRestart(kNode);
  EXPECT_EQ(SoundValues(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(freed_, (std::vector<uint32_t>{counters, kEntry}));
  EXPECT_EQ(ReadU32(kTrackList), kSecondEntry);
  EXPECT_EQ(ReadU32(kTrackList + 8), 1u);
  EXPECT_EQ(ReadU32(kSecondEntry + 4), 0u);
}

// A clip of rate 0 would never end a pass: the track stays; a list that loops back ends the walk.
TEST_F(SecondaryTracksTest, ARateOfZeroOrALoopingListDoesNotHang) {
  PlantTracks({{kEntry, 0}});
  PlantU8(kClip + 82, 0);
  Frame(9000);
  EXPECT_EQ(ReadFloat(kEntry + 32), 0.0f);
  PlantU8(kClip + 82, 1);
  PlantU32(kEntry + 0, kEntry);  // the entry names itself as its successor
  Frame(1500);
  EXPECT_EQ(ReadFloat(kEntry + 32), 5.0f);
}

// A list from data whose entries link back to themselves or to an earlier entry: each track is
// handled once a frame; one that ends is freed once and nothing names it afterwards.
TEST_F(SecondaryTracksTest, AnEndingTrackInALoopingListIsFreedOnceAndLeavesTheList) {
  struct Case {
    const char* what;
    uint32_t first_loops;
    uint32_t first_next;   // the first entry's successor
    uint32_t second_next;  // the second entry's successor (0: a one-entry list)
  };
  const Case cases[] = {
      {"an ending entry that names itself", 1, kEntry, 0},
      {"an ending first entry whose successor names it back", 1, kSecondEntry, kEntry},
      {"an endless first entry, the ending second names it back", 0, kSecondEntry, kEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.second_next == 0) {
      PlantTracks({{kEntry, c.first_loops}});
    } else {
      PlantTracks({{kEntry, c.first_loops}, {kSecondEntry, 1}});
      PlantU32(kSecondEntry + 0, c.second_next);
    }
    PlantU32(kEntry + 0, c.first_next);
    const uint32_t ending = c.first_loops != 0 ? kEntry : kSecondEntry;
    freed_.clear();
    Frame(2100);  // past the end of the first pass
    EXPECT_EQ(std::count(freed_.begin(), freed_.end(), ending), 1);
    for (const uint32_t entry : {kEntry, kSecondEntry}) {
      if (std::count(freed_.begin(), freed_.end(), entry) == 0) continue;
      EXPECT_EQ(std::count(freed_.begin(), freed_.end(), entry), 1) << "freed twice: " << entry;
      EXPECT_NE(ReadU32(kTrackList), entry) << "the head names a freed entry";
      EXPECT_NE(ReadU32(kTrackList + 4), entry) << "the tail names a freed entry";
    }
    const std::vector<uint8_t> after = ReadBytes(ending, 40);
    freed_.clear();
    anim::RemoveTracksOnRestart(kNode);
    Frame(2200);
    EXPECT_EQ(std::count(freed_.begin(), freed_.end(), ending), 0);
    EXPECT_EQ(ReadBytes(ending, 40), after) << "a freed entry is not written again";
  }
}

}  // namespace
}  // namespace tavo::test
