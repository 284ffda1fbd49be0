// The numbered sound parameters: names from handles, levels through the level table, handles
// handed out while their parameters can be had, the overrides between the game and the value,
// and the text mirror that copies string parameters into the game's text slots.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/api/instance_registry_api.h"
#include "sound/api/parameters_api.h"
#include "sound/api/voice_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/playback/parameters/parameter_overrides_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"
#include "sound/values/float_type_api.h"

namespace {

namespace api = tavo::sound::api;
namespace fw = tavo::sound::framework;
namespace pb = tavo::sound::playback;
using Strings = std::vector<std::string>;

constexpr uint32_t kType = 0x82C13000;  // the float type's stand-in: slot 3 makes parameters
constexpr uint32_t kTypeTable = 0x82C13100;
constexpr uint32_t kMakeParameter = 0x82100410;
constexpr uint32_t kObjectTable = 0x82C13200;
constexpr uint32_t kDeleteObject = 0x82100414;
constexpr uint32_t kBuffer = 0x82C16000;
constexpr uint32_t kNames = 0x82C17000;

// The level's value by the table's rule: level / 127, levels clamped to 0..127.
float LevelValue(int level) {
  // Clamping first makes -5 give 0 and 300 give 1.0, the same as levels 0 and 127.
  if (level < 0) level = 0;
  if (level > 127) level = 127;
  return static_cast<float>(level) / 127.0f;
}

class SoundApiParametersTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    // These 64 KB, up to 0x82C1FFFF, hold all the planted addresses of this fixture and of the
    // text slot fixture below.
    Commit(0x82C10000, 0x10000);
    for (uint32_t slot = 0; slot < 2; ++slot) {
      PlantU32(pb::kSoundParameterRegistryTable + 4 * slot, pb::kSoundParameterRegistrySlots[slot]);
    }
    PlantU32(kType, kTypeTable);
    // Slot 3 lies at byte 12, four bytes to a slot.
    PlantU32(kTypeTable + 12, kMakeParameter);
    PlantU32(kObjectTable, kDeleteObject);
    RegisterDouble(tavo::sound::values::kGetSoundFloatType, [] { return kType; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kMakeParameter, [this](uint32_t type, uint32_t name, uint32_t) -> uint32_t {
          if (refuse_make_) return 0u;
          // In the 32-byte block, word 0 is the object table, +4 the type, +24 the name and +28
          // the value. The cases read the value straight from +28.
          const uint32_t block = fw::kSoundAlloc(32);
          fw::kSoundParameterConstruct(block, name);
          PlantU32(block, kObjectTable);
          PlantU32(block + 4, type);
          return block;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteObject, [this](uint32_t o, uint32_t f) {
      // The name must be read before the real delete runs, because the parameter's memory may be
      // gone afterwards.
      deleted_.push_back(ReadString(ReadU32(o + 24)));
      return fw::kSoundParameterDelete(o, f);
    });
  }
  void TearDown() override {
    // The registry owns blocks of its own and the parameters left in it, so it has to be torn down
    // before the count is checked.
    pb::kSoundParameterRegistryDestruct(pb::kGetSoundParameterRegistry());
    EXPECT_EQ(live_blocks_, 0);
    SoundAllocTest::TearDown();
  }

  // Each text gets its own 64-byte cell, so earlier names stay valid while later ones are planted.
  // A text must fit in 63 characters, and 64 cells fit before the text slots at 0x82C18000.
  uint32_t Text(const std::string& text) {
    const uint32_t at = kNames + 0x40 * texts_++;
    PlantString(at, text);
    return at;
  }
  // Looks in the real registry without making anything. It gives the parameter's address, or 0
  // when the name is unknown.
  uint32_t Find(const std::string& name) {
    return pb::kNamedObjectFindSlot(pb::kGetSoundParameterRegistry(), Text(name));
  }

  bool refuse_make_ = false;
  int texts_ = 0;
  Strings deleted_;
};

TEST_F(SoundApiParametersTest, LevelsAndValuesFollowTheLevelTable) {
  for (int level : {-5, 0, 1, 64, 126, 127, 300}) {
    EXPECT_EQ(api::SoundLevelToValue(level), LevelValue(level)) << level;
  }
  struct Case {
    float value;
    int level;
  };
  // A value between two levels takes the lower one: 0.5 * 127 is 63.5 and gives 63. Anything above
  // 1.0 falls to 0, not to 127, so a caller must not rely on clamping at the top.
  const Case cases[] = {{-1.0f, 0},           {0.0f, 0},   {LevelValue(1), 1},   {0.5f, 63},
                        {LevelValue(64), 64}, {1.0f, 127}, {128.0f / 127.0f, 0}, {5.0f, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(api::SoundValueToLevel(c.value), c.level) << c.value;
  // Each level must survive the trip to a float and back. As values round down, a float slightly
  // too small would come back one level lower.
  for (int level = 0; level <= 127; ++level) {
    ASSERT_EQ(api::SoundValueToLevel(api::SoundLevelToValue(level)), level);
  }
}

TEST_F(SoundApiParametersTest, NamesNeedRoomForTheLongestHandle) {
  PlantU32(kBuffer, 0xA5A5A5A5);
  // The size given is what counts, not the length of this name: handle 7 needs only 26 bytes, yet
  // 45 is refused and the buffer stays untouched.
  EXPECT_EQ(api::BuildSoundParameterName(7, kBuffer, 45), 0u);
  EXPECT_EQ(ReadU32(kBuffer), 0xA5A5A5A5u);
  EXPECT_EQ(api::BuildSoundParameterName(7, kBuffer, 46), 1u);
  EXPECT_EQ(ReadString(kBuffer), "sound_category_level_0007");
  // The lowest handle is written as a subtraction because 2147483648 doesn't fit an int. Its name
  // takes 33 bytes with the terminator; the four digits are a minimum width, not a limit.
  EXPECT_EQ(api::BuildSoundParameterName(-2147483647 - 1, kBuffer, 46), 1u);
  EXPECT_EQ(ReadString(kBuffer), "sound_category_level_-2147483648");
  EXPECT_LT(ReadString(kBuffer).size(), 46u);
}

TEST_F(SoundApiParametersTest, HandlesAreHandedOutInOrderWhileTheirParametersCanBeMade) {
  EXPECT_EQ(api::AllocateSoundParameterHandle(), 0u);
  EXPECT_EQ(api::kNewSoundInstanceId(), 1u) << "the same call, by its address";
  const uint32_t first = Find("sound_category_level_0000");
  ASSERT_NE(first, 0u);
  // A new parameter starts at the unset value, not at level 0.
  EXPECT_EQ(ReadFloat(first + 28), api::kSoundUnsetValue);
  refuse_make_ = true;
  // Both refusals leave the counter at 2, which is then handed out as soon as making works again.
  EXPECT_EQ(api::AllocateSoundParameterHandle(), 0xFFFFFFFFu);
  EXPECT_EQ(api::AllocateSoundParameterHandle(), 0xFFFFFFFFu);
  refuse_make_ = false;
  EXPECT_EQ(api::AllocateSoundParameterHandle(), 2u) << "a refusal does not advance";
  EXPECT_EQ(api::DeleteSoundParameterByHandle(1), 1u);
  EXPECT_EQ(deleted_, Strings{"sound_category_level_0001"});
  EXPECT_EQ(api::DeleteSoundParameterByHandle(1), 0u);
  EXPECT_EQ(api::AllocateSoundParameterHandle(), 3u) << "a deleted handle is not given back";
}

TEST_F(SoundApiParametersTest, LevelsSetAndReadByHandleAreClamped) {
  const int32_t handle = static_cast<int32_t>(api::AllocateSoundParameterHandle());
  const uint32_t parameter = Find("sound_category_level_0000");
  struct Case {
    int32_t level;
    int32_t read_back;
  };
  for (const Case& c : {Case{127, 127}, Case{-5, 0}, Case{300, 127}, Case{40, 40}}) {
    api::kSetSoundParameterByName(handle, static_cast<uint32_t>(c.level));
    EXPECT_EQ(ReadFloat(parameter + 28), LevelValue(c.level)) << c.level;
    EXPECT_EQ(api::kGetSoundParameterByName(handle), c.read_back) << c.level;
  }
  // Setting by handle never makes a parameter, in contrast to setting a value by name. Reading a
  // missing one gives -1.
  api::kSetSoundParameterByName(9, 100);  // no parameter: ignored
  EXPECT_EQ(Find("sound_category_level_0009"), 0u);
  EXPECT_EQ(api::kGetSoundParameterByName(9), -1);
}

TEST_F(SoundApiParametersTest, AHeldHandleAppliesTheOverridesLevelAndReadsBackTheAskedOne) {
  const int32_t handle = static_cast<int32_t>(api::AllocateSoundParameterHandle());
  const uint32_t parameter = Find("sound_category_level_0000");
  std::vector<std::pair<int32_t, uint32_t>> filtered;
  RegisterDouble(pb::kSoundParamOverrideFilterSet, [&](int32_t value, uint32_t key) {
    filtered.emplace_back(value, key);
    return value / 2;
  });
  RegisterDouble(pb::kSoundParamOverrideFilterGet, [](int32_t, uint32_t) { return 100; });
  api::kSetSoundParameterByName(handle, 100);
  EXPECT_EQ(filtered, (std::vector<std::pair<int32_t, uint32_t>>{{100, 0u}}));
  EXPECT_EQ(ReadFloat(parameter + 28), LevelValue(50));
  EXPECT_EQ(api::kGetSoundParameterByName(handle), 100);
  // The override's answer comes before the parameter look-up, so handle 12 reads 100 though it has
  // no parameter.
  EXPECT_EQ(api::kGetSoundParameterByName(12), 100) << "even without a parameter";
}

TEST_F(SoundApiParametersTest, ByNameCallsFindMakeAndDelete) {
  // Levels by name need an existing parameter: the set answers 0 and the read -1. Only the value
  // call below makes one.
  EXPECT_EQ(api::SetSoundParameterLevelByName(Text("music"), 10), 0u);
  EXPECT_EQ(api::GetSoundParameterLevelByName(Text("music")), -1);
  EXPECT_EQ(api::SetSoundParameterValueByName(Text("music"), 0.25f), 1u);
  const uint32_t music = Find("music");
  EXPECT_EQ(ReadFloat(music + 28), 0.25f);
  EXPECT_EQ(api::SetSoundParameterValueByName(Text("music"), 0.5f), 1u);
  EXPECT_EQ(Find("music"), music) << "the name keeps its parameter";
  EXPECT_EQ(ReadFloat(music + 28), 0.5f);
  EXPECT_EQ(api::SetSoundParameterLevelByName(Text("music"), 127), 1u);
  EXPECT_EQ(api::GetSoundParameterLevelByName(Text("music")), 127);
  EXPECT_EQ(api::DeleteSoundParameterByName(Text("music")), 1u);
  EXPECT_EQ(api::DeleteSoundParameterByName(Text("music")), 0u);
}

TEST_F(SoundApiParametersTest, AnOverrideHeldByAPlayingSoundScalesSetsAndGivesBackTheAskedLevel) {
  // Scale 0.5; the handle's level is 100 when a sound starts holding it.
  PlantFloat(0x828377B8, 0.5f);
  const uint32_t handle = api::AllocateSoundParameterHandle();
  const uint32_t parameter = Find("sound_category_level_0000");
  api::kSetSoundParameterByName(handle, 100);
  // The double captures this variable by reference, so changing it later ends the sound without
  // registering the double again.
  int32_t status = 0;  // the holding sound plays while its status is 0
  RegisterDouble(api::kIsSoundIdPlaying, [&](uint32_t, uint32_t, uint32_t) { return status; });
  // The hold takes effect at once: the level of 100 is scaled by 0.5 to 50 without a new set call.
  pb::kSoundParamOverrideStart(3, 4, 5, handle);
  EXPECT_EQ(ReadFloat(parameter + 28), LevelValue(50));
  api::kSetSoundParameterByName(handle, 80);
  EXPECT_EQ(ReadFloat(parameter + 28), LevelValue(40));
  EXPECT_EQ(api::kGetSoundParameterByName(handle), 80) << "the level asked for, not the applied";
  pb::kSoundParamOverrideUpdate();
  EXPECT_EQ(ReadFloat(parameter + 28), LevelValue(40)) << "still held";
  status = 2;  // the sound is gone
  // The update notices that the sound is gone and writes back 80, the level last asked for, not
  // the 100 that was there when the hold began.
  pb::kSoundParamOverrideUpdate();
  EXPECT_EQ(ReadFloat(parameter + 28), LevelValue(80));
  EXPECT_EQ(api::kGetSoundParameterByName(handle), 80);
  pb::kSoundParamOverrideReleaseAll();
}

// ---- Text slots.

constexpr uint32_t kSlots = 0x82C18000;
// The buffers lie 16 bytes apart, so a slot size above 16 would run into the next slot's buffer.
constexpr uint32_t kSlotBuffers = 0x82C1C000;
constexpr uint32_t kMirror = 0x82C1F000;

class SoundApiTextSlotsTest : public SoundApiParametersTest {
 protected:
  void PlantSlot(uint32_t index, const std::string& prefix, uint32_t size) {
    // A slot record is 40 bytes: the prefix text from byte 0, the buffer's address at +32 and the
    // buffer's size at +36.
    const uint32_t slot = kSlots + 40 * index;
    PlantString(slot, prefix);
    PlantU32(slot + 32, SlotBuffer(index));
    PlantU32(slot + 36, size);
    // The 0xEE fill marks an untouched buffer. A slot that took a text holds characters and zeros
    // instead.
    for (uint32_t i = 0; i < 16; ++i)
      PlantU8(SlotBuffer(index) + i, 0xEE);
  }
  static uint32_t SlotBuffer(uint32_t index) { return kSlotBuffers + 16 * index; }
  // A string parameter (its value a SoundString) with the mirror listening.
  uint32_t StringParameter(const std::string& text) {
    // Made by hand and not through the registry, so TearDown won't delete it. The case must call
    // Release on each one.
    const uint32_t p = fw::kSoundAlloc(32);
    fw::kSoundParameterConstruct(p, Text("text"));
    fw::kSoundStringFromCString(fw::SoundStringPtr{p + 28}, Text(text));
    api::TextSlotMirrorConstruct(kMirror);
    // Without this link a change notice would not reach the mirror and no slot would be filled.
    fw::kAddParameterListener(p, kMirror);
    return p;
  }
  void Release(uint32_t p) {
    // The string's word lies inside the parameter's block, so it is released before the block
    // goes.
    fw::kSoundStringRelease(fw::SoundStringPtr{p + 28});
    fw::kSoundParameterDelete(p, 1);
  }
  std::string SlotText(uint32_t index) { return ReadString(SlotBuffer(index), 16); }
};

TEST_F(SoundApiTextSlotsTest, EverySlotButTheLastTakesTextsWithItsPrefixTheLastTakesAll) {
  for (uint32_t i = 0; i < 3; ++i)
    PlantSlot(i, std::string(1, static_cast<char>('A' + i)), 16);
  api::SetTextSlotTable(kSlots);
  api::SetTextSlotCount(3);
  struct Case {
    std::string text;
    Strings slots;  // what the three buffers read after the change ("" when untouched)
  };
  // A match doesn't end the walk: "Alpha" goes to slot 0 and also to the last one. "Delta" fits no
  // prefix, and the last slot takes it all the same.
  const Case cases[] = {{"Alpha", {"Alpha", "", "Alpha"}},
                        {"Bravo", {"", "Bravo", "Bravo"}},
                        {"Charlie", {"", "", "Charlie"}},
                        {"Delta", {"", "", "Delta"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Filled again for each text, or what the previous case wrote would look like a new copy.
    for (uint32_t i = 0; i < 3; ++i)
      PlantSlot(i, std::string(1, static_cast<char>('A' + i)), 16);
    const uint32_t p = StringParameter(c.text);
    fw::kNotifyParameterChanged(p);
    for (uint32_t i = 0; i < 3; ++i) {
      if (c.slots[i].empty()) {
        EXPECT_EQ(ReadU8(SlotBuffer(i)), 0xEE) << i;
      } else {
        EXPECT_EQ(SlotText(i), c.slots[i]) << i;
        EXPECT_EQ(ReadU8(SlotBuffer(i) + 15), 0) << "the whole buffer is cleared first";
      }
    }
    Release(p);
  }
}

TEST_F(SoundApiTextSlotsTest, ATextIsCutToTheBufferAndASlotWithoutRoomIsLeftAlone) {
  // An empty prefix matches any text, so this slot is filled although it isn't the last. Size 4
  // leaves three characters and the terminator, and byte 4 keeps its 0xEE.
  PlantSlot(0, "", 4);
  PlantSlot(1, "", 0);  // no room: a bounded copy of size - 1 characters would run away
  api::SetTextSlotTable(kSlots);
  api::SetTextSlotCount(2);
  const uint32_t p = StringParameter("Alphabet");
  fw::kNotifyParameterChanged(p);
  EXPECT_EQ(SlotText(0), "Alp");
  EXPECT_EQ(ReadU8(SlotBuffer(0) + 4), 0xEE);
  EXPECT_EQ(ReadU8(SlotBuffer(1)), 0xEE);
  Release(p);
  api::SetTextSlotCount(0);  // no slot at all
  const uint32_t q = StringParameter("Other");
  fw::kNotifyParameterChanged(q);
  // The old text stays: with a count of 0 even the rule for the last slot fills nothing.
  EXPECT_EQ(SlotText(0), "Alp");
  Release(q);
}

TEST_F(SoundApiTextSlotsTest, AWildCountFillsNoMoreThanTheSlotLimit) {
  constexpr uint32_t kCount = 300;
  // All 300 records are cleared to an empty prefix, no buffer and size 0. Only the two planted
  // below can take a text: the last one inside the limit and the last one of the count.
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint32_t slot = kSlots + 40 * i;
    for (uint32_t b = 0; b < 40; b += 4)
      PlantU32(slot + b, 0);
  }
  PlantSlot(api::kTextSlotLimit - 1, "", 16);
  PlantSlot(kCount - 1, "", 16);
  api::SetTextSlotTable(kSlots);
  api::SetTextSlotCount(kCount);
  // The count is stored as given. The limit holds when slots are filled, not when the count is
  // set.
  EXPECT_EQ(api::GetTextSlotCount(), 300);
  const uint32_t p = StringParameter("Line");
  fw::kNotifyParameterChanged(p);
  EXPECT_EQ(SlotText(api::kTextSlotLimit - 1), "Line");
  EXPECT_EQ(ReadU8(SlotBuffer(kCount - 1)), 0xEE);
  Release(p);
}

TEST_F(SoundApiTextSlotsTest, SlotsAreReachedOnlyInsideTheCount) {
  EXPECT_EQ(api::TextSlotAt(0), 0u) << "no table";
  api::SetTextSlotTable(kSlots);
  api::SetTextSlotCount(3);
  EXPECT_EQ(api::GetTextSlotTable(), kSlots);
  EXPECT_EQ(api::TextSlotAt(0), kSlots);
  // Two records of 40 bytes put slot 2 at +80. An index equal to the count is already outside.
  EXPECT_EQ(api::TextSlotAt(2), kSlots + 80);
  EXPECT_EQ(api::TextSlotAt(3), 0u);
  EXPECT_EQ(api::TextSlotAt(-1), 0u);
}

// The table and the buffers are the game's words: a table whose slots run past the top of memory
// or lie outside it, and a buffer that does, are left alone; slots in memory still take the text.
TEST_F(SoundApiTextSlotsTest, SlotsAndBuffersOutsideGuestMemoryAreLeftAlone) {
  struct Case {
    const char* name;
    uint32_t table;
  };
  // 0xFFFFFFF0: the first record runs past the top and the next slots wrap to 0x18 and 0x40;
  // 0x00000010: not guest memory at all.
  for (const Case& c : {Case{"table at the top", 0xFFFFFFF0}, Case{"table in no memory", 0x10}}) {
    SCOPED_TRACE(c.name);
    api::SetTextSlotTable(c.table);
    api::SetTextSlotCount(3);
    // The check can't rest on the wrapped address alone: slot 2 of the table at the top would come
    // out at 0x40, a small number that looks harmless.
    EXPECT_EQ(api::TextSlotAt(0), 0u);
    EXPECT_EQ(api::TextSlotAt(2), 0u);
    const uint32_t p = StringParameter("Line");
    // Nothing is compared afterwards; the notice only has to return without touching those
    // addresses.
    fw::kNotifyParameterChanged(p);
    Release(p);
  }
  PlantSlot(0, "", 16);
  PlantSlot(1, "", 16);
  PlantSlot(2, "", 16);
  // Planted after PlantSlot, which writes this word itself. From 0xFFFFFFF8 only 8 of the 16 bytes
  // fit below the top.
  PlantU32(kSlots + 32, 0xFFFFFFF8);  // slot 0's buffer runs past the top
  PlantU32(kSlots + 40 + 32, 0x20);   // slot 1's buffer is in no memory
  api::SetTextSlotTable(kSlots);
  api::SetTextSlotCount(3);
  const uint32_t p = StringParameter("Line");
  fw::kNotifyParameterChanged(p);
  EXPECT_EQ(ReadU8(SlotBuffer(0)), 0xEE);
  EXPECT_EQ(ReadU8(SlotBuffer(1)), 0xEE);
  // The two bad buffers are passed over one by one, and the walk still gets to the good slot after
  // them.
  EXPECT_EQ(SlotText(2), "Line");
  Release(p);
}

}  // namespace
