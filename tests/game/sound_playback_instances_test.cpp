// Instance slots and instances: the free pool, the slot lists, voices found or created per
// (voice key, event kind), state commands, the per-frame update and the sounding query, with a
// voice double and recording players.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_instances_fixture.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/instances/sound_instances_api.h"

namespace {

namespace pb = tavo::sound::playback;
using tavo::sound::test::RecordedMessage;
using tavo::sound::test::SoundInstancesTest;

using SoundInstanceSlotsTest = SoundInstancesTest;

// The pool works last in, first out: a released slot goes to the pool's front and is the next one
// handed out. Slot word +116 is the next link and +120 names the list the slot is on, so both must
// read 0 while the slot is on no list.
TEST_F(SoundInstanceSlotsTest, AReleasedSlotIsTheNextAcquiredOneAndComesBackUnlinked) {
  const uint32_t slot = pb::kSoundInstanceSlotAcquire();
  ASSERT_NE(slot, 0u);
  EXPECT_EQ(ReadU32(slot + 0), kSlotTable);
  EXPECT_EQ(ReadU32(slot + 4), 0u);
  EXPECT_EQ(ReadU32(slot + 116), 0u);
  EXPECT_EQ(ReadU32(slot + 120), 0u);
  // Taken before the release, so that the second acquire can be shown to reuse the block rather
  // than allocate another.
  const int blocks = live_blocks_;

  // After this call the pool is the slot's list, which is why +120 names the pool until the slot
  // is acquired again.
  pb::kSoundInstanceSlotRelease(slot);
  EXPECT_EQ(ReadU32(kSlotPoolFirst), slot);
  EXPECT_EQ(ReadU32(slot + 120), kSlotPool);
  EXPECT_EQ(pb::kSoundInstanceSlotAcquire(), slot);
  EXPECT_EQ(live_blocks_, blocks);  // nothing allocated for a pooled slot
  EXPECT_EQ(ReadU32(slot + 116), 0u);
  EXPECT_EQ(ReadU32(slot + 120), 0u);
  EXPECT_EQ(ReadU32(kSlotPoolFirst), 0u);
}

// Link takes a slot and a list head, while unlink takes the slot alone. The steps run [b, a], then
// [a], then [c, b, a], then [c, a], so unlinking is tried both at the front and between two
// neighbours.
TEST_F(SoundInstanceSlotsTest, SlotsAreLinkedAtTheFrontAndUnlinkFromAnyPlace) {
  const uint32_t head = 0x82674000;
  const uint32_t a = pb::kSoundInstanceSlotAcquire();
  const uint32_t b = pb::kSoundInstanceSlotAcquire();
  const uint32_t c = pb::kSoundInstanceSlotAcquire();
  pb::kSoundInstanceSlotLink(a, head);
  pb::kSoundInstanceSlotLink(b, head);
  EXPECT_EQ(Slots(head), (std::vector<uint32_t>{b, a}));
  pb::kSoundInstanceSlotUnlink(b);
  EXPECT_EQ(Slots(head), (std::vector<uint32_t>{a}));
  // Taking b off the front must leave a's own list word intact, or a could not be traced to its
  // list afterwards.
  EXPECT_EQ(ReadU32(a + 120), head);
  pb::kSoundInstanceSlotLink(b, head);
  pb::kSoundInstanceSlotLink(c, head);
  pb::kSoundInstanceSlotUnlink(b);  // the middle one
  EXPECT_EQ(Slots(head), (std::vector<uint32_t>{c, a}));
  // An unlinked slot has both link words cleared, the same state in which a fresh slot comes from
  // the pool.
  EXPECT_EQ(ReadU32(b + 116), 0u);
  EXPECT_EQ(ReadU32(b + 120), 0u);
}

// Init stores the owning instance's address at +4 and the slot key at +8, then makes one voice
// with voice key -1 and no event, and returns it. The voice carries copies of the owner and slot
// key at +24 and +28.
TEST_F(SoundInstanceSlotsTest, InitGivesTheSlotItsDefaultVoiceAndCountsIt) {
  const uint32_t slot = pb::kSoundInstanceSlotAcquire();
  const uint32_t voice = pb::kSoundInstanceSlotInit(slot, 0x82690000, 5);
  ASSERT_NE(voice, 0u);
  EXPECT_EQ(ReadU32(slot + 4), 0x82690000u);
  EXPECT_EQ(ReadU32(slot + 8), 5u);
  EXPECT_EQ(Voices(slot), std::vector<uint32_t>{voice});
  EXPECT_EQ(static_cast<int32_t>(ReadU32(voice + 32)), -1);  // voice key -1
  EXPECT_EQ(ReadU32(voice + 36), 0u);                        // no event
  EXPECT_EQ(ReadU32(voice + 24), 0x82690000u);
  EXPECT_EQ(ReadU32(voice + 28), 5u);
  EXPECT_EQ(ReadU32(kVoicesCreated), 1u);
}

// A voice is identified by the pair of voice key and event kind, so key 3 can have two voices in
// one slot. Get makes a missing voice, while find answers 0 and makes none.
TEST_F(SoundInstanceSlotsTest, VoicesAreFoundByVoiceKeyAndEventKind) {
  const uint32_t slot = pb::kSoundInstanceSlotAcquire();
  pb::kSoundInstanceSlotInit(slot, 0x82690000, 5);
  const uint32_t plain = pb::kSoundInstanceSlotGetVoice(slot, 3, 0);
  // The third argument is the address of an event, or 0 for no event; the kind belongs to the
  // event and is not the address itself.
  const uint32_t kind2 = pb::kSoundInstanceSlotGetVoice(slot, 3, kEventKind2);
  ASSERT_NE(plain, 0u);
  ASSERT_NE(kind2, 0u);
  EXPECT_NE(plain, kind2);
  EXPECT_EQ(pb::kSoundInstanceSlotFindVoice(slot, 3, 0), plain);
  EXPECT_EQ(pb::kSoundInstanceSlotFindVoice(slot, 3, kEventKind2), kind2);
  EXPECT_EQ(pb::kSoundInstanceSlotFindVoice(slot, 3, kEventKind1), 0u);
  EXPECT_EQ(pb::kSoundInstanceSlotFindVoice(slot, 4, 0), 0u);

  // Asking again for a pair that exists must return the same voice and leave the creation counter
  // where it was.
  const uint32_t counted = ReadU32(kVoicesCreated);
  EXPECT_EQ(pb::kSoundInstanceSlotGetVoice(slot, 3, kEventKind2), kind2);
  EXPECT_EQ(ReadU32(kVoicesCreated), counted);
  EXPECT_EQ(Voices(slot).front(), kind2);  // pushed at the front
}

TEST_F(SoundInstanceSlotsTest, AVoiceThatCannotBeHadGivesNoVoiceAndLeavesTheListAlone) {
  const uint32_t slot = pb::kSoundInstanceSlotAcquire();
  pb::kSoundInstanceSlotInit(slot, 0x82690000, 5);
  // The list already holds the default voice made by init, so an unchanged list here means one
  // voice and not an empty list.
  const std::vector<uint32_t> before = Voices(slot);
  const size_t initialised = inits_.size();
  refuse_voices_ = true;  // no pooled voice and no memory for a new one

  EXPECT_EQ(pb::kSoundInstanceSlotGetVoice(slot, 9, kEventKind1), 0u);
  EXPECT_EQ(inits_.size(), initialised);  // nothing initialised at address 0
  EXPECT_EQ(Voices(slot), before);
}

// For a slot with a key other than -1, get checks a new voice and gives it back when its word +60
// is 0. The caller then sees 0, just as when no voice could be had.
TEST_F(SoundInstanceSlotsTest, AnUnusableKeyedVoiceIsReleasedAndRecycled) {
  const uint32_t slot = pb::kSoundInstanceSlotAcquire();
  pb::kSoundInstanceSlotInit(slot, 0x82690000, 5);
  // Set only after init, so the default voice of this slot is made normally and remains as the
  // single voice counted below.
  unusable_ = true;  // its +60 stays 0
  steps_.clear();
  EXPECT_EQ(pb::kSoundInstanceSlotGetVoice(slot, 2, 0), 0u);
  // The recorded steps are R for release and C for recycle. There is no U for unlink, because the
  // voice is rejected before it ever joins the slot's list.
  ASSERT_EQ(steps_.size(), 2u);
  EXPECT_EQ(steps_[0].first, 'R');
  EXPECT_EQ(steps_[1].first, 'C');
  EXPECT_EQ(Voices(slot).size(), 1u);

  // The default slot's voices are used whatever their range words hold.
  const uint32_t default_slot = pb::kSoundInstanceSlotAcquire();
  // The unusable setting is still on here, so slot key -1 in place of 5 is what makes the voice
  // acceptable.
  EXPECT_NE(pb::kSoundInstanceSlotInit(default_slot, 0x82690000, -1), 0u);
  EXPECT_EQ(pb::kSoundVoiceIsUsable(Voices(default_slot).front()), 1);
}

// The last argument selects voices by voice key, and -2 means all of them. It cannot be -1, since
// that is the real key of the default voice.
TEST_F(SoundInstanceSlotsTest, CommandsReachTheVoicesOfTheKeyOrAll) {
  const uint32_t slot = pb::kSoundInstanceSlotAcquire();
  EXPECT_EQ(pb::kSoundInstanceSlotCommand(slot, 2, -2), 1u);  // no voices: still 1
  EXPECT_TRUE(messages_.empty());
  pb::kSoundInstanceSlotInit(slot, 0x82690000, 5);
  const uint32_t zero = pb::kSoundInstanceSlotGetVoice(slot, 0, 0);
  const uint32_t one = pb::kSoundInstanceSlotGetVoice(slot, 1, 0);
  // New voices go to the front, so the list is key 1, key 0, key -1 and the default voice has
  // index 2. The messages expected below follow that same order.
  const uint32_t first = Voices(slot)[2];  // the default voice, key -1

  EXPECT_EQ(pb::kSoundInstanceSlotCommand(slot, 2, -2), 1u);
  EXPECT_EQ(MessagesTo(), (std::vector<RecordedMessage>{
                              {Player(one), 2, 0}, {Player(zero), 2, 0}, {Player(first), 2, 0}}));
  ClearMessages();
  EXPECT_EQ(pb::kSoundInstanceSlotCommand(slot, 3, 0), 1u);
  EXPECT_EQ(MessagesTo(), (std::vector<RecordedMessage>{{Player(zero), 3, 0}}));
  ClearMessages();
  // Sending to a voice directly skips the key selection, so the voice with key 0 must get nothing.
  EXPECT_EQ(pb::kSoundVoiceSendCommand(one, 1), 1u);
  EXPECT_EQ(MessagesTo(), (std::vector<RecordedMessage>{{Player(one), 1, 0}}));
}

// The result is 1 if at least one voice is alive and 0 otherwise, including for a slot with no
// voices.
TEST_F(SoundInstanceSlotsTest, UpdateVisitsEveryVoiceAndReportsAnyAlive) {
  const uint32_t slot = pb::kSoundInstanceSlotAcquire();
  EXPECT_EQ(pb::kSoundInstanceSlotUpdate(slot), 0);
  pb::kSoundInstanceSlotInit(slot, 0x82690000, 5);
  const uint32_t a = pb::kSoundInstanceSlotGetVoice(slot, 0, 0);
  const uint32_t b = pb::kSoundInstanceSlotGetVoice(slot, 1, 0);
  EXPECT_EQ(pb::kSoundInstanceSlotUpdate(slot), 0);
  // With the live voice at the front, an update that stopped at the first live answer would visit
  // one voice instead of three. The order is b, a, default, which puts a at index 1.
  alive_ = {b};  // the first in list order
  updated_.clear();
  EXPECT_EQ(pb::kSoundInstanceSlotUpdate(slot), 1);
  EXPECT_EQ(updated_.size(), 3u);  // every voice, also after one answered alive
  EXPECT_EQ(updated_[1], a);
}

// The steps are U for unlink, R for release and C for recycle. One voice goes through all three
// before the next is touched, from the front of the list to the back, and the slot's owner word is
// cleared as well.
TEST_F(SoundInstanceSlotsTest, ReleasingVoicesUnlinksReleasesAndRecyclesEachInOrder) {
  const uint32_t slot = pb::kSoundInstanceSlotAcquire();
  pb::kSoundInstanceSlotInit(slot, 0x82690000, 5);
  const uint32_t a = pb::kSoundInstanceSlotGetVoice(slot, 0, 0);
  // The default voice is at the back, so it is recycled last; the final check expects exactly this
  // voice to be handed out again.
  const uint32_t d = Voices(slot).back();
  steps_.clear();
  pb::kSoundInstanceSlotReleaseVoices(slot);
  EXPECT_TRUE(Voices(slot).empty());
  EXPECT_EQ(ReadU32(slot + 4), 0u);
  EXPECT_EQ(steps_, (std::vector<std::pair<char, uint32_t>>{
                        {'U', a}, {'R', a}, {'C', a}, {'U', d}, {'R', d}, {'C', d}}));
  // A pooled keyed voice is what the next voice of a keyed slot is made from.
  EXPECT_EQ(pb::kSoundInstanceSlotGetVoice(slot, 4, 0), d);
}

// A damaged list must not hang the caller: with a voice that links to itself, a walk that waits
// for a 0 link would never return.
TEST_F(SoundInstanceSlotsTest, AVoiceListBentIntoARingEndsTheWalks) {
  const uint32_t slot = pb::kSoundInstanceSlotAcquire();
  pb::kSoundInstanceSlotInit(slot, 0x82690000, 5);
  const uint32_t voice = Voices(slot).front();
  PlantU32(voice + 0, voice);  // its next link names itself
  // Key 77 matches no voice, so the walk cannot end early on a hit. The command below uses it for
  // the same reason and still answers 1.
  EXPECT_EQ(pb::kSoundInstanceSlotFindVoice(slot, 77, 0), 0u);
  EXPECT_EQ(pb::kSoundInstanceSlotUpdate(slot), 0);
  EXPECT_EQ(pb::kSoundInstanceSlotCommand(slot, 2, 77), 1u);
}

using SoundInstanceTest = SoundInstancesTest;

// Building an instance also makes its default slot, with key -1, and that slot's default voice,
// with voice key -1 and no event. Later tests rely on this starting point.
TEST_F(SoundInstanceTest, ANewInstanceHasOneDefaultSlotWithOneDefaultVoice) {
  const uint32_t instance = NewInstance(12, 0x82690000, 7);
  EXPECT_EQ(ReadU32(instance + 0), kInstanceTable);
  EXPECT_EQ(ReadU32(instance + 4), kSlotTable);  // the embedded head slot
  EXPECT_EQ(ReadU32(instance + 128), 0x82690000u);
  EXPECT_EQ(ReadU32(instance + 132), 12u);
  EXPECT_EQ(ReadU32(instance + 136), 7u);
  // Fifteen consecutive words start at +140, and each must keep its own position: for i = 14 the
  // word at +196 holds 0x82200038.
  for (uint32_t i = 0; i < 15; ++i)
    EXPECT_EQ(ReadU32(instance + 140 + 4 * i), 0x82200000 + 4 * i) << i;
  const std::vector<uint32_t> slots = InstanceSlots(instance);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(slots[0] + 8)), -1);
  // The slot's owner word is the instance's address, and the pool check in the random test relies
  // on it being 0 once the slot is free.
  EXPECT_EQ(ReadU32(slots[0] + 4), instance);
  const std::vector<uint32_t> voices = Voices(slots[0]);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(voices[0] + 32)), -1);
  EXPECT_EQ(ReadU32(voices[0] + 36), 0u);
}

