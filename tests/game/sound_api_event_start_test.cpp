// The start of an event on a voice: the target resolved through the switch value or its own
// resolve, the messages the node receives, the callback record and the hook it leaves, chained
// records, and the pooled callback records themselves.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "game/sound_api_player_double.h"
#include "game/sound_memory_fixture.h"
#include "sound/api/instances_records.h"
#include "sound/api/sound_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/objects/keyed_selector_api.h"

namespace tavo::test {
namespace {

namespace api = tavo::sound::api;
namespace fw = tavo::sound::framework;
using Recorded = sound::test::RecordedMessage;

// The voice (104 bytes: player +12, instance +24, object id +28, muted +73, callbacks head +76),
// its instance (emitter callbacks from +140), the player (its own table: slot 1 messages, slot 3
// the named query), the hook owner (slots 0 add, 2 remove, 8 gather), the target (slots 1, 6, 7)
// and the node it resolves to (a recording double).
constexpr uint32_t kVoice = 0x82640000;
constexpr uint32_t kInstance = 0x82640100;
constexpr uint32_t kPlayer = 0x82641000;
constexpr uint32_t kPlayerTable = 0x82641100;
constexpr uint32_t kOwner = 0x82641200;
constexpr uint32_t kOwnerTable = 0x82641300;
constexpr uint32_t kTarget = 0x82642000;
constexpr uint32_t kTargetTable = 0x82642100;
constexpr uint32_t kNode = 0x82643000;
constexpr uint32_t kEvent = 0x82644000;
constexpr uint32_t kName = 0x82644100;
constexpr uint32_t kReference = 0x82644200;
// Code addresses of the doubles, and class descriptors the target's slot 6 answers.
constexpr uint32_t kCodeStartCheck = 0x82100800;
constexpr uint32_t kCodeClass = 0x82100808;
constexpr uint32_t kCodeResolve = 0x82100810;
constexpr uint32_t kCodeSwitchValue = 0x82100818;
constexpr uint32_t kCodeHookAdd = 0x82100820;
constexpr uint32_t kCodeHookRemove = 0x82100828;
constexpr uint32_t kCodeGather = 0x82100830;
constexpr uint32_t kCodeQuery = 0x82100838;
// Nothing is planted behind these descriptor addresses; the kind of a target follows from which of
// them its slot 6 answers.
constexpr uint32_t kSwitchClass = 0x82660000;
constexpr uint32_t kPlainClass = 0x82660100;
constexpr uint32_t kClass1004 = 0x82660200;
constexpr uint32_t kClass1009 = 0x82660300;
constexpr uint32_t kUserData = 0x4321;
// A function stands at this address only in the test that registers one; elsewhere it is just a
// value the callback record has to carry.
constexpr uint32_t kCallback = 0x82100900;
constexpr float kUnset = -1.0f;

// Every guest object here is a few planted words, and each method is a double that either counts
// its calls or notes its arguments. Tests steer the next start by changing the fields, since the
// doubles read them at call time.
class SoundEventStartTest : public sound::test::WithPlayerDouble<SoundMemoryTest> {
 protected:
  void SetUp() override {
    WithPlayerDouble::SetUp();
    InstallPlayerDouble();
    MakePlayerDouble(kNode);
    // The player: a recording double with a named query in slot 3.
    PlantU32(kPlayer, kPlayerTable);
    // Slot n of a method table is the word at 4 * n, so slot 1 is +4 and slot 3 is +12. The player
    // shares the message double with the node, which is why messages have to be told apart by
    // object address.
    PlantU32(kPlayerTable + 4, kPlayerDoubleMessage);
    PlantU32(kPlayerTable + 12, kCodeQuery);
    PlantU32(kOwner, kOwnerTable);
    PlantU32(kOwnerTable + 0, kCodeHookAdd);
    PlantU32(kOwnerTable + 8, kCodeHookRemove);
    PlantU32(kOwnerTable + 32, kCodeGather);
    PlantU32(kTarget, kTargetTable);
    PlantU32(kTargetTable + 4, kCodeStartCheck);
    PlantU32(kTargetTable + 24, kCodeClass);
    PlantU32(kTargetTable + 28, kCodeResolve);
    PlantU32(kVoice + offsetof(api::SoundInstanceVoice, player), kPlayer);
    PlantU32(kVoice + offsetof(api::SoundInstanceVoice, instance), kInstance);
    PlantU32(kVoice + offsetof(api::SoundInstanceVoice, object_id), 0xFFFFFFFF);
    // Word 8 of the instance's emitter table is the switch value question: 140 + 4 * 8 puts it at
    // +172 of the instance.
    PlantU32(kInstance + offsetof(api::SoundInstance, callbacks) + 4 * 8, kCodeSwitchValue);
    PlantEvent(0, "door", kUnset, 0);
    *api::kSoundSwitchOverride = ~int32_t{-1};

    RegisterDouble(fw::kGetKeyedSelectorClassInfo, [] { return kSwitchClass; });
    RegisterDouble(fw::kGetClassInfoWithMessages1004, [] { return kClass1004; });
    RegisterDouble(fw::kGetClassInfoWithMessages1009, [] { return kClass1009; });
    RegisterDouble(api::kSoundPlayerHookOwner, [](uint32_t) { return kOwner; });
    // An answer of 0 lets the start go on. The counter also shows whether a start got as far as
    // calling the target's methods at all.
    RegisterDouble<uint32_t(uint32_t)>(kCodeStartCheck, [this](uint32_t) {
      ++start_checks_;
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kCodeClass, [this](uint32_t) { return class_; });
    RegisterDouble<uint32_t(uint32_t)>(kCodeResolve, [this](uint32_t) { return node_; });
    // The answer 4 differs from the override 3 used in the tests, so the source of a switch value
    // can be read from the value itself.
    RegisterDouble<int32_t(int32_t)>(kCodeSwitchValue, [this](int32_t) {
      ++switch_asks_;
      return 4;
    });
    // Switch targets get their node here rather than from the resolve in slot 7; both hand out
    // node_, so setting it to 0 makes either path find nothing.
    RegisterDouble(sound::objects::kSoundKeyedSelectorCreateInstance,
                   [this](uint32_t, uint32_t value) {
                     switch_values_.push_back(value);
                     return node_;
                   });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
        kCodeHookAdd,
        [this](uint32_t, uint32_t node, uint32_t key, int32_t length, uint32_t, uint32_t) {
          hooks_.push_back({node, key, uint32_t(length)});
        });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kCodeHookRemove, [this](uint32_t, uint32_t node) { removed_.push_back(node); });
    // The list is made of 8-byte entries whose second word is the address to answer to. Entry i is
    // at list + 8 * i and receives answers_[i], so the third answer, 0x33, goes through the
    // pointer at list + 20.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kCodeQuery, [this](uint32_t, uint32_t, uint32_t list) {
          for (uint32_t i = 0; i < 4; ++i)
            PlantU32(ReadU32(list + 8 * i + 4), answers_[i]);
        });
    // The id is passed by address, so both of its words are copied during the call and the tests
    // compare values, not a pointer.
    RegisterDouble(api::kSendMessageToMatchingVoices,
                   [this](api::VoicePtr, uint32_t message, uint32_t id) -> uint8_t {
                     stops_.push_back({message, ReadU32(id), ReadU32(id + 4)});
                     return 1;
                   });
  }

  // Rewrites the event and its reference to the target, so it can be called again between two
  // starts. A spread of kUnset means none, and kind 6 makes the record a chained one. The target
  // is reached in two steps: event +48 holds the reference, whose +12 holds the target.
  void PlantEvent(uint32_t kind, const std::string& name, float spread, int32_t flag) {
    PlantString(kName, name);
    PlantU32(kEvent, kName);
    PlantFloat(kEvent + 4, spread);
    PlantFloat(kEvent + 8, kUnset);
    PlantU32(kEvent + 40, static_cast<uint32_t>(flag));
    PlantU32(kEvent + 44, kind);
    PlantU32(kEvent + 48, kReference);
    PlantU32(kReference + 12, kTarget);
  }

  uint8_t Start() {
    return api::kStartEventOnVoice(api::VoicePtr(kVoice), kEvent, kUserData, kCallback);
  }
  std::vector<uint32_t> NodeMessages() const { return CommandsTo(kNode); }

  uint32_t class_ = kPlainClass;
  uint32_t node_ = kNode;
  int start_checks_ = 0;
  int switch_asks_ = 0;
  std::vector<uint32_t> switch_values_;
  std::vector<std::vector<uint32_t>> hooks_;
  std::vector<uint32_t> removed_;
  // Four different values, so a test can see which answer ended up in which word of an id.
  uint32_t answers_[4] = {0x11, 0x22, 0x33, 0x44};
  std::vector<std::vector<uint32_t>> stops_;
};

