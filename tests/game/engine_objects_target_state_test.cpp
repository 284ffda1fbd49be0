// The target state component (kind 5): creation, link, reset and destroy with the registry, the
// per-kind word mapping, the two-bit slot states, the targets, flag bytes and node accessors.
// Record offsets: +0x00 list words, +0x10 candidate lists, +0x20 selections, +0x30 slot states
// (each of four words in the group's kind order), +0x40 mode, +0x41 second byte, +0x42 flags,
// +0x44 target words, +0x4C target positions, +0x6C byte, +0x6D priority.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_component_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

using Target = vdk::GuestPtr<SlotRecord>;

// Checks a 112-byte record by planting raw bytes, calling the accessor under test and comparing
// the result with raw reads, so a wrong offset shows up as a wrong value. The record hangs from
// word +20 of an object, and a node leads to that object, so the same data can be reached by
// record, by object or by node. Calls that register, drop or report are observed through log_,
// whose order matters. The second group of tests reuses this fixture under another name and adds
// attaching and the channel list check.
class TargetStateTest : public ComponentTest {
 protected:
  // Not run by SetUp, so each test that needs the linked trio calls it first. Calling it again
  // replaces all three addresses with a new object, record and node.
  void MakeObject() {
    object_ = NewObject();
    record_ = Allocate(112);
    PlantU32(object_ + 20, record_);
    node_ = NewObjectNode(object_);
  }
  uint32_t object_ = 0;
  uint32_t record_ = 0;
  uint32_t node_ = 0;
};

TEST_F(TargetStateTest, NewRecordIsClearedWithModeOne) {
  EXPECT_EQ(kGetTargetStateSize(), 112u);
  const uint32_t record = kNewTargetStateRecord().address();
  // Exactly one allocation is expected, of the size the size getter reports.
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{112, 0}}));
  for (uint32_t i = 0; i < 112; ++i)
    EXPECT_EQ(ReadU8(record + i), i == 0x40 ? 1 : 0) << i;
}

TEST_F(TargetStateTest, KindsMapToTheirWordsInEachGroup) {
  MakeObject();
  const Target r(record_);
  // The 28 words cover all 112 bytes, and each holds 0x1000 plus its own offset, so a returned
  // value tells which word was read.
  for (uint32_t i = 0; i < 28; ++i)
    PlantU32(record_ + 4 * i, 0x1000 + 4 * i);  // word = offset
  struct Row {
    uint8_t kind;
    uint32_t list, selection, state;
  };
  // The groups do not share one order. Lists and states run 0, 2, 1, 3, but selections run 0, 2,
  // 3, 1: kind 1 has its list in the third word (+0x18) and its selection in the fourth (+0x2C).
  for (const Row& row : {Row{0, 0x10, 0x20, 0x30}, Row{1, 0x18, 0x2C, 0x38},
                         Row{2, 0x14, 0x24, 0x34}, Row{3, 0x1C, 0x28, 0x3C}}) {
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(kGetKindList(row.kind, r), 0x1000 + row.list);
    EXPECT_EQ(kGetKindSelection(row.kind, r), 0x1000 + row.selection);
    EXPECT_EQ(kGetKindStateWord(row.kind, r), 0x1000 + row.state);
    // Writing inside the loop is harmless to later rows, because each kind has a state word of its
    // own.
    kSetKindStateWord(row.kind, r, 0xABC0u + row.kind);
    EXPECT_EQ(ReadU32(record_ + row.state), 0xABC0u + row.kind);
    EXPECT_EQ(kGetNodeKindList(row.kind, vdk::GuestPtr<scene::SceneNode>(node_)),
              0x1000 + row.list);
  }
  // Past kind 3 the record getters hand back the kind itself, so 200 gives 200, while the node
  // getter gives 0. A caller cannot tell the former from a real word by testing for zero.
  for (uint8_t kind : {4, 200}) {
    EXPECT_EQ(kGetKindList(kind, r), kind);
    EXPECT_EQ(kGetKindSelection(kind, r), kind);
    EXPECT_EQ(kGetKindStateWord(kind, r), kind);
    EXPECT_EQ(kGetNodeKindList(kind, vdk::GuestPtr<scene::SceneNode>(node_)), 0u);
  }
  // The whole record is compared, so a stray write at any offset would show, not just one in the
  // state words.
  const std::vector<uint8_t> before = ReadBytes(record_, 112);
  kSetKindStateWord(4, r, 0xFFFFFFFF);
  EXPECT_EQ(ReadBytes(record_, 112), before);
}

