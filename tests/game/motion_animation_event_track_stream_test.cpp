// The readers of the event track's record stream, on streams assembled in the work buffer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "motion_animation_event_track_fixture.h"

namespace {

namespace animation = tavo::motion::animation;

// Tests the readers of the track's record stream on bytes assembled for each case. A test appends
// big-endian fields to bytes_, loads them as the stream, calls a reader, and checks how far the
// cursor moved and what reached the event action, the deferred queue or the logged doubles. The
// node and tracked-node fixtures build on the first one and add an object graph in guest memory
// for the readers to act on. The action is a function without captures, so it reaches the running
// test's list through this pointer, which is set and cleared with each test.
std::vector<std::pair<uint32_t, uint32_t>>* g_events = nullptr;

class EventTrackStreamTest : public EventTrackTest {
 protected:
  void SetUp() override {
    EventTrackTest::SetUp();
    g_events = &events_;
    animation::SetTrackEventAction([](uint32_t type, uint32_t payload) { g_events->emplace_back(type, payload); });
    PlantU32(kDeferredCount, 0);
  }
  void TearDown() override {
    // The action is taken out before the pointer it writes through is cleared.
    animation::SetTrackEventAction(nullptr);
    g_events = nullptr;
    EventTrackTest::TearDown();
  }
  // Reads one typed record; the bytes it consumed.
  uint32_t ReadTyped() {
    const uint32_t before = ReadU32(kCursor);
    animation::kReadTypedTrackRecord();
    return ReadU32(kCursor) - before;
  }

  std::vector<std::pair<uint32_t, uint32_t>> events_;
};

TEST_F(EventTrackStreamTest, TypedRecordsConsumeTheirPayloadAndAreHandedOn) {
  struct Case {
    uint16_t type;
    uint32_t payload;
  };
  // Payload sizes by type, without the two header bytes: type 4 moves the cursor by 2 + 10 = 12.
  // Left out are 8, 9 and 26, which are deferred, 12, 27 and 28, whose length depends on their
  // content, and 37 and 42, which are rejected.
  const Case cases[] = {{4, 10},  {5, 4},  {6, 3},  {7, 3},   {10, 18}, {11, 14}, {13, 7},
                        {14, 6},  {15, 8}, {16, 28}, {17, 16}, {18, 8},  {19, 4},  {20, 4},
                        {21, 8},  {22, 18}, {23, 4}, {24, 6},  {25, 14}, {29, 8},  {30, 4},
                        {31, 4},  {32, 3}, {33, 7},  {34, 3},  {35, 8},  {36, 4},  {38, 14},
                        {39, 3},  {40, 4}, {41, 3},  {43, 4},  {44, 6},  {45, 1},  {46, 16},
                        {47, 2}};
  for (const Case& c : cases) {
    bytes_.clear();
    events_.clear();
    U16(static_cast<uint16_t>(0x8000 | c.type)).Fill(c.payload, 0x11).U16(0x8004);
    LoadStream();
    EXPECT_EQ(ReadTyped(), 2 + c.payload) << c.type;
    ASSERT_EQ(events_.size(), 1u) << c.type;
    EXPECT_EQ(events_[0], std::make_pair(uint32_t{c.type}, kStream + 2));
  }
}

TEST_F(EventTrackStreamTest, SceneSettingsAndTextRecordsCarryTheirOwnLengths) {
  struct Case {
    std::vector<uint8_t> payload;
    uint16_t type;
    uint32_t consumed;
  };
  std::vector<uint8_t> text27(28, 0);
  // The length is the big-endian word in bytes 24 to 27, so the record takes 2 + 28 + 5 = 35
  // bytes. Type 28 has its length at the end of 32 fixed bytes: 2 + 32 + 2 = 36.
  text27[27] = 5;  // L = 5
  text27.insert(text27.end(), {'h', 'e', 'l', 'l', 'o'});
  std::vector<uint8_t> text28(32, 0);
  text28[31] = 2;
  text28.insert(text28.end(), {'h', 0});
  // For type 12 the first payload byte chooses the size: 1 and 2 take 13 bytes, 5 and 6 take 2, 7
  // and 0 take that byte alone.
  const Case cases[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}, 12, 15}, {{2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12, 15},
      {{5, 9}, 12, 4},  {{6, 9}, 12, 4},  {{7}, 12, 3},  {{0}, 12, 3},
      {text27, 27, 35}, {text28, 28, 36},
  };
  for (const Case& c : cases) {
    bytes_.clear();
    events_.clear();
    U16(static_cast<uint16_t>(0x8000 | c.type));
    bytes_.insert(bytes_.end(), c.payload.begin(), c.payload.end());
    LoadStream();
    EXPECT_EQ(ReadTyped(), c.consumed) << c.type;
    EXPECT_EQ(events_.size(), 1u) << c.type;
  }
}