// The plain path from end to end: target checked, node resolved, record linked on the voice, hook
// added, start message 0 sent.
TEST_F(SoundEventStartTest, AStartRecordsTheNodeHooksItAndSendsTheStart) {
  EXPECT_EQ(Start(), 1u);
  EXPECT_EQ(start_checks_, 1);
  EXPECT_EQ(NodeMessages(), (std::vector<uint32_t>{0}));
  EXPECT_EQ(MessagesTo(kNode)[0].argument, 0u);  // category flag 0: no argument
  // The callback record is the voice's newest sound node: the play's user data and target.
  const uint32_t record = ReadU32(kVoice + 76 + 4);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU32(record + 16), kUserData);
  EXPECT_EQ(ReadU32(record + 20), kTarget);
  EXPECT_EQ(ReadU32(record + 24), kCallback);
  EXPECT_EQ(ReadU32(record + 12), 1u);  // the taker's reference
  // The hook's key is the address of the callback record, which ties the node's hook to this one
  // start.
  EXPECT_EQ(hooks_, (std::vector<std::vector<uint32_t>>{{kNode, record, 0xFFFFFFFF}}));
  EXPECT_EQ(api::FindVoiceNodeByTarget(api::VoicePtr(kVoice), kTarget).address(), record);
  // A plain target has no switch value, and the start records that as -1.
  EXPECT_EQ(api::GetSoundLastSwitchValue(), -1);
}

