// The source players: construction on a loaded wave's back end, the end receiver, the linked
// value and restart, the stop mark, and the cued player's queue of the wave's labels.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/registry.h>

#include "game/sound_playback_player_fixture.h"
#include "sound/backend/buffer_back_end_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/player/source_players_api.h"

namespace {

namespace pb = tavo::sound::playback;
namespace be = tavo::sound::backend;
using Strings = std::vector<std::string>;

// A player is addressed in two ways: as the object, whose first word holds this table, and as the
// part four bytes in, whose first word holds the next one. Creation returns the part, so tests
// subtract 4 wherever a call wants the object.
constexpr uint32_t kSourceTable = 0x8200A4D8;
constexpr uint32_t kSourcePartTable = 0x8200A4C8;
// Both receivers are plain planted words sharing one table, so the logged address is what tells
// them apart.
constexpr uint32_t kReceiver = 0x82680000;
constexpr uint32_t kReceiverTable = 0x82680040;
constexpr uint32_t kOtherReceiver = 0x82680080;
constexpr uint32_t kReceiverRelease = 0x82100400;
constexpr uint32_t kReceiverNotify = 0x82100408;
constexpr uint32_t kTree = 0x82690000;  // the wave's label tree (a 16-byte container)
constexpr uint32_t kNodes = 0x82690100;

class SoundPlaybackSourcePlayersTest : public SoundPlayerTest {
 protected:
  void SetUp() override {
    SoundPlayerTest::SetUp();
    for (const uint32_t receiver : {kReceiver, kOtherReceiver})
      PlantU32(receiver, kReceiverTable);
    // Table word 0 is the release entry and the word at byte 8 the notification. A receiver call
    // through any other slot has no double behind it here.
    PlantU32(kReceiverTable, kReceiverRelease);
    PlantU32(kReceiverTable + 8, kReceiverNotify);
    // The double only logs and leaves the receiver's words in place, so one receiver can be used
    // again after its release.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kReceiverRelease, [this](uint32_t receiver, uint32_t) -> uint32_t {
          calls_.push_back(fmt::format("release receiver {:X}", receiver));
          return receiver;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReceiverNotify, [this](uint32_t receiver, uint32_t player, uint32_t argument) {
          // A cue's argument is followed through two pointers: its first word leads to the label's
          // data, whose first word is logged. The end notification passes no argument and is
          // logged as 0, so label key 1000 gives "notify ... 1000" and an end gives "notify ...
          // 0".
          const uint32_t cue = argument != 0 ? ReadU32(ReadU32(argument)) : 0;
          calls_.push_back(fmt::format("notify {:X} {:X} {}", receiver, player, cue));
        });
    RegisterDouble(be::kSoundBufferBackEndSetLoop, [this](uint32_t back_end, uint8_t loop) {
      CheckBackEnd(back_end);
      calls_.push_back(fmt::format("loop {}", loop));
    });
    RegisterDouble(be::kSoundBufferBackEndSetBufferFlag, [this](uint32_t back_end, uint8_t flag) {
      CheckBackEnd(back_end);
      calls_.push_back(fmt::format("mode {}", flag));
    });
    RegisterDouble(be::kSoundBufferBackEndSetStartMode, [this](uint32_t back_end, uint32_t mode) {
      CheckBackEnd(back_end);
      calls_.push_back(fmt::format("start mode {}", mode));
    });
    RegisterDouble(be::kSoundBufferBackEndSetVoiceFrozen,
                   [this](uint32_t back_end, uint32_t voice, uint8_t frozen) {
                     Record(back_end, voice, fmt::format("frozen {}", frozen));
                   });
    // Word 96 of the asset points to the label tree and word 100 to the back end. Zero here means
    // a wave without labels, which holds until PlantLabels runs.
    PlantU32(kAsset + 96, 0);
    PlantU32(kAsset + 100, kBackEnd);
    // The image's tables of the plain player: the part's start and finished query.
    PlantU32(kSourcePartTable + 8, 0x82149268);
    PlantU32(kSourcePartTable + 12, 0x82160880);
  }