TEST_F(EventTrackStreamTest, RejectedTypesConsumeOnlyTheirHeader) {
  // Types 37, 42, 0, 3 and 48, then a header with all bits set. The cursor passes the two header
  // bytes, the filler behind them stays unread and no event is handed on.
  for (const uint16_t header : {uint16_t{0x8025}, uint16_t{0x802A}, uint16_t{0x8000}, uint16_t{0x8003},
                                uint16_t{0x8030}, uint16_t{0xFFFF}}) {
    bytes_.clear();
    events_.clear();
    U16(header).Fill(20);
    LoadStream();
    EXPECT_EQ(ReadTyped(), 2u) << header;
    EXPECT_TRUE(events_.empty());
  }
}

TEST_F(EventTrackStreamTest, DeferredRecordsAreQueuedAtMostNineteenAFrame) {
  std::vector<uint32_t> headers;
  for (int i = 0; i < 21; ++i) {
    // Taken before the record is appended, because the queue stores the address of the header, not
    // of the payload.
    headers.push_back(Here());
    if (i % 2 == 0) {
      U16(0x8008).U16(0).U8(1).F32(1.0f).F32(2.0f).F32(3.0f);  // 17 bytes
    } else {
      U16(0x801A).U16(0).U8(1).U16(2).U16(1).U16(2).U16(3);  // 3 + a translation transform
    }
  }
  LoadStream();
  // Records past the nineteenth are still consumed in full; otherwise their payloads would be read
  // as headers.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(ReadTyped(), i % 2 == 0 ? 17u : 13u) << i;
  EXPECT_TRUE(events_.empty());
  // The count stops at 19 although the table has a twentieth slot. Records 19 and 20, counted from
  // 0, are both written there, so it ends up holding the last one without being counted.
  EXPECT_EQ(ReadU32(kDeferredCount), 19u);
  for (uint32_t i = 0; i < 19; ++i) EXPECT_EQ(ReadU32(kDeferredTable + 4 * i), headers[i]) << i;
  EXPECT_EQ(ReadU32(kDeferredTable + 4 * 19), headers[20]) << "the 20th and 21st share the last slot";
}

TEST_F(EventTrackStreamTest, TypeNineIsQueuedAndStepsOverItsPrefix) {
  U16(0x8009).U16(3).U8(4).U16(0x8004);
  LoadStream();
  // Two header bytes, two for the node and one for the channel; the next header, 0x8004, follows
  // straight after.
  EXPECT_EQ(ReadTyped(), 5u);
  EXPECT_EQ(ReadU32(kDeferredCount), 1u);
  EXPECT_EQ(ReadU32(kDeferredTable), kStream);
}