// The mute byte is tested before the target is touched: neither a plain record nor a chained one
// (kind 6) gets as far as the start check.
TEST_F(SoundEventStartTest, AMutedVoiceRefusesEveryStart) {
  PlantU8(kVoice + 73, 1);
  for (uint32_t kind : {0u, 6u}) {
    PlantEvent(kind, "door", 0.5f, 1);
    EXPECT_EQ(Start(), 0u);
  }
  EXPECT_TRUE(MessagesTo().empty());
  EXPECT_TRUE(hooks_.empty());
  EXPECT_EQ(start_checks_, 0);
}

// An override other than -1 wins and the game is not asked; -1 removes it, so the second start
// asks once and gets 4. In both cases the value is handed on to the creation of the node.
TEST_F(SoundEventStartTest, SwitchTargetsTakeTheOverrideOrAskTheGame) {
  class_ = kSwitchClass;
  api::SetSoundSwitchOverride(3);
  EXPECT_EQ(Start(), 1u);
  EXPECT_EQ(switch_asks_, 0);
  EXPECT_EQ(api::GetSoundLastSwitchValue(), 3);
  api::SetSoundSwitchOverride(-1);
  EXPECT_EQ(Start(), 1u);
  EXPECT_EQ(switch_asks_, 1);
  EXPECT_EQ(api::GetSoundLastSwitchValue(), 4);
  EXPECT_EQ(switch_values_, (std::vector<uint32_t>{3, 4}));
}