  // A label tree with the keys in ascending order; each label's value word holds its key.
  void PlantLabels(const std::vector<uint32_t>& keys) {
    // Nodes lie 0x20 apart after the head: word 0 is the left child, 4 the parent, 8 the right
    // child, 16 the key and 20 the value. For keys {1000, 5000} the head is at 0x82690100 and the
    // nodes are at 0x82690120 and 0x82690140, the second being the right child of the first.
    const uint32_t head = kNodes;
    PlantU32(kTree, head);
    // The count is stored apart from the links, so a test can overwrite it and leave the nodes as
    // they are.
    PlantU32(kTree + 8, static_cast<uint32_t>(keys.size()));
    // A degenerate but valid tree: each node the right child of the one before.
    uint32_t previous = head;
    for (size_t i = 0; i < keys.size(); ++i) {
      const uint32_t node = kNodes + 0x20 * (i + 1);
      PlantU32(node, 0x8283757C);
      PlantU32(node + 4, i == 0 ? head : previous);
      PlantU32(node + 8, 0x8283757C);
      PlantU32(node + 12, 1);
      // The keys are not sorted or made unique here. The caller passes them in ascending order,
      // and equal keys become separate nodes.
      PlantU32(node + 16, keys[i]);
      PlantU32(node + 20, keys[i]);
      if (i > 0) PlantU32(previous + 8, node);
      previous = node;
    }
    // The head's three words are the leftmost node, the root and the rightmost node. They are
    // written after the loop because the rightmost is only known then. With no keys the outer two
    // point back at the head and the root is the same word that marks an absent child.
    PlantU32(head, keys.empty() ? head : kNodes + 0x20);
    PlantU32(head + 4, keys.empty() ? 0x8283757C : kNodes + 0x20);
    PlantU32(head + 8, keys.empty() ? head : previous);
    // Tests that use labels plant them before making the player.
    PlantU32(kAsset + 96, kTree);
  }

  // Clears the log so that a test sees just what its own messages cause, not the construction
  // calls. The flags go into the template byte at 60, which has to be set before creation.
  uint32_t MakeCued(uint8_t flags = 0) {
    PlantU8(kTemplate + 60, flags);
    const uint32_t part = pb::CreateCuedSourcePlayer(kAsset, kTemplate);
    calls_.clear();
    return part;
  }

  // Calls the second word of the part's table, as a sender in the image would. The argument block
  // is passed even when its first word is 0, so a test that needs a null block has to call the
  // handler by address instead.
  void Message(uint32_t part, uint32_t message, uint32_t first_word) {
    PlantU32(kBlock, first_word);
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(ReadU32(ReadU32(part) + 4), part, message,
                                                         kBlock);
  }
};

TEST_F(SoundPlaybackSourcePlayersTest, ConstructionMakesTheVoiceAndSendsItsLevelAndValue) {
  PlantU8(kTemplate + 60, 0x01);
  const uint32_t part = pb::CreateSourcePlayer(kAsset, kTemplate);
  ASSERT_NE(part, 0u);
  const uint32_t object = part - 4;
  // Loop and mode are set before the voice is created, while level and ratio follow because they
  // are sent to the voice itself. The flag 0x01 planted above is what makes the loop value 1.
  EXPECT_EQ(calls_, (Strings{"loop 1", "mode 0", "create", "level 0.75", "ratio 1.5"}));
  EXPECT_EQ(ReadU32(object), kSourceTable);
  EXPECT_EQ(ReadU32(part), kSourcePartTable);
  EXPECT_EQ(ReadU32(part + 8), kTemplate);
  EXPECT_EQ(ReadU32(part + 28), kVoice);
  EXPECT_EQ(ReadU32(part + 32), kBackEnd);
  EXPECT_EQ(ReadU32(part + 36), 0u);
  EXPECT_EQ(ReadU32(object + 80), 0u);
  // The second argument of 1 also frees the memory, which the IsLive check depends on.
  pb::SourcePlayerDelete(object, 1);
  EXPECT_EQ(calls_.back(), "release");
  EXPECT_FALSE(IsLive(object));
}