TEST_F(TargetStateTest, SlotStatesUseTwoBitsPerSlot) {
  MakeObject();
  const Target r(record_);
  // Slot 3 starts at bit 6, so value 2 becomes 2 << 6 = 0x80. The neighbours, slots 2 and 4, must
  // still read 0.
  kSetKindSlotState(1, r, 3, 2);
  EXPECT_EQ(ReadU32(record_ + 0x38), 0x00000080u);
  EXPECT_EQ(kGetKindSlotState(1, r, 3), 2u);
  EXPECT_EQ(kGetKindSlotState(1, r, 2), 0u);
  EXPECT_EQ(kGetKindSlotState(1, r, 4), 0u);

  struct Step {
    int16_t slot;
    uint8_t value;
    uint32_t word;
  };
  // Starting from all ones proves that a write clears its two bits before setting them; merely
  // or-ing value 1 into slot 0 would leave 0xFFFFFFFF instead of 0xFFFFFFFD.
  PlantU32(record_ + 0x34, 0xFFFFFFFF);
  // The steps build on each other, so their order matters. Slots 16 and -1 shift by 32 and 62,
  // outside the 32-bit word, and change nothing. The last step clears bits 2 and 3, turning the
  // low byte 0xFD into 0xF1.
  for (const Step& s : {Step{0, 1, 0xFFFFFFFD}, Step{15, 2, 0xBFFFFFFD}, Step{15, 0, 0x3FFFFFFD},
                        Step{7, 3, 0x3FFFFFFD}, Step{16, 1, 0x3FFFFFFD}, Step{-1, 0, 0x3FFFFFFD},
                        Step{1, 0, 0x3FFFFFF1}}) {
    SCOPED_TRACE(s.slot);
    kSetKindSlotState(2, r, s.slot, s.value);
    EXPECT_EQ(ReadU32(record_ + 0x34), s.word);
  }
  EXPECT_EQ(kGetKindSlotState(2, r, 0), 1u);
  EXPECT_EQ(kGetKindSlotState(2, r, 15), 0u);
  EXPECT_EQ(kGetKindSlotState(2, r, 14), 3u);
  EXPECT_EQ(kGetKindSlotState(2, r, 16), 0u);
  EXPECT_EQ(kGetKindSlotState(2, r, 31), 0u);
  // The slot's shift counts modulo 64: slot 32 is slot 0, slot 47 is slot 15, for reads as for
  // writes.
  EXPECT_EQ(kGetKindSlotState(2, r, 32), 1u);
  // Slot 46 shifts by 92, which is 28 modulo 64, the shift of slot 14. Slot -1 shifts by 62,
  // beyond the word, and reads 0.
  EXPECT_EQ(kGetKindSlotState(2, r, 46), 3u);
  EXPECT_EQ(kGetKindSlotState(2, r, -1), 0u);
}

TEST_F(TargetStateTest, TargetsTakeIndexZeroAndOne) {
  MakeObject();
  const Target r(record_);
  PlantU32(record_ + 0x44, 0x11);
  PlantU32(record_ + 0x48, 0x22);
  EXPECT_EQ(kGetTargetWord(r, 0), 0x11u);
  EXPECT_EQ(kGetTargetWord(r, 1), 0x22u);
  EXPECT_EQ(kGetTargetWord(r, 2), 0u);
  EXPECT_EQ(kGetTargetWord(r, -1), 0u);
  const uint32_t source = Allocate(12);
  // A NaN pattern, 2.0 and negative zero, compared below as integers: the copy must keep every
  // bit, which a float comparison could not show.
  const uint32_t words[3] = {0x7F800001, 0x40000000, 0x80000000};
  for (int i = 0; i < 3; ++i)
    PlantU32(source + 4 * i, words[i]);
  for (int16_t index : {-1, 2})
    kSetTargetPosition(r, index, vdk::GuestPtr<transform::Vector3>(source));
  // Both positions together take 24 bytes, so this covers an out-of-range index landing in either
  // one.
  EXPECT_EQ(ReadBytes(record_ + 0x4C, 24), std::vector<uint8_t>(24, 0));
  // Position 1 starts 12 bytes after position 0, at 0x4C + 12 = 0x58.
  kSetTargetPosition(r, 1, vdk::GuestPtr<transform::Vector3>(source));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(record_ + 0x58 + 4 * i), words[i]);
  EXPECT_EQ(ReadU32(record_ + 0x4C), 0u);
}