// The first start leaves 3 as the last switch value. The second finds no node and fails, yet the
// value is already back to -1, so a failed start does change it. The single hook belongs to the
// first start.
TEST_F(SoundEventStartTest, ATargetWithoutNodeFailsAfterTheSwitchValueIsSet) {
  api::SetSoundSwitchOverride(3);
  class_ = kSwitchClass;
  Start();
  node_ = 0;
  class_ = kPlainClass;
  EXPECT_EQ(Start(), 0u);
  EXPECT_EQ(api::GetSoundLastSwitchValue(), -1);
  EXPECT_EQ(hooks_.size(), 1u);
}

TEST_F(SoundEventStartTest, ACategoryFlagGivesTheStartItsThreeWords) {
  std::vector<std::vector<uint32_t>> starts;
  // Replaces the recording double, because the argument's words have to be read while the call is
  // running.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kPlayerDoubleMessage, [&](uint32_t, uint32_t message, uint32_t argument) {
        if (message != 0) return;
        if (argument == 0) {
          starts.push_back({});
        } else {
          starts.push_back({ReadU32(argument), ReadU32(argument + 4), ReadU32(argument + 8)});
        }
      });
  // Flags 1 and 2 are passed on as the second of three words, giving {1, 1, 0} and {1, 2, 0}.
  // Flags 0 and 3 send the start without an argument.
  for (int32_t flag : {1, 2, 0, 3}) {
    PlantEvent(0, "door", kUnset, flag);
    ASSERT_EQ(Start(), 1u);
  }
  EXPECT_EQ(starts, (std::vector<std::vector<uint32_t>>{{1, 1, 0}, {1, 2, 0}, {}, {}}));
}

TEST_F(SoundEventStartTest, ASpreadSendsOneStartFactorBeforeTheStart) {
  PlantEvent(0, "door", kUnset, 0);
  Start();
  EXPECT_EQ(NodeMessages(), (std::vector<uint32_t>{0}));

  ClearMessages();
  constexpr float kSpread = 0.5f;
  PlantEvent(0, "door", kSpread, 0);
  float factor = 0;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kPlayerDoubleMessage, [&](uint32_t object, uint32_t message, uint32_t argument) {
        // This double takes the place of the recording one, so it must note the message itself or
        // NodeMessages would stay empty.
        messages_.push_back({object, message, argument});
        if (message == 12) factor = ReadFloat(argument);
      });
  // Seeding, drawing once and seeding again gives the test the same number that the start is about
  // to draw. It holds only while the start's first draw is the one used for the spread.
  vdk::crt::Srand(7);
  const int32_t r = vdk::crt::Rand();
  vdk::crt::Srand(7);
  Start();
  EXPECT_EQ(NodeMessages(), (std::vector<uint32_t>{12, 0}));
  // 1 + spread * (2r - 32767) / 32767, fused as the guest does.
  const float n = static_cast<float>(2 * r - 32767);
  // With a spread of 0.5, r = 0 gives 1 - 0.5 = 0.5 and r = 32767 gives 1.5. The comparison is
  // exact, so product and sum must be rounded once, together; a separate multiply and add could
  // differ in the last bit.
  const float expected = vdk::ppc::MultiplyAddSingle(n * kSpread, 1.0f / 32767.0f, 1.0f);
  EXPECT_EQ(factor, expected);
}

TEST_F(SoundEventStartTest, TheFreezeEventFreezesItsNode) {
  PlantEvent(0, "freeze", kUnset, 0);
  Start();
  const auto messages = MessagesTo(kNode);
  ASSERT_EQ(messages.size(), 2u);
  // Message 1015 with argument 1 comes ahead of the other message to the node.
  EXPECT_EQ(messages[0], (Recorded{kNode, 1015, 1}));
  // The whole name has to match: "freezer" begins with the same letters but gets only the start.
  PlantEvent(0, "freezer", kUnset, 0);
  ClearMessages();
  Start();
  EXPECT_EQ(NodeMessages(), (std::vector<uint32_t>{0}));
}