// Get makes the slot for a missing key and find does not, so asking find for key 8 leaves the list
// at 7 and -1. Keyed slots are linked in front, which keeps the default slot, made first, at the
// back.
TEST_F(SoundInstanceTest, GetSlotMakesAKeyedSlotOnceInFrontOfTheDefault) {
  const uint32_t instance = NewInstance(1);
  const uint32_t seven = pb::kSoundInstanceGetSlot(instance, 7);
  ASSERT_NE(seven, 0u);
  EXPECT_EQ(pb::kSoundInstanceGetSlot(instance, 7), seven);
  EXPECT_EQ(pb::kSoundInstanceFindSlot(instance, 7), seven);
  EXPECT_EQ(pb::kSoundInstanceFindSlot(instance, 8), 0u);
  EXPECT_EQ(Keys(InstanceSlots(instance)), (std::vector<int32_t>{7, -1}));
}

TEST_F(SoundInstanceTest, NoSlotWhenThePoolIsEmptyAndMemoryRunsOut) {
  const uint32_t instance = NewInstance(1);
  // Nothing has been released yet in this test, so the pool is empty and a new slot would need
  // memory. Refusing from the very next allocation makes get answer 0 before a voice is
  // initialised or the list is changed.
  RefuseAllocationsAfter(0);
  const size_t initialised = inits_.size();
  EXPECT_EQ(pb::kSoundInstanceGetSlot(instance, 7), 0u);
  EXPECT_EQ(Keys(InstanceSlots(instance)), (std::vector<int32_t>{-1}));
  EXPECT_EQ(inits_.size(), initialised);
}