TEST_F(SoundPlaybackSourcePlayersTest, ABackEndWithoutAVoiceGetsNoVoiceValue) {
  // With both words zero the back end neither makes a voice nor already holds one, so the log ends
  // at "create" and no level or ratio follows.
  next_voice_ = 0;
  held_voice_ = 0;
  const uint32_t part = pb::CreateSourcePlayer(kAsset, kTemplate);
  ASSERT_NE(part, 0u);
  EXPECT_EQ(calls_, (Strings{"loop 0", "mode 0", "create"}));
  EXPECT_EQ(ReadU32(part + 28), 0u);
  pb::SourcePlayerDelete(part - 4, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, CreationFailsCleanlyWithoutMemoryOrWithoutABackEnd) {
  RefuseSoundAlloc();
  EXPECT_EQ(pb::CreateCuedSourcePlayer(kAsset, kTemplate), 0u);
  // The cued player prepares the back end with mode 1, where the plain one uses mode 0. Both calls
  // come before the allocation, so they stay in the log although creation returns 0.
  EXPECT_EQ(calls_, (Strings{"loop 0", "mode 1"})) << "the back end is prepared all the same";
  EXPECT_EQ(refused_size_, 92u);
  calls_.clear();
  PlantU32(kAsset + 100, 0);
  EXPECT_EQ(pb::CreateSourcePlayer(kAsset, kTemplate), 0u);
  EXPECT_EQ(pb::CreateSourcePlayer(0, kTemplate), 0u);
  // The empty log is the real check: the refused allocation above still logged loop and mode, so a
  // missing back end or a null asset must be noticed before either is sent.
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SoundPlaybackSourcePlayersTest, TheEndReceiverIsToldThroughTheFinishedCallback) {
  const uint32_t part = pb::CreateSourcePlayer(kAsset, kTemplate);
  const uint32_t object = part - 4;
  calls_.clear();
  // Message 1003 reads the receiver from the block's first word, keeps it at object + 80 and
  // registers the finished callback with the object, not the part, as its context.
  PlantU32(kBlock, kReceiver);
  pb::SourcePlayerHandleMessage(part, 1003, kBlock);
  EXPECT_EQ(calls_, Strings{fmt::format("finished-callback 82161360 {:X}", object)});
  EXPECT_EQ(ReadU32(object + 80), kReceiver);
  PlantU32(kBlock, kOtherReceiver);
  pb::SourcePlayerHandleMessage(part, 1003, kBlock);
  EXPECT_EQ(ReadU32(object + 80), kOtherReceiver) << "the plain player simply replaces it";
  calls_.clear();
  pb::SourcePlayerNotifyEnded(object, 0, 0);
  EXPECT_EQ(calls_, Strings{fmt::format("notify {:X} {:X} 0", kOtherReceiver, object)});
  // With no receiver stored the end notification returns quietly instead of calling through a null
  // table.
  PlantU32(object + 80, 0);
  calls_.clear();
  pb::SourcePlayerNotifyEnded(object, 0, 0);
  EXPECT_TRUE(calls_.empty());
  pb::SourcePlayerDelete(object, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, ThePlainPlayersImageTablesReachItsMethods) {
  // The image's words of the slots without an entry of their own, then the binding.
  PlantU32(kSourceTable, 0x82100500);          // delete
  PlantU32(kSourceTable + 8, 0x82100504);      // end notification
  PlantU32(kSourcePartTable, 0x82100508);      // delete from the part
  PlantU32(kSourcePartTable + 4, 0x8210050C);  // messages
  // The binding comes after the four words are planted, since it works from what the table slots
  // hold. Without it, the calls by address below would not reach the methods.
  vdk::guest::BindImageSlots(base());
  const uint32_t part = pb::CreateSourcePlayer(kAsset, kTemplate);
  const uint32_t object = part - 4;
  calls_.clear();
  Message(part, 1003, kReceiver);
  EXPECT_EQ(calls_, Strings{fmt::format("finished-callback 82161360 {:X}", object)});
  calls_.clear();
  // This plays the back end's role: it runs the registered callback with its context, which goes
  // on to the end notification and from there to the receiver.
  vdk::guest::Call<void(uint32_t)>(0x82161360, object);
  EXPECT_EQ(calls_, Strings{fmt::format("notify {:X} {:X} 0", kReceiver, object)});
  calls_.clear();
  // This entry is given the part and returns the object, so it moves back four bytes before
  // deleting. The returned value is compared as an address only, because the memory is already
  // freed.
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x82100508, part, 1)), object);
  EXPECT_EQ(calls_, Strings{"release"});
  EXPECT_FALSE(IsLive(object));
}

