// The event track's frame player over assembled streams: the start countdown, the end (with the
// skippable end, the pending level), the clock (waiting ahead, playing through frames behind,
// free-run), the node records' dispatch, the deferred channel records, and hostile streams.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion_animation_event_track_player_fixture.h"
#include "motion/animation/evaluation/evaluation_records.h"

namespace tavo::test {
namespace {

using Calls = std::vector<std::string>;

// Runs the event track's player one frame at a time over record streams assembled in guest memory.
// A test adds objects and records, starts playback with Begin, plants the state words it wants to
// vary, and calls Frame, whose result is 1 while the track goes on and 0 once it has ended. What
// the player did shows in calls_, the ordered log of the functions it called, in waits_, and in
// the guest words read back. Begin puts the cursor on the first record, so a different cursor is
// planted afterwards.
class EventTrackPlayerTest : public EventTrackFixture {};

// ---- Start countdown and end -------------------------------------------------------------------

TEST_F(EventTrackPlayerTest, CountdownOfTwoStartsPlaybackInTheSecondFrameWithoutReading) {
  // Three frames are needed: the first takes the countdown from 2 to 1 and calls nothing, the
  // second takes it to 0 and begins playback, and the third reads the first record. All three
  // return 1, so a pending start cannot be taken for an ended track.
  AddObjects(1);
  EndOfFrame(0, 16);
  PlantStream();
  PlantU32(kCursor, 0);
  PlantU32(kCountdown, 2);
  PlantU32(kEngineClockWord, 500);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(ReadU32(kCountdown), 1u);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(ReadU32(kCountdown), 0u);
  EXPECT_EQ(calls_, Calls{"begin"});
  EXPECT_EQ(ReadU32(kCursor), kStream);  // no record read yet
  EXPECT_EQ(ReadU32(kStartClock), 500u);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(Count("update " + Hex(ObjectNode(0))), 1);
}

TEST_F(EventTrackPlayerTest, AtTheEndPositionTheTrackStopsBeforeReading) {
  AddObjects(1);
  EndOfFrame(0, 16);
  Begin();
  PlantU32(kEndPosition, 7);
  PlantU32(kPosition, 7);
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(calls_, Calls{"stop"});
  EXPECT_EQ(ReadU32(kCursor), kStream);
}

// Position 4 lies past the end position 3, so the end is reached at or beyond that value, not just
// on it. The stop has to come before the level request, and clearing the name's first byte leaves
// no level pending.
TEST_F(EventTrackPlayerTest, TheEndGoesToThePendingLevelAfterStoppingAndClearsTheName) {
  AddObjects(1);
  Begin();
  PlantString(kPendingLevel, "CITY02");
  PlantU32(kEndPosition, 3);
  PlantU32(kPosition, 4);
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(calls_, (Calls{"stop", "level CITY02 0"}));
  EXPECT_EQ(ReadU8(kPendingLevel), 0u);
}

TEST_F(EventTrackPlayerTest, QuitOnEndRequestsTheQuitBeforeTheTeardownAndThenThePendingLevel) {
  // The track's own stop: quit-on-end cleared and engine mode 2 asked for, then the teardown.
  constexpr uint32_t kStop = 0x82114DE8;
  const vdk::GuestFunction stop = vdk::guest::Registry::Global().Find(kStop);
  if (stop == nullptr) GTEST_SKIP() << "the track's stop is not registered in this build";
  // Puts the registered stop at its address, so its own steps appear in the log: mode 2 and
  // teardown stand where the other tests see a single stop.
  RegisterRaw(kStop, stop);
  RegisterDouble(engine::game::kSetEngineMode,
                 [this](uint8_t mode) { calls_.push_back("mode " + std::to_string(mode)); });
  RegisterDouble(engine::game::kRestartRunningLevel, [this] { calls_.push_back("teardown"); });
  AddObjects(1);
  Begin();
  PlantU16(0x82876330, 1);
  PlantString(kPendingLevel, "HUB");
  PlantU32(kEndPosition, 2);
  PlantU32(kPosition, 2);
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(calls_, (Calls{"mode 2", "teardown", "level HUB 0"}));
  EXPECT_EQ(ReadU16(0x82876330), 0u);
  EXPECT_EQ(ReadU16(kPlaybackState), 0u);
}

TEST_F(EventTrackPlayerTest, ASkippableTrackEndsInTheFirstFrameAboveSixty) {
  struct Case {
    uint32_t skippable;
    uint32_t position;
    uint32_t result;
  };
  // Position 60 still plays and 61 ends, so the limit is exclusive. With the skippable word at 0,
  // position 61 plays on. The value 0x100 has a zero low byte and still ends the track, which
  // shows that the whole word is tested.
  for (const Case c : {Case{1, 60, 1}, Case{1, 61, 0}, Case{0, 61, 1}, Case{0x100, 200, 0}}) {
    calls_.clear();
    stream_.clear();
    AddObjects(1);
    EndOfFrame(0, 16);
    Begin();
    PlantU32(kSkippable, c.skippable);
    PlantU32(kPosition, c.position);
    EXPECT_EQ(Frame(), c.result) << c.skippable << " " << c.position;
    EXPECT_EQ(Count("stop"), c.result == 0 ? 1 : 0);
  }
}

// The position is compared with the end before a frame plays. The first call goes from 0 to 1,
// which equals the end, yet returns 1; the second stops at once. The second end-of-frame record is
// there to be left unread, so a single update proves it.
TEST_F(EventTrackPlayerTest, TheFramePlayingToTheEndPositionReturnsOneAndTheNextEndsTheTrack) {
  AddObjects(1);
  EndOfFrame(0, 16);
  EndOfFrame(0, 16);
  Begin();
  PlantU32(kFreeRun, 1);
  PlantU32(kEndPosition, 1);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(ReadU32(kPosition), 1u);
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(Count("update " + Hex(ObjectNode(0))), 1);
  EXPECT_EQ(Count("stop"), 1);
}

// ---- The clock ---------------------------------------------------------------------------------

TEST_F(EventTrackPlayerTest, FreeRunPlaysExactlyToTheNextEndOfFrame) {
  AddObjects(2);
  NodeRecord(0);
  Event11();
  EndOfFrame(1, 16);
  const uint32_t second = StreamOffset();
  EndOfFrame(0, 16);
  Begin();
  PlantU32(kFreeRun, 1);
  PlantU32(kEngineClockWord, 1000 + 5000);  // far behind: free-run ignores the clock
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(calls_, (Calls{"update " + Hex(ObjectNode(0)), "typed 11", "update " + Hex(ObjectNode(1))}));
  EXPECT_EQ(ReadU32(kCursor), kStream + second);
  EXPECT_EQ(ReadU32(kPosition), 1u);
  EXPECT_EQ(ReadU32(kTrackTime), 16u);
  EXPECT_TRUE(waits_.empty());
}

// The track stands at 40 ms and the clock at 1025 - 1000 = 25 ms, so the player waits 15 ms before
// it plays the frame. That frame then adds its 16 ms, giving 56.
TEST_F(EventTrackPlayerTest, AheadOfTheClockTheFrameWaitsTheDifferenceFirst) {
  AddObjects(1);
  EndOfFrame(0, 16);
  Begin(1000);
  PlantU32(kTrackTime, 40);
  PlantU32(kEngineClockWord, 1025);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(waits_, std::vector<uint32_t>{15});
  EXPECT_EQ(ReadU32(kTrackTime), 56u);
}

TEST_F(EventTrackPlayerTest, BehindTheClockFramesArePlayedThroughWithOnlyTheLastDeferredRecords) {
  // 50 ms behind with 16 ms frames: frames end at 16, 32 and 48 (behind: effects and sound run,
  // their deferred records are dropped), the fourth ends at 64 and its record is applied.
  AddObjects(1);
  for (int frame = 0; frame < 5; ++frame) {
    Translation(0, 0, static_cast<float>(frame), 0, 0);
    EndOfFrame(0, 16);
  }
  Begin(1000);
  PlantU32(kEngineClockWord, 1050);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(ReadU32(kPosition), 4u);
  EXPECT_EQ(Count("effects"), 3);
  EXPECT_EQ(Count("sound"), 3);
  EXPECT_EQ(Count("typed 8"), 4);
  // Frame n carries x = n, so 3.0 comes from the fourth frame. All four records were read, but
  // those of frames 0 to 2 were dropped, and the object is refreshed once.
  EXPECT_EQ(ReadFloat(ChannelTransform(0, 0) + 52), 3.0f);
  EXPECT_EQ(Count("refresh " + Hex(ObjectNode(0))), 1);
  EXPECT_EQ(ReadU32(kDeferredCount), 0u);
  EXPECT_TRUE(waits_.empty());
}

TEST_F(EventTrackPlayerTest, AFrameEndingExactlyOnTheClockIsNotBehind) {
  // Elapsed 48 ms with 16 ms frames: the frames ending at 16 and 32 are behind, the one ending
  // at 48 is in step.
  AddObjects(1);
  for (int frame = 0; frame < 5; ++frame) EndOfFrame(0, 16);
  Begin(1000);
  PlantU32(kEngineClockWord, 1048);
  EXPECT_EQ(Frame(), 1u);
  // Counting a frame that ends level with the clock as behind would play a fourth one and give
  // position 4 with three effects passes.
  EXPECT_EQ(ReadU32(kPosition), 3u);
  EXPECT_EQ(Count("effects"), 2);
}

// ---- Node records ------------------------------------------------------------------------------

TEST_F(EventTrackPlayerTest, AnUpdatedObjectIsMarkedDrivenAndStampedWithThePreviousFrame) {
  AddObjects(1);
  EndOfFrame(0, 16);
  Begin();
  PlantU32(kEngineFrame, 900);
  // The planted 0x81 shows that just bit 0x04 is set and the others are kept: 0x81 becomes 0x85.
  // The frame stamp is 900 - 1 = 899.
  PlantU8(ObjectNode(0) + 0xA0 + 41, 0x81);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(ReadU8(ObjectNode(0) + 0xA0 + 41), 0x85);
  EXPECT_EQ(ReadU32(ObjectNode(0) + 0xA0 + 20), 899u);
}

// Bit 0x4000 belongs to the index word and is stripped before the lookup, so 0x4002 means node 2
// with a mark call first. A header without reader bits leads to the object update, and the
// end-of-frame record with 0x0800 goes through the flag reader while still closing the frame.
TEST_F(EventTrackPlayerTest, TheHeaderChoosesTheReaderAndAMarkedIndexMarksTheNodeFirst) {
  AddObjects(3);
  NodeRecord(0x4000 + 2, 0x0100);  // marked, flag reader
  NodeRecord(1, 0x1200);           // placement reader
  NodeRecord(0x4000 + 0);          // marked, object update
  EndOfFrame(2, 16, 0x0800);
  Begin();
  PlantU32(kFreeRun, 1);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(calls_, (Calls{"mark " + Hex(ObjectNode(2)), "flags " + Hex(ObjectNode(2)),
                           "placement " + Hex(ObjectNode(1)), "mark " + Hex(ObjectNode(0)),
                           "update " + Hex(ObjectNode(0)), "flags " + Hex(ObjectNode(2))}));
}

// Index 299 is 0x12B. Cut to its low byte it would be 43, a node that exists here, and the update
// would land on the wrong object.
TEST_F(EventTrackPlayerTest, ASixteenBitNodeIndexAddressesTheListBeyondByteRange) {
  AddObjects(300);
  EndOfFrame(299, 16);
  Begin();
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(calls_, Calls{"update " + Hex(ObjectNode(299))});
}

// ---- Deferred channel records ------------------------------------------------------------------

TEST_F(EventTrackPlayerTest, ATranslationRecordMakesAnIdentityLocalTransformATranslation) {
  AddObjects(2);
  Translation(1, 1, 1.5f, -2.0f, 8.25f);
  EndOfFrame(1, 16);
  Begin();
  EXPECT_EQ(Frame(), 1u);
  const uint32_t t = ChannelTransform(1, 1);
  EXPECT_EQ(ReadU32(t), 2u);
  EXPECT_EQ(ReadFloat(t + 52), 1.5f);
  EXPECT_EQ(ReadFloat(t + 56), -2.0f);
  EXPECT_EQ(ReadFloat(t + 60), 8.25f);
  EXPECT_EQ(ReadFloat(t + 64), 1.0f);
  EXPECT_EQ(ReadU32(ChannelTransform(1, 0)), 1u);
  // The channel's node, then each child of the object node, then the object node's subtree.
  const Calls after(calls_.end() - 3, calls_.end());
  EXPECT_EQ(after, (Calls{"stamp " + Hex(ChannelNode(1, 1)), "subtree " + Hex(ChildNode(1)),
                          "refresh " + Hex(ObjectNode(1))}));
  EXPECT_EQ(ReadU32(kCursor), kStream + 17 + 5);  // the cursor is put back after the pass
  EXPECT_EQ(ReadU32(kDeferredCount), 0u);
}

TEST_F(EventTrackPlayerTest, ATranslationKeepsTheKindOfATransformThatIsNoIdentity) {
  AddObjects(1);
  PlantU32(ChannelTransform(0, 0), 5);
  Translation(0, 0, 4, 5, 6);
  EndOfFrame(0, 16);
  Begin();
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(ReadU32(ChannelTransform(0, 0)), 5u);
  EXPECT_EQ(ReadFloat(ChannelTransform(0, 0) + 60), 6.0f);
}

TEST_F(EventTrackPlayerTest, AHalfTransformRecordIsReadAtItsPayloadAndExpandedIntoTheLocal) {
  AddObjects(1);
  HalfTranslation(0, 1, 0x3C00, 0x4000, 0xC000);
  EndOfFrame(0, 16);
  Begin();
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(Count("expand " + Hex(ChannelTransform(0, 1))), 1);
  // The expander receives the halves as raw bits: 1.0, 2.0 and -2.0 in half precision. A read that
  // began a byte or a word off the payload would show here as other values.
  EXPECT_EQ(expanded_, (std::vector<uint32_t>{0x3C00, 0x4000, 0xC000}));
  EXPECT_EQ(ReadU32(ChannelTransform(0, 1)), 2u);
}

TEST_F(EventTrackPlayerTest, TwentyDeferredRecordsInAFrameApplyTheFirstNineteen) {
  AddObjects(20);
  for (uint16_t i = 0; i < 20; ++i) Translation(i, 0, 10.0f + i, 0, 0);
  EndOfFrame(0, 16);
  Begin();
  EXPECT_EQ(Frame(), 1u);
  for (uint32_t i = 0; i < 19; ++i) {
    EXPECT_EQ(ReadFloat(ChannelTransform(i, 0) + 52), 10.0f + static_cast<float>(i)) << i;
  }
  EXPECT_EQ(ReadU32(ChannelTransform(19, 0)), 1u);  // slot 19 is overwritten and not counted
  EXPECT_EQ(ReadU32(kDeferredCount), 0u);
}

TEST_F(EventTrackPlayerTest, AnUnsupportedRecordTrapsAndWritesNoTransformButRefreshes) {
  AddObjects(1);
  // Queues the record by hand: slot 0 points at the stream's first bytes, a type 9 record for node
  // 0, channel 1. The cursor is planted behind it once Begin has reset it, so the record is met in
  // the deferred pass alone.
  PlantU32(kDeferredTable, kStream);
  PlantU32(kDeferredCount, 1);
  U16(0x8009);
  U16(0);
  Byte(1);
  const uint32_t end = StreamOffset();
  EndOfFrame(0, 16);
  Begin();
  PlantU32(kCursor, kStream + end);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(ReadU32(ChannelTransform(0, 1)), 1u);
  EXPECT_EQ(Count("stamp " + Hex(ChannelNode(0, 1))), 1);
  EXPECT_EQ(Count("refresh " + Hex(ObjectNode(0))), 1);
}

// ---- Hostile streams ---------------------------------------------------------------------------

TEST_F(EventTrackPlayerTest, ANodeIndexBeyondTheListEndsTheTrackWithoutTouchingANode) {
  // Index 3 is the first past a list of three, 0x4007 is node 7 with the mark bit, and 0xFFFF is
  // the largest. The log holds a stop and no mark, so the lookup has to fail before the node is
  // marked.
  for (const uint32_t index : {3u, 0x4000u + 7u, 0xFFFFu}) {
    calls_.clear();
    stream_.clear();
    PlantU16(kPlaybackState, 2);
    AddObjects(3);
    EndOfFrame(index, 16);
    Begin();
    EXPECT_EQ(Frame(), 0u) << index;
    EXPECT_EQ(calls_, Calls{"stop"}) << index;
  }
}

TEST_F(EventTrackPlayerTest, ASelfLinkedEntryEndsTheList) {
  AddObjects(3);
  // Entries are 72 bytes apart and begin with their link. The record asks for index 1, the
  // self-linked entry itself, which is taken as the end of the list and not as its last node.
  PlantU32(kEntries + 72, kEntries + 72);  // entry 1 links to itself
  EndOfFrame(1, 16);
  Begin();
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(calls_, Calls{"stop"});
}

// A record that nothing consumes gives the loop no next record to go on to, so the frame has to
// end the track. The first half uses node kind 1 in place of the game object's 2, the second a
// typed record in state 1.
TEST_F(EventTrackPlayerTest, ARecordNoReaderConsumesEndsTheTrack) {
  // A node that is no game object gets no update; a typed record read while the playback state
  // is not 2 is not read.
  AddObjects(2);
  PlantU32(ObjectNode(1), 1);
  EndOfFrame(1, 16);
  Begin();
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(calls_, Calls{"stop"});

  calls_.clear();
  stream_.clear();
  Event11();
  Begin();
  PlantU16(kPlaybackState, 1);
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(calls_, Calls{"stop"});
}

TEST_F(EventTrackPlayerTest, PlaybackWithoutAStreamIsRefused) {
  AddObjects(1);
  Begin();
  PlantU32(kStreamStart, 0);
  PlantU32(kCursor, 0);
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(calls_, Calls{"stop"});
}

TEST_F(EventTrackPlayerTest, TheRecordLoopStopsAtTheStreamsEnd) {
  // A stream of updates without an end of frame, running into the end of its 2,048,000 bytes;
  // and a cursor outside the stream.
  AddObjects(1);
  const uint32_t end = kStream + 2048000;
  // Nine plain update records of three bytes, a zero header and index byte 0, fill end - 29 up to
  // end - 2. They account for the nine updates; the two bytes left hold a header whose index would
  // lie outside.
  for (uint32_t at = end - 29; at < end - 2; at += 3) {
    PlantU16(at, 0);
    PlantU8(at + 2, 0);
  }
  PlantU16(end - 2, 0);  // the last header would need its index byte past the end
  Begin();
  PlantU32(kCursor, end - 29);
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(Count("update " + Hex(ObjectNode(0))), 9);
  EXPECT_EQ(Count("stop"), 1);

  // One cursor just before the stream, one on its end, and one where adding the two header bytes
  // wraps round to 0, which a bound checked by addition would let through.
  for (const uint32_t cursor : {kStream - 2, end, 0xFFFFFFFEu}) {
    calls_.clear();
    PlantU16(kPlaybackState, 2);
    PlantU32(kCursor, cursor);
    EXPECT_EQ(Frame(), 0u) << cursor;
    EXPECT_EQ(calls_, Calls{"stop"}) << cursor;
  }
}

TEST_F(EventTrackPlayerTest, DeferredRecordsBeyondTheObjectsChannelsOrTheListChangeNothing) {
  AddObjects(2);
  // Past object 0's two channel nodes lies what would pass for a third, with a transform.
  constexpr uint32_t kDecoy = kChannelArea + 0x300000;
  // Slot 2 of object 0's channel array, at a stride of 140 bytes. An index not held against the
  // object's count of two would reach the decoy and turn its kind from 1 to 2.
  PlantU32(ObjectNode(0) + 0x200 + 140 * 2, kDecoy);
  PlantU32(kDecoy + 32, kDecoy + 0x80);
  PlantU32(kDecoy + 0x80, 1);
  Translation(0, 2, 1, 2, 3);     // channel 2 of an object with two
  Translation(0, 200, 1, 2, 3);
  Translation(5, 0, 1, 2, 3);     // node 5 of a list of two
  PlantU32(ObjectNode(1) + 0x120 + 148, 0);  // an object without channel nodes
  Translation(1, 0, 1, 2, 3);
  EndOfFrame(0, 16);
  Begin();
  EXPECT_EQ(Frame(), 1u);
  for (uint32_t i = 0; i < 2; ++i) {
    for (uint32_t c = 0; c < kChannels; ++c) EXPECT_EQ(ReadU32(ChannelTransform(i, c)), 1u);
  }
  EXPECT_EQ(ReadU32(kDecoy + 0x80), 1u);
  EXPECT_EQ(Count("refresh " + Hex(ObjectNode(0))), 0);
  EXPECT_EQ(Count("refresh " + Hex(ObjectNode(1))), 0);
}

TEST_F(EventTrackPlayerTest, AForgedDeferredTableIsReadOnlyWithinItsSlotsAndTheStream) {
  AddObjects(1);
  const uint32_t frame_end = StreamOffset();
  EndOfFrame(0, 16);
  const uint32_t translation = StreamOffset();
  Translation(0, 0, 7, 7, 7);
  Translation(0, 1, 7, 7, 7);
  for (const uint32_t count : {21u, 0xFFFFFFFFu}) {
    Begin();
    PlantU32(kCursor, kStream + frame_end);
    PlantU32(kDeferredCount, count);
    for (uint32_t i = 0; i < 20; ++i) PlantU32(kDeferredTable + 4 * i, 0x10 + i);  // outside
    PlantU32(kDeferredTable + 4 * 19, kStream + 2048000 - 4);  // its payload past the end
    // This record is well formed, so a loop that followed the planted count of 21 would apply it
    // and turn channel 0 into kind 2.
    PlantU32(kDeferredTable + 4 * 20, kStream + translation);  // a 21st slot is never read
    PlantU32(kDeferredTable + 4 * 21, kStream + translation + 17);
    EXPECT_EQ(Frame(), 1u) << count;
    EXPECT_EQ(Count("refresh " + Hex(ObjectNode(0))), 0) << count;
    EXPECT_EQ(ReadU32(ChannelTransform(0, 0)), 1u) << count;
    EXPECT_EQ(ReadU32(ChannelTransform(0, 1)), 1u) << count;
    EXPECT_EQ(ReadU32(kDeferredCount), 0u) << count;
  }
}

TEST_F(EventTrackPlayerTest, ATranslationWhosePayloadRunsPastTheStreamIsNotApplied) {
  AddObjects(1);
  EndOfFrame(0, 16);
  Begin();
  const uint32_t record = kStream + 2048000 - 10;  // header, node 0, channel 0, 5 payload bytes
  PlantU16(record, 0x8008);
  PlantU16(record + 2, 0);
  PlantU8(record + 4, 0);
  PlantU32(kDeferredTable, record);
  PlantU32(kDeferredCount, 1);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(ReadU32(ChannelTransform(0, 0)), 1u);
  EXPECT_EQ(Count("refresh " + Hex(ObjectNode(0))), 0);
}

// ---- The names ---------------------------------------------------------------------------------

TEST_F(EventTrackPlayerTest, EachNameOfTheFramePlayerGivesOneAnswer) {
  namespace a = motion::animation;
  static_assert(a::kStepSequencePlayback.kAddress == 0x82117B18);
  static_assert(a::kRunReplayFrame.kAddress == 0x82117B18);
  struct Name {
    const char* name;
    uint32_t (*call)();
  };
  // Captureless lambdas turn into plain function pointers, so the three entries can share one
  // table whatever their own types are.
  const Name names[] = {{"RunEventTrackFrame", [] { return a::kRunEventTrackFrame(); }},
                        {"StepSequencePlayback", [] { return a::kStepSequencePlayback(); }},
                        {"RunReplayFrame", [] { return a::kRunReplayFrame(); }}};
  for (const Name& n : names) {
    calls_.clear();
    stream_.clear();
    AddObjects(1);
    Translation(0, 0, 2, 3, 4);
    EndOfFrame(0, 16);
    Begin();
    PlantU32(ChannelTransform(0, 0), 1);
    EXPECT_EQ(n.call(), 1u) << n.name;
    EXPECT_EQ(ReadFloat(ChannelTransform(0, 0) + 56), 3.0f) << n.name;
    EXPECT_EQ(ReadU32(kPosition), 1u) << n.name;
  }
}

}  // namespace
}  // namespace tavo::test