// The key has two special values. With -1 the default slot's voices of key 0 are sent command 1
// but the slot stays; with -2 all slots go, the default included. A key without a slot gives 0.
TEST_F(SoundInstanceTest, RemovingSlotsStopsKeyZeroVoicesAndPoolsTheSlots) {
  const uint32_t instance = NewInstance(1);
  const uint32_t seven = pb::kSoundInstanceGetSlot(instance, 7);
  const uint32_t zero = pb::kSoundInstanceSlotGetVoice(seven, 0, 0);
  const uint32_t other = pb::kSoundInstanceSlotGetVoice(seven, 3, 0);
  // Keyed slots are linked ahead of the default one, so the back of the list is the default slot.
  const uint32_t def = InstanceSlots(instance).back();
  const uint32_t def_zero = pb::kSoundInstanceSlotGetVoice(def, 0, 0);

  EXPECT_EQ(pb::kSoundInstanceRemoveSlots(instance, 5), 0u);  // not present
  EXPECT_EQ(pb::kSoundInstanceRemoveSlots(instance, -1), 1u);
  EXPECT_EQ(CommandsTo(Player(def_zero)), std::vector<uint32_t>{1});
  EXPECT_EQ(Keys(InstanceSlots(instance)), (std::vector<int32_t>{7, -1}));  // default kept

  ClearMessages();
  EXPECT_EQ(pb::kSoundInstanceRemoveSlots(instance, 7), 1u);
  EXPECT_EQ(CommandsTo(Player(zero)), std::vector<uint32_t>{1});
  // Only voices with voice key 0 are sent the stop command. The voice with key 3 is released with
  // its slot without one.
  EXPECT_TRUE(CommandsTo(Player(other)).empty());
  EXPECT_EQ(Keys(InstanceSlots(instance)), (std::vector<int32_t>{-1}));
  EXPECT_EQ(PooledSlots(), std::vector<uint32_t>{seven});
  EXPECT_TRUE(Voices(seven).empty());
  EXPECT_EQ(ReadU32(seven + 4), 0u);

  EXPECT_EQ(pb::kSoundInstanceRemoveSlots(instance, -2), 1u);
  EXPECT_TRUE(InstanceSlots(instance).empty());
  // Slots are pooled at the front, so the default slot, released after slot 7, comes first.
  EXPECT_EQ(PooledSlots(), (std::vector<uint32_t>{def, seven}));
}