TEST_F(EventTrackStreamTest, RecordsThatDoNotFitEndTheStream) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t cut;
  };
  // Each case breaks a different bound. Type 5 needs 4 payload bytes and the cut leaves 3. The
  // text length 0xFFFFFFF0 would wrap if added in 32 bits: 30 + 0xFFFFFFF0 gives 14, which looks
  // as if it fits. The compact transform has kind 9, which the reader refuses.
  const Case cases[] = {
      {"a cut header", {0x80}, 0},
      {"a cut payload", {0x80, 0x0A, 1, 2, 3}, 0},
      {"a payload one byte past the end", {0x80, 0x05, 0, 0, 0, 0}, 1},
      {"a huge inline text", {0x80, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0, 'x'},
       0},
      {"a bad compact transform", {0x80, 0x1A, 0, 0, 0, 0, 9, 0, 0}, 0},
      {"a cut translation record", {0x80, 0x08, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"a cut scene setting", {0x80, 0x0C, 1, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    bytes_ = c.bytes;
    events_.clear();
    LoadStream(c.cut);
    animation::kReadTypedTrackRecord();
    EXPECT_EQ(ReadU32(kCursor), ReadU32(kStreamEnd)) << c.what;
    EXPECT_TRUE(events_.empty()) << c.what;
    EXPECT_EQ(ReadU32(kDeferredCount), 0u) << c.what;
    animation::kReadTypedTrackRecord();  // at the end: nothing more is read
    EXPECT_EQ(ReadU32(kCursor), ReadU32(kStreamEnd)) << c.what;
  }
}

// Each reader reached by its address and by the other name its callers use gives one answer.
TEST_F(EventTrackStreamTest, AliasesReadTheSameRecords) {
  EXPECT_EQ(&animation::kPlayReplayEventRecord, &animation::kReadTypedTrackRecord);
  EXPECT_EQ(&animation::kPlayReplayAnimationState, &animation::kReadNodeFlagRecord);
  EXPECT_EQ(&animation::kPlayReplaySpawn, &animation::kReadNodePlacementRecord);
  EXPECT_EQ(&animation::kPlayReplayObjectTrack, &animation::kReadTrackedNodeRecord);
  EXPECT_EQ(&animation::kResetReplayCursor, &animation::kBeginEventTrackPlayback);
  EXPECT_EQ(&animation::kStartReplay, &animation::kStartEventTrack);
  EXPECT_EQ(&animation::kBuildReplayFileName, &animation::kComposeTrackPath);
  EXPECT_EQ(&animation::kFindReplayTrack, &animation::kFindTrackNodeEntry);
  U16(0x800A).Fill(18).U16(0x800A).Fill(18);
  LoadStream();
  animation::kReadTypedTrackRecord();
  // The second name continues where the first stopped: two records of 20 bytes put the payloads at
  // 2 and 22.
  animation::kPlayReplayEventRecord();
  EXPECT_EQ(ReadU32(kCursor), kStream + 40);
  EXPECT_EQ(events_, (std::vector<std::pair<uint32_t, uint32_t>>{{10, kStream + 2}, {10, kStream + 22}}));
}

TEST_F(EventTrackStreamTest, NothingIsReadWhileNotPlaying) {
  U16(0x800A).Fill(18);
  LoadStream();
  PlantU16(kState, 0);
  animation::kReadTypedTrackRecord();
  animation::kReadNodeFlagRecord(0);
  animation::kReadNodePlacementRecord(0);
  EXPECT_EQ(ReadU32(kCursor), kStream);
  EXPECT_TRUE(events_.empty());
}

// ---- Node records

class NodeRecordTest : public EventTrackStreamTest {
 protected:
  static constexpr uint32_t kNode = 0x82620000;
  static constexpr uint32_t kObject = 0x82620100;
  static constexpr uint32_t kLayerRecord = 0x82620200;
  static constexpr uint32_t kAnimState = 0x82620300;
  static constexpr uint32_t kChannels = 0x82620600;
  static constexpr uint32_t kChannelNode0 = 0x82621000;
  static constexpr uint32_t kChannelNode1 = 0x82621080;

  void SetUp() override {
    EventTrackStreamTest::SetUp();
    // The chain the readers follow: the node, kind 2 for a game object, leads to the object, whose
    // first two words lead to the animation state and the layer record. The state holds the
    // channel array at +148 and its count at +152; entries are 140 bytes apart and begin with the
    // channel's node.
    PlantU32(kNode, 2);
    PlantU32(kNode + 4, kObject);
    PlantU32(kObject, kAnimState);
    PlantU32(kObject + 4, kLayerRecord);
    PlantU8(kLayerRecord + 41, 0x10);
    PlantU32(kAnimState + 148, kChannels);
    PlantU32(kAnimState + 152, 2);
    PlantU32(kChannels, kChannelNode0);
    PlantU32(kChannels + 140, kChannelNode1);
    PlantU32(kChannelNode0 + 48, 0xFFFF);
    PlantU32(kChannelNode1 + 48, 0x100);
    // This double and the next log the status byte as it is during the call, which makes the order
    // of flag changes and calls testable.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(0x8211C1A0, [this](uint32_t n, uint32_t a, uint32_t b) {
      Log("evaluate " + std::to_string(n == kNode) + std::to_string(a) + std::to_string(b) + " status " +
          std::to_string(ReadU8(kLayerRecord + 41)));
      return 1u;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821198B0, [this](uint32_t n, uint32_t o) {
      Log("release " + std::to_string(n == kNode && o == kObject) + " status " +
          std::to_string(ReadU8(kLayerRecord + 41)));
    });
  }
};

// Status starts at 0x10. Bit 0x04 is set before the evaluation, which therefore sees 20, and
// cleared before the release, which sees 16. Hiding clears 0x83, so 0xFFFF becomes 0xFF7C; showing
// sets the same bits, so 0x100 becomes 0x183.
TEST_F(NodeRecordTest, FlagRecordDrivesShowsAndHidesTheObject) {
  U16(0x0F00).U16(0).U8(0).U8(1).U16(0x8004);
  LoadStream();
  PlantU16(EventTrackTest::kState, 2);
  animation::kReadNodeFlagRecord(kNode);
  EXPECT_EQ(ReadU32(kCursor), kStream + 6);
  EXPECT_EQ(log_, (std::vector<std::string>{"evaluate 100 status 20", "release 1 status 16"}));
  EXPECT_EQ(ReadU32(kChannelNode0 + 48), 0xFF7Cu) << "node A hidden";
  EXPECT_EQ(ReadU32(kChannelNode1 + 48), 0x183u) << "node B shown";
}

TEST_F(NodeRecordTest, ChannelIndicesBeyondTheObjectsChannelNodesAreSkipped) {
  // What lies just past the two channel nodes looks like a third one; it is not the object's.
  constexpr uint32_t kBeyond = 0x82621100;
  PlantU32(kChannels + 280, kBeyond);
  PlantU32(kBeyond + 48, 0x100);
  // Both indices are out of range, yet their bytes are consumed: 2 + 2 + 1 + 1 = 6. With 0x0800
  // alone one index byte follows, giving 5.
  U16(0x0C00).U16(0).U8(2).U8(0xFF);
  LoadStream();
  PlantU16(EventTrackTest::kState, 2);
  animation::kReadNodeFlagRecord(kNode);
  EXPECT_EQ(ReadU32(kCursor), kStream + 6);
  EXPECT_EQ(ReadU32(kChannelNode0 + 48), 0xFFFFu);
  EXPECT_EQ(ReadU32(kChannelNode1 + 48), 0x100u);
  EXPECT_EQ(ReadU32(kBeyond + 48), 0x100u) << "nothing past the array";
  bytes_.clear();
  U16(0x0800).U16(0).U8(2);
  LoadStream();
  PlantU16(EventTrackTest::kState, 2);
  animation::kReadNodeFlagRecord(kNode);
  EXPECT_EQ(ReadU32(kCursor), kStream + 5);
  EXPECT_EQ(ReadU32(kBeyond + 48), 0x100u) << "index 2 of two channel nodes";
}

TEST_F(NodeRecordTest, FlagRecordWithoutAGameObjectOnlyConsumes) {
  PlantU32(kNode, 1);
  U16(0x0F00).U16(0).U8(0).U8(1);
  LoadStream();
  PlantU16(EventTrackTest::kState, 2);
  animation::kReadNodeFlagRecord(kNode);
  animation::kReadNodeFlagRecord(0);
  // The node kind decides whether the record is applied, not whether it is consumed. The second
  // call, with node 0, finds the stream used up.
  EXPECT_EQ(ReadU32(kCursor), kStream + 6);
  EXPECT_TRUE(log_.empty());
}

TEST_F(NodeRecordTest, PlacementRecordSpawnsAtThePositionAndEndsTheObject) {
  PlantU32(0x82C07D80, 0x82630000);  // the world root
  PlantU32(0x82C06820, 0x82630100);  // the main-object record
  PlantU32(0x82630104, 0x82630200);
  PlantFloat(0x82005388, 1.0f);
  // Fills a kind 1 transform with a 4x4 identity: indices 0, 5, 10 and 15 are the diagonal. The
  // spawn then sees kind 2, so the reader writes the position and changes the kind.
  RegisterDouble<void(uint32_t)>(0x8221BF90, [this](uint32_t t) {
    PlantU32(t, 1);
    for (int k = 0; k < 16; ++k) PlantFloat(t + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
  });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x82129318, [this](uint32_t key, uint32_t parent, uint32_t owner, uint32_t unused, uint32_t t, uint32_t slot) {
        Log("spawn " + std::to_string(key) + " " + std::to_string(parent == 0x82630000) +
            std::to_string(owner == 0x82630200) + std::to_string(unused) + " kind " + std::to_string(ReadU32(t)) +
            " at " + std::to_string(static_cast<int>(ReadFloat(t + 52))) + "," +
            std::to_string(static_cast<int>(ReadFloat(t + 56))) + "," +
            std::to_string(static_cast<int>(ReadFloat(t + 60))) + "," +
            std::to_string(static_cast<int>(ReadFloat(t + 64))) + " slot " + std::to_string(slot));
        return 0u;
      });
  RegisterDouble<void(uint32_t)>(0x82126C30, [this](uint32_t o) { Log("end " + std::to_string(o == kObject)); });
  // Header, index, slot 7, key 42 and three floats make 2 + 2 + 2 + 4 + 12 = 22 bytes. The second
  // record is 6 bytes long and ends the object.
  U16(0x1100).U16(0).U16(7).U32(42).F32(1.0f).F32(2.0f).F32(3.0f);
  U16(0x1200).U16(0).U16(0);
  LoadStream();
  PlantU16(EventTrackTest::kState, 2);
  animation::kReadNodePlacementRecord(kNode);
  EXPECT_EQ(ReadU32(kCursor), kStream + 22);
  EXPECT_EQ(ReadU8(kLayerRecord + 41), 0x12u);
  animation::kReadNodePlacementRecord(kNode);
  EXPECT_EQ(ReadU32(kCursor), kStream + 28);
  EXPECT_EQ(log_, (std::vector<std::string>{"spawn 42 110 kind 2 at 1,2,3,1 slot 7", "end 1"}));
}

TEST_F(NodeRecordTest, CutNodeRecordsEndTheStream) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool placement;
  };
  // Each record lacks bytes at its end, such as the first with 5 of the 6 that 0x0C00 needs. The
  // size has to be checked before the record acts, since the log must stay empty.
  const Case cases[] = {{{0x0C, 0x00, 0, 0, 0}, false}, {{0x01, 0x00, 0}, false},
                        {{0x11, 0x00, 0, 0, 0, 7, 0, 0, 0}, true}, {{0x12, 0x00, 0, 0, 0}, true}};
  for (const Case& c : cases) {
    bytes_ = c.bytes;
    LoadStream();
    PlantU16(EventTrackTest::kState, 2);
    if (c.placement) {
      animation::kReadNodePlacementRecord(kNode);
    } else {
      animation::kReadNodeFlagRecord(kNode);
    }
    EXPECT_EQ(ReadU32(kCursor), ReadU32(kStreamEnd));
    EXPECT_TRUE(log_.empty());
  }
}