TEST_F(TargetStateTest, FlagTestersReturnTheMaskedBitAndSettersChangeOneBit) {
  MakeObject();
  const Target r(record_);
  // Bits 0 to 6 are set, and each tester must return its bit in place, such as 0x20, rather than
  // 1.
  PlantU8(record_ + 0x42, 0x7F);
  EXPECT_EQ(kTestTargetFlag01(r), 0x01u);
  EXPECT_EQ(kTestTargetFlag04(r), 0x04u);
  EXPECT_EQ(kTestTargetFlag08(r), 0x08u);
  EXPECT_EQ(kTestTargetFlag20(r), 0x20u);
  EXPECT_EQ(kTestTargetFlag40(r), 0x40u);
  EXPECT_EQ(kGetNodeTargetFlag10(vdk::GuestPtr<scene::SceneNode>(node_)), 0x10u);
  // Clearing 0x02, 0x08, 0x20 and 0x40 takes 0x6A away from 0x7F and leaves 0x15.
  kSetTargetFlag02(r, 0);
  kSetTargetFlag08(r, 0);
  kSetTargetFlag20(r, 0);
  kSetTargetFlag40(r, 0);
  EXPECT_EQ(ReadU8(record_ + 0x42), 0x15);
  EXPECT_EQ(kTestTargetFlag08(r), 0u);
  // The value counts only as zero or nonzero: 9 sets bit 0x02 and does not leak its own bits into
  // the byte. With 0x40 set as well, 0x15 becomes 0x57.
  kSetTargetFlag02(r, 9);
  kSetTargetFlag40(r, 1);
  EXPECT_EQ(ReadU8(record_ + 0x42), 0x57);
  kSetModeByte(r, 7);
  kSetSecondByte(r, 8);
  EXPECT_EQ(ReadU8(record_ + 0x40), 7);
  EXPECT_EQ(ReadU8(record_ + 0x41), 8);
  EXPECT_EQ(kGetNodeModeByte(vdk::GuestPtr<scene::SceneNode>(node_)), 7);
}

TEST_F(TargetStateTest, NodeAccessorsWithoutARecord) {
  const vdk::GuestPtr<scene::SceneNode> none(0);
  const vdk::GuestPtr<scene::SceneNode> bare(NewObjectNode(NewObject()));
  // A null node and a node whose object has no record give the same defaults. The mode default is
  // 1, the value a new record starts with.
  for (const auto& node : {none, bare}) {
    EXPECT_EQ(kGetNodeKindList(0, node), 0u);
    EXPECT_EQ(kGetNodeTargetFlag10(node), 0u);
    EXPECT_EQ(kGetNodeModeByte(node), 1);
  }
}

TEST_F(TargetStateTest, LinkCopiesTheGroupsAndBytesButNotTheTargets) {
  MakeObject();
  const uint32_t source = NewObject();
  const uint32_t source_record = Allocate(112);
  PlantU32(source + 20, source_record);
  // The source bytes run from 0x80 to 0xEF, all different and none equal to the 0x11 filler, so
  // each byte shows whether it was copied and from where.
  for (uint32_t i = 0; i < 112; ++i)
    PlantU8(source_record + i, static_cast<uint8_t>(0x80 + i));
  for (uint32_t i = 0; i < 112; ++i)
    PlantU8(record_ + i, 0x11);
  kLinkTargetStateFromTemplate(vdk::GuestPtr<GameObject>(object_),
                               vdk::GuestPtr<GameObject>(source));
  // The copy ends at 68 = 0x44, where the target words begin; everything from there on keeps the
  // filler.
  for (uint32_t i = 0; i < 112; ++i)
    EXPECT_EQ(ReadU8(record_ + i), i < 68 ? static_cast<uint8_t>(0x80 + i) : 0x11) << i;
}