// The instance answers 1 when a slot was there to take the command and 0 when none was. This
// differs from the slot's own command, which answers 1 even without voices.
TEST_F(SoundInstanceTest, CommandsGoToEverySlotOrToTheKeyedOne) {
  const uint32_t instance = NewInstance(1);
  const uint32_t seven = pb::kSoundInstanceGetSlot(instance, 7);
  const uint32_t a = pb::kSoundInstanceSlotGetVoice(seven, 4, 0);
  const uint32_t d = Voices(InstanceSlots(instance).back()).front();
  EXPECT_EQ(pb::kSoundInstanceCommand(instance, 2, -2), 1u);
  EXPECT_EQ(CommandsTo(Player(a)), std::vector<uint32_t>{2});
  EXPECT_EQ(CommandsTo(Player(d)), std::vector<uint32_t>{2});
  EXPECT_EQ(pb::kSoundInstanceCommand(instance, 3, 7), 1u);
  // The recorded messages are not cleared between the commands, so a shows both 2 and 3 while d
  // still shows only 2.
  EXPECT_EQ(CommandsTo(Player(a)), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(CommandsTo(Player(d)), std::vector<uint32_t>{2});
  EXPECT_EQ(pb::kSoundInstanceCommand(instance, 3, 8), 0u);

  pb::kSoundInstanceRemoveSlots(instance, -2);
  EXPECT_EQ(pb::kSoundInstanceCommand(instance, 2, -2), 0u);  // no slot
}

// Updating an instance updates its slots and returns those without a live voice to the pool. The
// default slot has no exemption, so an instance can end up with no slots, and a later get for key
// -1 has to make a new one.
TEST_F(SoundInstanceTest, UpdateRecyclesEverySlotWithoutALiveVoiceTheDefaultToo) {
  const uint32_t instance = NewInstance(1);
  const uint32_t seven = pb::kSoundInstanceGetSlot(instance, 7);
  const uint32_t eight = pb::kSoundInstanceGetSlot(instance, 8);
  // The list is 8, 7, default and only slot 7 is alive. Slot 8 is pooled first and the default
  // slot then goes in front of it, which is why slot 8 is at the back of the pool.
  alive_ = {Voices(seven).front()};
  pb::kSoundInstanceUpdateSlots(instance);
  EXPECT_EQ(InstanceSlots(instance), std::vector<uint32_t>{seven});
  EXPECT_EQ(PooledSlots().size(), 2u);
  EXPECT_EQ(PooledSlots().back(), eight);
  alive_.clear();
  pb::kSoundInstanceUpdateSlots(instance);
  EXPECT_TRUE(InstanceSlots(instance).empty());
}

struct BusyCase {
  const char* name;
  // The answer is handed on as it is and not reduced to 0 or 1: a byte of 3 must come back as 3.
  uint8_t keyed_answer;       // the keyed slot's voice's sounding byte
  // One child is not enough to count as sounding; the answer turns to 1 from two children on.
  uint32_t default_children;  // what the default voice's set lists
  uint8_t expected;
};

TEST_F(SoundInstanceTest, BusyAsksTheKeyedVoicesFirstThenTheDefaultVoicesChildren) {
  const BusyCase cases[] = {
      {"keyed voice sounding", 3, 0, 3}, {"default set with one child", 0, 1, 0},
      {"default set with two", 0, 2, 1}, {"default set with five", 0, 5, 1},
      {"nothing sounds", 0, 0, 0},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t instance = NewInstance(1);
    const uint32_t seven = pb::kSoundInstanceGetSlot(instance, 7);
    sounding_[ChildSet(Voices(seven).front())] = c.keyed_answer;
    const uint32_t def_voice = Voices(InstanceSlots(instance).back()).front();
    // The entries repeat one address because only their number matters to the result.
    children_[ChildSet(def_voice)] = std::vector<uint32_t>(c.default_children, 0x82691000);
    EXPECT_EQ(pb::kSoundInstanceIsBusy(instance), c.expected);
    pb::kSoundInstanceRemoveSlots(instance, -2);
  }
  // A missing instance (the registry found none) is not sounding.
  EXPECT_EQ(pb::kSoundInstanceIsBusy(0), 0);
}

// Here a slot links to itself. Key 99 is absent, so find has to get through the ring without a
// match, and the command still answers 1 because a slot was reached.
TEST_F(SoundInstanceTest, ASlotListBentIntoARingEndsTheWalks) {
  const uint32_t instance = NewInstance(1);
  const uint32_t slot = InstanceSlots(instance).front();
  PlantU32(slot + 116, slot);
  EXPECT_EQ(pb::kSoundInstanceFindSlot(instance, 99), 0u);
  EXPECT_EQ(pb::kSoundInstanceCommand(instance, 2, -2), 1u);
  EXPECT_EQ(pb::kSoundInstanceIsBusy(instance), 0);
}

// Random plays, stops, commands and updates on a few instances against a host model of their
// slots and voices; slots must come from the pool once it holds any, voices from their lists.
TEST_F(SoundInstanceTest, RandomPlayStopAndUpdateAgreeWithAHostModel) {
  // The model keeps no addresses and no order, only which slot keys exist and which voices they
  // hold. Voices made twice for the same pair collapse into one entry, as they must in the slot.
  struct ModelSlot {
    std::set<std::pair<int32_t, uint32_t>> voices;  // (voice key, kind)
  };
  using Model = std::map<int32_t, ModelSlot>;  // slot key -> slot
  constexpr int kInstances = 3;
  std::vector<uint32_t> instances;
  std::vector<Model> models(kInstances);
  for (int i = 0; i < kInstances; ++i) {
    instances.push_back(NewInstance(i));
    // A new instance already has its default slot and voice, so the model must start with them or
    // the first comparison would fail.
    models[i][-1].voices.insert({-1, 0});
  }
  // The fixed seed makes a failing step repeatable. Adding or reordering draws changes the whole
  // sequence that follows.
  std::mt19937 random(63);
  const int32_t slot_keys[] = {-1, 1, 2, 3, 4};
  const int32_t voice_keys[] = {-1, 0, 1, 2};
  const uint32_t events[] = {0, kEventKind1, kEventKind2};
  // The slots made by the setup above are not counted as allocations, only those made by plays
  // when the pool was empty.
  size_t most_slots = 0;
  int slot_allocations = 0;

  for (int step = 0; step < 3000; ++step) {
    const int i = static_cast<int>(random() % kInstances);
    const uint32_t instance = instances[i];
    Model& model = models[i];
    const int op = static_cast<int>(random() % 10);
    // Of ten values, five play, two stop, one sends a command and two update, so slots are built
    // up and recycled throughout the run.
    if (op < 5) {  // play
      const int32_t key = slot_keys[random() % 5];
      const int32_t voice_key = voice_keys[random() % 4];
      const uint32_t event = events[random() % 3];
      // The pool, the block count and the model are read before the call, because getting the slot
      // may change them.
      const bool pooled = !PooledSlots().empty();
      const int blocks = live_blocks_;
      const bool had_slot = model.count(key) != 0;
      const uint32_t slot = pb::kSoundInstanceGetSlot(instance, key);
      ASSERT_NE(slot, 0u);
      if (!had_slot) {
        if (pooled) {
          EXPECT_EQ(live_blocks_, blocks) << "a pooled slot was there";
        } else {
          ++slot_allocations;
        }
        // A slot made by get brings its default voice with it, even when the play then asks for
        // another voice.
        model[key].voices.insert({-1, 0});
      }
      ASSERT_NE(pb::kSoundInstanceSlotGetVoice(slot, voice_key, event), 0u);
      // The model stores the kind read from the event's word +44, since the voice keeps that kind
      // at +36 and not the event's address. A voice that already exists changes nothing in the
      // set.
      model[key].voices.insert({voice_key, event == 0 ? 0 : ReadU32(event + 44)});
    } else if (op < 7) {  // stop one key, or all
      const int32_t key = random() % 4 == 0 ? -2 : slot_keys[random() % 5];
      const uint32_t removed = pb::kSoundInstanceRemoveSlots(instance, key);
      if (key == -2) {
        // Removing all slots answers 1 even when an earlier stop or update has left the instance
        // with none.
        EXPECT_EQ(removed, 1u);
        model.clear();
      } else {
        // Key -1 can give 0 too, after an update has recycled the default slot.
        EXPECT_EQ(removed, model.count(key) != 0 ? 1u : 0u);
        // Stopping the default slot leaves both the slot and its voices in place, so the model
        // keeps its entry.
        if (key != -1) model.erase(key);
      }
    } else if (op < 8) {  // pause or resume everything
      // Commands 2 and 3 change neither slots nor voices, so the model is left as it is.
      pb::kSoundInstanceCommand(instance, 2 + static_cast<int32_t>(random() % 2), -2);
    } else {  // update with a random set of live voices
      alive_.clear();
      for (uint32_t slot : InstanceSlots(instance)) {
        for (uint32_t voice : Voices(slot)) {
          // A voice is alive with a chance of one in three. A slot with one voice is therefore
          // recycled in 2 of 3 updates, and one with three voices in 8 of 27.
          if (random() % 3 == 0) alive_.insert(voice);
        }
      }
      // The model is updated first, because the real update empties the lists that this loop reads
      // to decide which slots go.
      for (uint32_t slot : InstanceSlots(instance)) {
        bool any = false;
        for (uint32_t voice : Voices(slot))
          any = any || alive_.count(voice) != 0;
        if (!any) model.erase(static_cast<int32_t>(ReadU32(slot + 8)));
      }
      pb::kSoundInstanceUpdateSlots(instance);
    }

    // Every instance's slots and voices are the model's; no voice is in two places.
    std::set<uint32_t> seen_voices;
    size_t live_slots = 0;
    for (int j = 0; j < kInstances; ++j) {
      const std::vector<uint32_t> slots = InstanceSlots(instances[j]);
      live_slots += slots.size();
      ASSERT_EQ(slots.size(), models[j].size()) << "step " << step;
      for (uint32_t slot : slots) {
        const int32_t key = static_cast<int32_t>(ReadU32(slot + 8));
        // This must end the test on failure: the lookup by key further down would otherwise insert
        // an empty slot into the model and spoil later steps.
        ASSERT_EQ(models[j].count(key), 1u) << "step " << step << " key " << key;
        EXPECT_EQ(ReadU32(slot + 4), instances[j]);
        std::set<std::pair<int32_t, uint32_t>> voices;
        for (uint32_t voice : Voices(slot)) {
          // The set covers all instances within one step, so a voice linked into two slots is
          // caught even when the slots belong to different instances.
          EXPECT_TRUE(seen_voices.insert(voice).second) << "voice in two slots";
          voices.insert({static_cast<int32_t>(ReadU32(voice + 32)), ReadU32(voice + 36)});
        }
        EXPECT_EQ(voices, models[j][key].voices) << "step " << step;
      }
    }
    // A free slot must have neither owner nor voices, or its next user would inherit them.
    for (uint32_t slot : PooledSlots()) {
      EXPECT_EQ(ReadU32(slot + 4), 0u);
      EXPECT_TRUE(Voices(slot).empty());
    }
    // The highest number of slots live at the end of a step, over all instances together, is the
    // bound for the allocation check after the loop.
    if (live_slots > most_slots) most_slots = live_slots;
    // The softer checks above let the loop go on, so this ends the run at the first bad step
    // instead of reporting its consequences in all later ones.
    ASSERT_FALSE(HasFailure()) << "step " << step;
  }
  // Slots are allocated only when the pool is empty: never more than were live at once.
  EXPECT_LE(static_cast<size_t>(slot_allocations), most_slots);
  // Voices were recycled: far fewer records made than voices started.
  EXPECT_LT(made_.size(), inits_.size());
}

}  // namespace