// ---- Tracked node records

class TrackedNodeRecordTest : public NodeRecordTest {
 protected:
  static constexpr uint32_t kLocal = 0x82622000;
  static constexpr uint32_t kGlobal = 0x82622100;
  static constexpr uint32_t kList = 0x82622200;
  static constexpr uint32_t kEntry = 0x82622300;

  void SetUp() override {
    NodeRecordTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantU32(kNode + 32, kLocal);
    PlantU32(kNode + 36, kGlobal);
    PlantU32(kNode + 44, 0x8);
    PlantU32(kList, kEntry);
    PlantU32(kList + 4, kEntry);
    PlantU32(kList + 8, 1);
    PlantU32(kEntry + 4, kNode);
    PlantU32(kListHead, kList);
    // The counter and the track time start off zero so that adding can be told from setting: one
    // frame end gives 5 and 100 + 16 = 116.
    PlantU32(kPositionCounter, 4);
    PlantU32(kTrackTime, 100);
  }
  // Value k of the sixteen behind the kind word; 12 to 14 are the translation.
  float At(uint32_t t, int k) const { return ReadFloat(t + 4 + 4 * k); }
};

TEST_F(TrackedNodeRecordTest, PlacementOpacityAndFrameEndAreApplied) {
  // A position and an identity transform, ending a frame of 16 ms.
  U16(0x0041).U8(0).F32(1.0f).F32(2.0f).F32(3.0f).U16(1).U16(16);
  // With a wide index: a translation (1, 0, 0) moved by the last position, opacity 254.
  U16(0x2088).U16(0).U16(2).U16(0x3C00).U16(0).U16(0).U8(254);
  // An opacity of 255 sets flag 8 again after 254 has cleared it.
  U16(0x0008).U8(0).U8(255);
  LoadStream();
  PlantU16(EventTrackTest::kState, 2);
  animation::kReadTrackedNodeRecord(kNode);
  EXPECT_EQ(ReadU32(kCursor), kStream + 19);
  EXPECT_EQ(ReadU32(kLocal), 2u);
  EXPECT_EQ(At(kLocal, 0), 1.0f);
  EXPECT_EQ(At(kLocal, 12), 1.0f);
  EXPECT_EQ(At(kLocal, 13), 2.0f);
  EXPECT_EQ(At(kLocal, 14), 3.0f);
  EXPECT_EQ(At(kLocal, 15), 1.0f);
  EXPECT_EQ(ReadBytes(kGlobal, 84), ReadBytes(kLocal, 84));
  EXPECT_EQ(ReadFloat(kEntry + 12), 1.0f);
  EXPECT_EQ(ReadFloat(kEntry + 20), 3.0f);
  EXPECT_EQ(ReadU32(kPositionCounter), 5u);
  EXPECT_EQ(ReadU32(kTrackTime), 116u);
  animation::kReadTrackedNodeRecord(kNode);
  EXPECT_EQ(ReadU32(kCursor), kStream + 19 + 13);
  // The record's translation is added to the position kept in the entry: (1, 0, 0) + (1, 2, 3) =
  // (2, 2, 3), which then replaces the kept one.
  EXPECT_EQ(At(kLocal, 12), 2.0f);
  EXPECT_EQ(At(kLocal, 13), 2.0f);
  EXPECT_EQ(At(kLocal, 14), 3.0f);
  EXPECT_EQ(ReadFloat(kEntry + 12), 2.0f) << "the moved translation is kept";
  EXPECT_EQ(ReadFloat(kNode + 72), 254.0f);
  EXPECT_EQ(ReadU32(kNode + 44), 0u);
  EXPECT_EQ(ReadU8(kEntry + 70), 254u);
  // The second record's header has no frame-end bit 0x01, so the counter stays.
  EXPECT_EQ(ReadU32(kPositionCounter), 5u);
  animation::kReadTrackedNodeRecord(kNode);
  EXPECT_EQ(ReadU32(kNode + 44), 8u);
}