TEST_F(SoundEventStartTest, AChainedRecordStopsOneEventAndStartsTheOther) {
  PlantEvent(6, "door", 0.5f, 1);
  // The start id the player names is registered with no object: the start fails, the stop of
  // the other id was still sent.
  EXPECT_EQ(Start(), 0u);
  // The stop is message 1, and its id has the second answer, 0x22, as first word and the first
  // answer, 0x11, as second.
  EXPECT_EQ(stops_, (std::vector<std::vector<uint32_t>>{{1, 0x22, 0x11}}));
  EXPECT_EQ(removed_, (std::vector<uint32_t>{kNode}));
  EXPECT_TRUE(NodeMessages().empty());  // a chained record plays no node of its own
}

// The record is obtained before anything is hooked or sent, so when allocation fails the voice's
// list, the hook owner and the node are all left as they were.
TEST_F(SoundEventStartTest, NoCallbackRecordMeansNoStartAndNothingWrittenAtZero) {
  RefuseSoundAlloc();
  EXPECT_EQ(Start(), 0u);  // a record written at 0 would fault
  EXPECT_TRUE(hooks_.empty());
  EXPECT_EQ(ReadU32(kVoice + 76 + 4), 0u);
  EXPECT_TRUE(NodeMessages().empty());
}

TEST_F(SoundEventStartTest, AnUnreadableRecordOrTargetIsNoStart) {
  // The event's fields reach at least to +48, and 0xFFFFFFF0 + 48 runs past the end of the 32-bit
  // address space.
  EXPECT_EQ(api::kStartEventOnVoice(api::VoicePtr(kVoice), 0xFFFFFFF0u, 0, 0), 0u);
  // Here the event itself is readable but its reference is null, which must be noticed before the
  // target's first method is called.
  PlantU32(kEvent + 48, 0);
  EXPECT_EQ(Start(), 0u);
  EXPECT_EQ(start_checks_, 0);
}

// A reference forged in the record can name any readable bytes: an object whose method table is
// out of memory or misaligned, or whose class method is no function, is not called.
TEST_F(SoundEventStartTest, AForgedTargetWithoutMethodsIsNoStart) {
  constexpr uint32_t kForged = kReference + 0x40;
  constexpr uint32_t kForgedTable = kReference + 0x80;
  constexpr uint32_t kNoFunction = 0x82100A00;
  // Slots 1 and 7 hold real functions, so in the last case only the class method in slot 6 can be
  // the reason for the refusal.
  PlantU32(kForgedTable + 4, kCodeStartCheck);
  PlantU32(kForgedTable + 24, kNoFunction);
  PlantU32(kForgedTable + 28, kCodeResolve);
  PlantU32(kReference + 12, kForged);
  // In turn: a table at the very top of the address space, one off its word alignment by 2, and a
  // well-placed one whose slot 6 names no function.
  for (const uint32_t table : {0xFFFFFF00u, kForgedTable + 2, kForgedTable}) {
    PlantU32(kForged, table);
    EXPECT_EQ(Start(), 0u) << std::hex << table;
  }
  // The start check in slot 1 would have been callable in the last case, so the methods are
  // examined before the first of them is called.
  EXPECT_EQ(start_checks_, 0);
  EXPECT_TRUE(hooks_.empty());
  EXPECT_EQ(ReadU32(kVoice + 76 + 4), 0u);
}