TEST_F(TargetStateTest, ResetClearsStatesAndPriorityAndRegistersInModesZeroOneThree) {
  const std::string flags_text = "save byte ";
  for (uint32_t mode = 0; mode <= 6; ++mode) {
    SCOPED_TRACE(mode);
    // Each mode gets a new record, so nothing cleared by one mode can hide what the next one does.
    MakeObject();
    log_.clear();
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(record_ + 0x30 + 4 * i, 0xFFFF);
    PlantU8(record_ + 0x6D, 9);
    PlantU8(record_ + 0x6C, 5);
    kResetTargetStateComponent(vdk::GuestPtr<GameObject>(object_), mode);
    // Clearing and registering depend on the mode separately: 2 and 4 clear without registering,
    // and 5 and 6 do neither. The byte at +0x6C survives in every mode tried here.
    const bool clears = mode <= 4;
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(ReadU32(record_ + 0x30 + 4 * i), clears ? 0u : 0xFFFFu);
    EXPECT_EQ(ReadU8(record_ + 0x6D), clears ? 0 : 9);
    EXPECT_EQ(ReadU8(record_ + 0x6C), 5);
    if (mode == 0 || mode == 1 || mode == 3) {
      EXPECT_EQ(log_, (Log{"save byte " + Hex(record_ + 0x42) + " 13",
                           "save byte " + Hex(record_ + 0x40) + " 13"}));
    } else {
      EXPECT_TRUE(log_.empty());
    }
  }
}

TEST_F(TargetStateTest, DestroyDropsTheBytesAndTheChecksReport) {
  MakeObject();
  kDestroyTargetStateComponent(vdk::GuestPtr<GameObject>(object_));
  // The bytes are dropped in the order reset registers them, +0x42 before +0x40.
  EXPECT_EQ(log_,
            (Log{"drop " + Hex(record_ + 0x42) + " 13", "drop " + Hex(record_ + 0x40) + " 13"}));
  log_.clear();
  const vdk::GuestPtr<GameObject> bare(NewObject());
  kDestroyTargetStateComponent(bare);
  kResetTargetStateComponent(bare, 0);
  kValidateTargetStateComponent(bare);
  kValidateTargetStateComponent(vdk::GuestPtr<GameObject>(0));
  // A linked object passes without logging, so five calls leave four pairs: three with code 15 for
  // the object lacking a record and one with code 14 for the null object.
  kValidateTargetStateComponent(vdk::GuestPtr<GameObject>(object_));
  EXPECT_EQ(log_, (Log{"clear 0", "error 15", "clear 0", "error 15", "clear 0", "error 15",
                       "clear 0", "error 14"}));
}

}  // namespace
}  // namespace tavo::engine::objects::test