TEST_F(TrackedNodeRecordTest, NothingIsReadBeforePlaybackBegins) {
  U16(0x0011).U8(0).F32(1.0f).F32(2.0f).F32(3.0f).U16(16);
  LoadStream();
  // Either condition holds the reader back: first a countdown still running, then a playback state
  // of 0.
  PlantU32(kCountdown, 2);
  animation::kReadTrackedNodeRecord(kNode);
  PlantU32(kCountdown, 0);
  PlantU16(EventTrackTest::kState, 0);
  animation::kReadTrackedNodeRecord(kNode);
  EXPECT_EQ(ReadU32(kCursor), kStream);
  EXPECT_EQ(ReadU32(kPositionCounter), 4u);
}

TEST_F(TrackedNodeRecordTest, CutRecordsAreNotApplied) {
  const std::vector<std::vector<uint8_t>> cases = {
      {0x00, 0x11, 0, 0, 0, 0},                 // a position cut short
      {0x00, 0x80, 0, 0x00, 0x09},              // a bad compact transform
      {0x00, 0x01, 0},                          // no room for the duration
      {0x20, 0x00, 0},                          // a cut wide index
  };
  for (const auto& bytes : cases) {
    bytes_ = bytes;
    LoadStream();
    PlantU16(EventTrackTest::kState, 2);
    // Kind 7 marks the local transform as untouched; it must survive even where the first part of
    // a record could be read.
    PlantU32(kLocal, 7);
    animation::kReadTrackedNodeRecord(kNode);
    EXPECT_EQ(ReadU32(kCursor), ReadU32(kStreamEnd));
    EXPECT_EQ(ReadU32(kLocal), 7u);
    EXPECT_EQ(ReadU32(kPositionCounter), 4u);
  }
}

}  // namespace