// A start made from inside the target's resolve (game code reentering the engine) leaves both
// records linked on the voice, newest first, each with its hook.
TEST_F(SoundEventStartTest, AStartFromInsideTheResolveLeavesBothRecordsLinked) {
  int resolves = 0;
  RegisterDouble<uint32_t(uint32_t)>(kCodeResolve, [this, &resolves](uint32_t) {
    // Only the first resolve starts again; without this condition each nested start would resolve
    // and nest once more without end.
    if (resolves++ == 0) {
      EXPECT_EQ(Start(), 1u);
    }
    return node_;
  });
  EXPECT_EQ(Start(), 1u);
  EXPECT_EQ(resolves, 2);
  EXPECT_EQ(hooks_.size(), 2u);
  const uint32_t head = kVoice + 76;
  std::vector<uint32_t> records;
  // Each link at +4 leads to the next older record. The walk ends at the head or at 0, and the
  // limit of 8 keeps a broken ring from looping forever.
  for (uint32_t node = ReadU32(head + 4); node != head && node != 0 && records.size() < 8;
       node = ReadU32(node + 4)) {
    records.push_back(node);
    EXPECT_EQ(ReadU32(node + 20), kTarget);
  }
  ASSERT_EQ(records.size(), 2u);
  // The links at +8 run the other way, from the older record to the newer and from the newest to
  // the head, so an insertion that lost one direction would show here.
  EXPECT_EQ(ReadU32(records[1] + 8), records[0]);
  EXPECT_EQ(ReadU32(records[0] + 8), head);
}

// ---- Callback records

TEST_F(SoundEventStartTest, ARecordCallsBackOnceOnItsLastReleaseAndIsReused) {
  // Acquiring gives the first reference and the two retains make three. The first two releases
  // therefore call nothing, and the third calls back with the user data 9.
  std::vector<uint32_t> calls;
  RegisterDouble<void(uint32_t)>(kCallback, [&](uint32_t user) { calls.push_back(user); });
  const auto record = api::AcquireSoundCallbackRecord();
  ASSERT_NE(record.address(), 0u);
  api::SetSoundCallbackRecord(record, 9, 0, kCallback);
  api::RetainSoundCallbackRecord(record);
  api::RetainSoundCallbackRecord(record);
  api::ReleaseSoundCallbackRecord(record);
  api::ReleaseSoundCallbackRecord(record);
  EXPECT_TRUE(calls.empty());
  api::ReleaseSoundCallbackRecord(record);
  EXPECT_EQ(calls, (std::vector<uint32_t>{9}));
  // The released record goes back to the pool and is the next one handed out, with its callback
  // cleared so that the earlier use cannot be called again.
  EXPECT_EQ(api::AcquireSoundCallbackRecord().address(), record.address());
  EXPECT_EQ(record->callback, 0u);
}

// The list runs through +4 towards older records and +8 towards newer ones. After A and then B are
// linked it reads head, B, A; taking out B joins A and the head in both directions and zeroes B's
// own links.
TEST_F(SoundEventStartTest, LinkingPutsTheRecordNewestAndUnlinkingClosesTheGap) {
  constexpr uint32_t kHead = 0x82648000, kA = 0x82648100, kB = 0x82648200;
  using Rec = vdk::GuestPtr<api::SoundCallbackRecord>;
  api::LinkCallbackRecord(Rec(kA), Rec(kHead));
  api::LinkCallbackRecord(Rec(kB), Rec(kHead));
  EXPECT_EQ(ReadU32(kHead + 4), kB);
  EXPECT_EQ(ReadU32(kB + 4), kA);
  EXPECT_EQ(ReadU32(kA + 8), kB);
  api::UnlinkCallbackRecord(Rec(kB));
  EXPECT_EQ(ReadU32(kA + 8), kHead);
  EXPECT_EQ(ReadU32(kHead + 4), kA);
  EXPECT_EQ(ReadU32(kB + 4), 0u);
  EXPECT_EQ(ReadU32(kB + 8), 0u);
}

}  // namespace
}  // namespace tavo::test