TEST_F(SoundPlaybackSourcePlayersTest, OtherMessagesReachThePlayerCommands) {
  const uint32_t part = pb::CreateSourcePlayer(kAsset, kTemplate);
  calls_.clear();
  PlantFloat(kBlock, 0.7f);
  // The player has no handling of its own for message 20, so it falls through to the shared player
  // commands, which read the block's first word as a float.
  pb::SourcePlayerHandleMessage(part, 20, kBlock);
  EXPECT_EQ(calls_, Strings{"auxB 0.7"});
  pb::SourcePlayerDelete(part - 4, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, RestartStoresTheLinkedValueInTheBufferAndStarts) {
  const uint32_t part = pb::CreateSourcePlayer(kAsset, kTemplate);
  calls_.clear();
  PlantU32(part + 36, 9);
  pb::kSourcePlayerRestartWithValue(part);
  // The order matters: the start mode has to be in the buffer before the start that uses it.
  EXPECT_EQ(calls_, (Strings{"start mode 9", "start"}));
  pb::SourcePlayerDelete(part - 4, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, ACuedPlayerTakesAnotherPlayersLinkedValueOnMessage1002) {
  const uint32_t part = MakeCued();
  const uint32_t other = pb::CreateSourcePlayer(kAsset, kTemplate);
  calls_.clear();
  PlantU32(part + 36, 4);
  PlantU32(other + 36, 11);
  // The value travels from the player that gets the message to the one named in the block: 4
  // overwrites the 11 at other + 36. The restart then sends the same 4 as start mode.
  Message(part, 1002, other);
  EXPECT_EQ(ReadU32(other + 36), 4u) << "the other player takes this one's value";
  EXPECT_EQ(calls_, (Strings{"start mode 4", "start"}));
  calls_.clear();
  // A zero player word ends the message early, with no value moved and no restart.
  Message(part, 1002, 0);
  EXPECT_TRUE(calls_.empty());
  pb::SourcePlayerDelete(other - 4, 1);
  pb::CuedSourcePlayerDelete(part - 4, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, ACuedPlayerReleasesItsReceiverBeforeTakingAnother) {
  const uint32_t part = MakeCued();
  const uint32_t object = part - 4;
  // The first 1003 finds no receiver and only registers the callback. The second releases the old
  // receiver first and then registers again, unlike the plain player, which makes no such release.
  Message(part, 1003, kReceiver);
  Message(part, 1003, kOtherReceiver);
  EXPECT_EQ(calls_, (Strings{fmt::format("finished-callback 82161360 {:X}", object),
                             fmt::format("release receiver {:X}", kReceiver),
                             fmt::format("finished-callback 82161360 {:X}", object)}));
  calls_.clear();
  // With template flags 0, message 1 gives up the receiver and clears its field but sends no stop
  // to the voice. Clearing the field keeps the later delete from releasing the receiver a second
  // time.
  Message(part, 1, 0);
  EXPECT_EQ(calls_, Strings{fmt::format("release receiver {:X}", kOtherReceiver)});
  EXPECT_EQ(ReadU32(object + 80), 0u);
  calls_.clear();
  Message(part, 1015, 0);
  EXPECT_EQ(calls_, Strings{"frozen 1"});
  calls_.clear();
  // Called by address because Message passes a block in every case, and here the block itself must
  // be null.
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x821497A8, part, 1015, 0);
  EXPECT_TRUE(calls_.empty()) << "the stop mark needs an argument block";
  pb::CuedSourcePlayerDelete(object, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, CuesAreDeliveredOnePerTickWithinTheLookAhead) {
  PlantLabels({1000, 5000, 5000, 20000});
  const uint32_t part = MakeCued();
  const uint32_t object = part - 4;
  // Message 1009 does two things: it queues a cue for each label, with the block's receiver, and
  // registers the periodic callback that later works through the queue.
  Message(part, 1009, kReceiver);
  EXPECT_EQ(calls_, Strings{fmt::format("periodic-callback 821495E8 {:X}", object)});
  EXPECT_EQ(pb::CuedSourcePlayerHasCues(pb::CuedSourcePlayerPtr(object)), 1u);
  // A cue is due when its position is at most the play position plus 4000, limit included: at 1000
  // the bound is 5000 and the cue goes out, at 15999 it is 19999 and the cue at 20000 waits, at
  // 16000 it fits exactly. One tick delivers one cue at most, so equal positions take two ticks.
  struct {
    uint32_t position;
    Strings delivered;
  } const ticks[] = {
      {0, {fmt::format("notify {:X} {:X} 1000", kReceiver, object)}},  // 1000 <= 0 + 4000
      {0, {}},                                                         // 5000 is further
      {1000, {fmt::format("notify {:X} {:X} 5000", kReceiver, object)}},
      {1000, {fmt::format("notify {:X} {:X} 5000", kReceiver, object)}},  // its twin next tick
      {15999, {}},
      {16000, {fmt::format("notify {:X} {:X} 20000", kReceiver, object)}},
      {90000, {}},
  };
  for (const auto& tick : ticks) {
    SCOPED_TRACE(tick.position);
    calls_.clear();
    position_ = tick.position;
    vdk::guest::Call<void(uint32_t)>(0x821495E8, object);
    // A tick with a non-empty queue asks for the position first, whether or not a cue turns out to
    // be due.
    Strings expected = {"position"};
    if (tick.position == 90000) expected.clear();  // the queue is empty: nothing asked
    expected.insert(expected.end(), tick.delivered.begin(), tick.delivered.end());
    EXPECT_EQ(calls_, expected);
    // The head is checked after every tick, because a delivered cue leaves the queue and its
    // successor must not keep a link back to it.
    const uint32_t head = pb::CuedSourcePlayerFirstCue(pb::CuedSourcePlayerPtr(object));
    if (head != 0) { EXPECT_EQ(ReadU32(head), 0u) << "the new head has no previous item"; }
  }
  EXPECT_EQ(pb::CuedSourcePlayerHasCues(pb::CuedSourcePlayerPtr(object)), 0u);
  pb::CuedSourcePlayerDelete(object, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, ThePositionLookAheadWrapsAt32Bits) {
  PlantLabels({10, 5000});
  const uint32_t part = MakeCued();
  Message(part, 1009, kReceiver);
  position_ = 0xFFFFFF00;  // 4000 further is 0xEA0 (3744) after the wrap
  // The numbers count log entries: the first tick asks the position and notifies for 10, the
  // second only asks the position.
  for (const size_t delivered : {2u, 1u}) {
    calls_.clear();
    vdk::guest::Call<void(uint32_t)>(0x821495E8, part - 4);
    EXPECT_EQ(calls_.size(), delivered) << "10 is due, 5000 lies past the wrapped 3744";
  }
  pb::CuedSourcePlayerDelete(part - 4, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, QueueingTwiceQueuesEveryCueTwiceAndDestroyingFreesThem) {
  PlantLabels({100, 200});
  const uint32_t part = MakeCued();
  const uint32_t object = part - 4;
  Message(part, 1009, kReceiver);
  // Message 1013 queues the labels as well, here for another receiver. The new cues go behind
  // those already waiting and are not merged in by position, hence 100, 200, 100, 200.
  Message(part, 1013, kOtherReceiver);
  std::vector<uint32_t> dues;
  std::vector<uint32_t> items;
  uint32_t item = pb::CuedSourcePlayerFirstCue(pb::CuedSourcePlayerPtr(object));
  // In a queue item word 0 is the previous item, 4 the next, 8 the position and 16 the receiver.
  // The limit of 8 keeps a broken chain from hanging the test.
  for (int i = 0; i < 8 && item != 0; ++i, item = ReadU32(item + 4)) {
    dues.push_back(ReadU32(item + 8));
    items.push_back(item);
  }
  EXPECT_EQ(dues, (std::vector<uint32_t>{100, 200, 100, 200}));
  // The receiver belongs to the cue and not to the player, so the second batch leaves the first
  // batch's receiver untouched.
  EXPECT_EQ(ReadU32(items[2] + 16), kOtherReceiver);
  EXPECT_EQ(ReadU32(items[1]), items[0]) << "previous links";
  calls_.clear();
  pb::CuedSourcePlayerDelete(object, 1);
  // This lone "release" is the voice's. A released receiver would be logged as "release receiver"
  // with its address.
  EXPECT_EQ(calls_, Strings{"release"}) << "queued cues are deleted without notifying anyone";
  for (const uint32_t queued : items)
    EXPECT_FALSE(IsLive(queued));
  EXPECT_FALSE(IsLive(object));
}

TEST_F(SoundPlaybackSourcePlayersTest, QueueingWithoutALabelTreeDoesNothing) {
  const uint32_t part = MakeCued();
  Message(part, 1009, kReceiver);
  // SetUp leaves the asset's tree word at 0, and the message then stops before registering the
  // periodic callback.
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(pb::CuedSourcePlayerHasCues(pb::CuedSourcePlayerPtr(part - 4)), 0u);
  pb::CuedSourcePlayerDelete(part - 4, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, AnEmptyLabelTreeStillRegistersTheTick) {
  PlantLabels({});
  const uint32_t part = MakeCued();
  Message(part, 1009, kReceiver);
  // Unlike a missing tree, a tree with no labels gets as far as the registration. The queue stays
  // empty, so such a tick finds nothing to deliver.
  EXPECT_EQ(calls_, Strings{fmt::format("periodic-callback 821495E8 {:X}", part - 4)});
  EXPECT_EQ(pb::CuedSourcePlayerHasCues(pb::CuedSourcePlayerPtr(part - 4)), 0u);
  pb::CuedSourcePlayerDelete(part - 4, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, ACuedPlayerPassesStopOnAfterReleasingItsReceiver) {
  // Flag 0x04 is what lets message 1 go on to the voice. With flags 0 the same message stops after
  // releasing the receiver.
  const uint32_t part = MakeCued(0x04);
  Message(part, 1003, kReceiver);
  calls_.clear();
  Message(part, 1, 0);
  EXPECT_EQ(calls_, (Strings{fmt::format("release receiver {:X}", kReceiver), "stop", "release"}));
  // The player forgets the voice once it is released, so the delete below has none left to
  // release.
  EXPECT_EQ(ReadU32(part + 28), 0u);
  pb::CuedSourcePlayerDelete(part - 4, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, CuesQueuedWithoutAReceiverAreDroppedUntold) {
  PlantLabels({10, 20});
  const uint32_t part = MakeCued();
  // A null block still queues the labels, but each cue then carries no receiver.
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x821497A8, part, 1009, 0);
  calls_.clear();
  for (int tick = 0; tick < 2; ++tick)
    vdk::guest::Call<void(uint32_t)>(0x821495E8, part - 4);
  // Each tick asks the position and removes one due cue, so two labels are gone after two ticks
  // without a notification.
  EXPECT_EQ(calls_, (Strings{"position", "position"}));
  EXPECT_EQ(pb::CuedSourcePlayerHasCues(pb::CuedSourcePlayerPtr(part - 4)), 0u);
  pb::CuedSourcePlayerDelete(part - 4, 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, ALabelCountBeyondTheTreeEndsAtTheTreesLastLabel) {
  PlantLabels({7, 8});
  // The count now promises far more labels than there are nodes. The walk has to stop at the end
  // of the tree as well as at the count, which leaves just 7 and 8 in the queue.
  PlantU32(kTree + 8, 0xFFFFFFFF);
  const uint32_t part = MakeCued();
  const pb::CuedSourcePlayerPtr player(part - 4);
  Message(part, 1009, kReceiver);
  const uint32_t first = pb::CuedSourcePlayerFirstCue(player);
  ASSERT_NE(first, 0u);
  const uint32_t second = ReadU32(first + 4);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(ReadU32(first + 8), 7u);
  EXPECT_EQ(ReadU32(second + 8), 8u);
  EXPECT_EQ(ReadU32(second + 4), 0u);
  pb::CuedSourcePlayerDelete(player.address(), 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, ALoopingLabelTreeQueuesABoundedNumberOfCues) {
  constexpr uint32_t kQueueBound = 1u << 16;  // more cues than any wave carries
  PlantLabels({1, 2});
  const uint32_t first = kNodes + 0x20;
  const uint32_t second = kNodes + 0x40;
  // The first node has no left child, so stepping right from the second lands on the first again.
  // With the huge count below, neither the tree's end nor the count would stop the walk, leaving
  // the queue's own limit of 65536 to do it.
  PlantU32(second + 8, first);  // the last label's successor is the first again
  PlantU32(kTree + 8, 0xFFFFFFFF);
  const uint32_t part = MakeCued();
  const pb::CuedSourcePlayerPtr player(part - 4);
  Message(part, 1009, kReceiver);
  Message(part, 1013, kReceiver);  // a full queue takes nothing more
  std::vector<uint32_t> items;
  uint32_t item = pb::CuedSourcePlayerFirstCue(player);
  // The loop may collect one item more than the limit, so a queue that is too long by one shows up
  // in the size check.
  for (uint32_t i = 0; i <= kQueueBound && item != 0; ++i, item = ReadU32(item + 4))
    items.push_back(item);
  EXPECT_EQ(items.size(), kQueueBound);
  // The cues alternate 1, 2, 1, 2, so the 65536th, an even one, is a 2.
  EXPECT_EQ(ReadU32(items.back() + 8), 2u);
  pb::CuedSourcePlayerAppendCue(player, 5, 0, kReceiver);
  EXPECT_EQ(ReadU32(items.back() + 4), 0u) << "nor does an append";
  pb::CuedSourcePlayerDelete(player.address(), 1);
  EXPECT_FALSE(IsLive(items.front()));
  EXPECT_FALSE(IsLive(items.back()));
}

TEST_F(SoundPlaybackSourcePlayersTest, ACueIsRemovedFromAnywhereInTheQueue) {
  PlantLabels({1, 2, 3});
  const uint32_t part = MakeCued();
  const pb::CuedSourcePlayerPtr player(part - 4);
  Message(part, 1009, kReceiver);
  const uint32_t first = pb::CuedSourcePlayerFirstCue(player);
  // The neighbours are looked up before any removal, while the links still lead through all three
  // items.
  const uint32_t second = ReadU32(first + 4);
  const uint32_t third = ReadU32(second + 4);
  pb::CuedSourcePlayerRemoveCue(player, vdk::GuestPtr<pb::CueQueueItem>(second));
  // Taking out the middle item must join its neighbours in both directions: the first's next and
  // the third's previous.
  EXPECT_EQ(ReadU32(first + 4), third);
  EXPECT_EQ(ReadU32(third), first);
  pb::CuedSourcePlayerRemoveCue(player, vdk::GuestPtr<pb::CueQueueItem>(first));
  // Removing the head moves the player's own pointer on, and the new head loses its previous link.
  EXPECT_EQ(pb::CuedSourcePlayerFirstCue(player), third);
  EXPECT_EQ(ReadU32(third), 0u);
  // A null item is accepted and changes nothing: the third cue is still there to be removed next.
  pb::CuedSourcePlayerRemoveCue(player, vdk::GuestPtr<pb::CueQueueItem>(0));
  pb::CuedSourcePlayerRemoveCue(player, vdk::GuestPtr<pb::CueQueueItem>(third));
  EXPECT_EQ(pb::CuedSourcePlayerHasCues(player), 0u);
  pb::CuedSourcePlayerDelete(player.address(), 1);
}

TEST_F(SoundPlaybackSourcePlayersTest, AReceiverThatEndsThePlayerWhileToldOfACueFreesNothingTwice) {
  PlantLabels({1, 2});
  const uint32_t part = MakeCued();
  const uint32_t object = part - 4;
  Message(part, 1009, kReceiver);
  // Registering the same address again replaces the logging double from SetUp for the rest of this
  // test.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kReceiverNotify,
                                                     [this](uint32_t, uint32_t player, uint32_t) {
                                                       calls_.push_back("notify");
                                                       // The player is destroyed while its own tick is
                                                       // still running and the cue for label 2 is still
                                                       // queued. After this call the tick may not touch the
                                                       // player or its queue again.
                                                       pb::CuedSourcePlayerDelete(player, 1);
                                                     });
  calls_.clear();
  vdk::guest::Call<void(uint32_t)>(0x821495E8, object);
  // One "release" shows that the voice was given back once, and one "notify" that the tick did not
  // go on to the second cue.
  EXPECT_EQ(calls_, (Strings{"position", "notify", "release"}));
  EXPECT_FALSE(IsLive(object));
}

TEST_F(SoundPlaybackSourcePlayersTest, TheTickDoesNothingWithoutAQueueAVoiceOrAContext) {
  PlantLabels({1});
  const uint32_t part = MakeCued();
  vdk::guest::Call<void(uint32_t)>(0x821495E8, 0);
  // The wave has a label, but no message has queued it. The tick therefore returns before asking
  // the position, just as it does for the null context above.
  vdk::guest::Call<void(uint32_t)>(0x821495E8, part - 4);
  EXPECT_TRUE(calls_.empty()) << "nothing queued yet";
  pb::CuedSourcePlayerDelete(part - 4, 1);
}

}  // namespace