namespace tavo::engine::objects::test {
namespace {

// The record as the channel set: entry lists at +0x00 (kinds 0, 2, 1, 3), current values at
// +0x20 (kinds 0, 2, 3, 1), the settings +0x40 (1 for a null set), +0x41, flags +0x42, slot words
// +0x44, vectors +0x4C, values +0x64, bytes +0x6C and +0x6D.
using ChannelSetTest = TargetStateTest;
using ObjectRef = vdk::GuestPtr<GameObject>;
using VectorRef = vdk::GuestPtr<transform::Vector3>;

TEST_F(ChannelSetTest, CurrentValuesAndEntryListsByChannel) {
  MakeObject();
  const Target r(record_);
  for (uint32_t i = 0; i < 28; ++i)
    PlantU32(record_ + 4 * i, 0x1000 + 4 * i);
  struct Row {
    uint32_t channel, entry_list, value;
  };
  // The last row shows that only the low byte picks the channel: 0x102 acts as channel 2. The
  // stored value is not narrowed, and 0xBEE0 + 0x102 = 0xBFE2 arrives whole.
  for (const Row& row : {Row{0, 0x00, 0x20}, Row{1, 0x08, 0x2C}, Row{2, 0x04, 0x24},
                         Row{3, 0x0C, 0x28}, Row{0x102, 0x04, 0x24}}) {
    SCOPED_TRACE(row.channel);
    EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x821225E0, row.channel, node_)),
              0x1000 + row.entry_list);
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x821220D0, row.channel, record_,
                                                         0xBEE0 + row.channel);
    EXPECT_EQ(ReadU32(record_ + row.value), 0xBEE0 + row.channel);
  }
  const std::vector<uint8_t> before = ReadBytes(record_, 112);
  kSetKindSelection(4, r, 0xDEAD);
  EXPECT_EQ(ReadBytes(record_, 112), before);
  EXPECT_EQ(kGetNodeKindEntryList(4, vdk::GuestPtr<scene::SceneNode>(node_)), 0u);
  // With the record unlinked, even a valid kind gives 0 through the node.
  PlantU32(object_ + 20, 0);
  EXPECT_EQ(kGetNodeKindEntryList(0, vdk::GuestPtr<scene::SceneNode>(node_)), 0u);
}

TEST_F(ChannelSetTest, SettingsBlockAccessors) {
  MakeObject();
  const Target r(record_);
  EXPECT_EQ(kGetModeByteOrOne(Target(0)), 1);
  PlantU8(record_ + 0x40, 7);
  PlantU8(record_ + 0x41, 8);
  EXPECT_EQ(kGetModeByteOrOne(r), 7);
  EXPECT_EQ(kGetSecondByte(r), 8);
  kSetTargetFlags(r, 0xFF);
  EXPECT_EQ(ReadU8(record_ + 0x42), 0xFF);
  // These setters return the whole new flags byte, so the results chain: 0xFF to 0xFE, to 0xFA,
  // and back to 0xFE once 0x04 is set again.
  EXPECT_EQ(kSetTargetFlag01(r, 0), 0xFE);
  EXPECT_EQ(kSetTargetFlag04(r, 0), 0xFA);
  EXPECT_EQ(kTestTargetFlag02(r), 0x02u);
  EXPECT_EQ(kSetTargetFlag04(r, 3), 0xFE);
  EXPECT_EQ(ReadU8(record_ + 0x42), 0xFE);
  kSetTargetFlags(r, 0);
  EXPECT_EQ(kTestTargetFlag02(r), 0u);

  kSetTargetWord(r, 1, 0x82345678);
  EXPECT_EQ(ReadU32(record_ + 0x48), 0x82345678u);
  kSetTargetValue(r, 0, 2.5f);
  kSetTargetValue(r, 1, -0.75f);
  EXPECT_EQ(ReadFloat(record_ + 0x64), 2.5f);
  EXPECT_EQ(ReadFloat(record_ + 0x68), -0.75f);
  const std::vector<std::pair<int16_t, float>> values = {
      {0, 2.5f}, {1, -0.75f}, {2, 0.0f}, {-1, 0.0f}};
  for (const auto& [slot, expected] : values)
    EXPECT_EQ(kGetTargetValue(r, slot), expected) << slot;

  // Each word is a different NaN pattern, so the integer comparison below proves both the source
  // word and an unchanged bit copy.
  for (uint32_t w = 0; w < 6; ++w)
    PlantU32(record_ + 0x4C + 4 * w, 0x7FC00000u + w);
  const uint32_t out = Allocate(12);
  for (const int16_t slot : {0, 1, 2, -1}) {
    // Filling the output with ones first shows that a slot out of range writes three zeros instead
    // of leaving the output alone.
    PlantU32(out, 0xFFFFFFFF);
    PlantU32(out + 4, 0xFFFFFFFF);
    PlantU32(out + 8, 0xFFFFFFFF);
    kGetTargetPosition(VectorRef(out), r, slot);
    for (uint32_t w = 0; w < 3; ++w) {
      const uint32_t expected = slot == 0 || slot == 1 ? 0x7FC00000u + 3 * slot + w : 0u;
      EXPECT_EQ(ReadU32(out + 4 * w), expected) << slot;
    }
  }

  // Each byte receives its own offset as value, so swapping the two would be caught.
  kSetTargetByte6C(r, 0x6C);
  kSetTargetPriority(r, 0x6D);
  EXPECT_EQ(ReadU8(record_ + 0x6C), 0x6C);
  EXPECT_EQ(ReadU8(record_ + 0x6D), 0x6D);
  EXPECT_EQ(kGetTargetByte6C(r), 0x6C);
  EXPECT_EQ(kGetTargetPriority(r), 0x6D);
}

TEST_F(ChannelSetTest, AttachCreatesAndRegistersAfterItsChecks) {
  const uint32_t object = NewObject();
  kAttachChannelSet(ObjectRef(object));
  const uint32_t record = ReadU32(object + 20);
  // Stops the test here if nothing was linked, since the reads below start from this address.
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU8(record + 0x40), 1);
  EXPECT_EQ(log_, (Log{"save byte " + Hex(record + 0x42) + " 13",
                       "save byte " + Hex(record + 0x40) + " 13"}));
  log_.clear();
  // A second attach reports code 13 and keeps the existing record; a null object reports code 14.
  kAttachChannelSet(ObjectRef(object));
  EXPECT_EQ(ReadU32(object + 20), record);
  kAttachChannelSet(ObjectRef(0));
  EXPECT_EQ(log_, (Log{"clear 0", "error 13", "clear 0", "error 14"}));
}

TEST_F(ChannelSetTest, ChannelListsAreTestedAgainstTheAnimationSetWord) {
  MakeObject();
  const uint32_t core = Allocate(0x200);
  const uint32_t set = Allocate(0x50);
  // The reference word is reached in three steps: object +0x00, then +0x14, then +0x18, which
  // holds 0xCAFE.
  PlantU32(object_, core);
  PlantU32(core + 0x14, set);
  PlantU32(set + 0x18, 0xCAFE);
  std::vector<uint32_t> heads;
  // Zero matches none of the planted heads, so the first run passes every list. The double
  // captures this by reference, so setting it later makes one list fail.
  uint32_t failing = 0;
  RegisterDouble(kTestChannelList, [&](uint32_t head, uint32_t reference) {
    EXPECT_EQ(reference, 0xCAFEu);
    heads.push_back(head);
    return head == failing ? 1u : 0u;
  });
  PlantU32(record_ + 0x10, 0xA0);
  PlantU32(record_ + 0x18, 0xA1);
  PlantU32(record_ + 0x1C, 0xA3);
  kCheckChannelLists(ObjectRef(object_));
  EXPECT_EQ(heads, (std::vector<uint32_t>{0xA0, 0xA1, 0xA3}));  // +0x14 empty: not tested
  EXPECT_TRUE(log_.empty());

  // One failing list: code 64 is raised (only printed) and withdrawn.
  RegisterDouble(script::errors::kRaiseError,
                 [this](uint16_t fatal_below, uint8_t, uint32_t context, uint16_t code, uint32_t,
                        uint32_t, uint32_t, uint32_t extra) {
                   EXPECT_EQ(fatal_below, 48);
                   EXPECT_EQ(context, 0u);
                   EXPECT_EQ(extra, 0u);
                   // This double takes over the error call to check its arguments, so it must
                   // write the log entry itself.
                   Note("error " + std::to_string(code));
                 });
  failing = 0xA1;
  kCheckChannelLists(ObjectRef(object_));
  // One failing list gives one report, and here the clear follows the error, the reverse of the
  // argument checks above.
  EXPECT_EQ(log_, (Log{"error 64", "clear 0"}));

  log_.clear();
  // The failing run also recorded heads, so they are emptied before checking that nothing is
  // tested without a record.
  heads.clear();
  PlantU32(object_ + 20, 0);  // without a set: nothing
  kCheckChannelLists(ObjectRef(object_));
  EXPECT_TRUE(heads.empty());
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace tavo::engine::objects::test
