// Named value types, their registry, and the handle values and parameters they make.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/values/values_api.h"
#include "sound_values_fixture.h"

namespace tavo::sound::values::test {
namespace {

// A planted sound object: method table with slot 7 (the script handle), class word, owner word,
// and its id after the first word as registered objects keep it.
constexpr uint32_t kObject = 0x82C01B00;
// The method table's words are 4 bytes wide, so slot 7 lies at +28.
constexpr uint32_t kObjectTable = 0x82C01B40;
constexpr uint32_t kScriptHandleCode = 0x82832100;
constexpr uint32_t kHandle = 0x82C01B80;  // a script handle: its owner word at +8
// The two halves differ, so that swapping them would show: in memory and in the stream this id is
// the word 1 followed by the word 2.
constexpr uint64_t kObjectId = 0x0000000100000002ull;

class SoundValuesNamedTypesTest : public SoundValuesTest {
 protected:
  // Writes the name into the same scratch area each time, overwriting the last one. This works
  // only as long as a type copies its name instead of keeping the address it was given.
  uint32_t Named(const std::string& name) {
    PlantString(kScratch, name);
    return FindOrCreateNamedValueType(GetNamedValueTypeRegistry(), kScratch);
  }
  uint32_t Count() { return ReadU32(kNamedRegistry + 8); }
  // The registry's keys in map order.
  std::vector<std::string> Keys() {
    // Walks the tree from its first node to its end node and reads the key's text through the
    // pointer at node +16, so the result shows the order that the map itself keeps.
    std::vector<std::string> keys;
    const vdk::GuestPtr<framework::SoundTree> tree(kNamedRegistry);
    for (uint32_t node = framework::SoundTreeBegin(tree); node != framework::SoundTreeEnd(tree);
         node = framework::SoundTreeNext(node)) {
      keys.push_back(ReadString(ReadU32(node + 16), 64));
    }
    return keys;
  }
};

// A name is looked up by its characters and not by its address, and the characters must match
// exactly.
TEST_F(SoundValuesNamedTypesTest, OneTypePerNameCaseSensitive) {
  const uint32_t voice = Named("Voice");
  ASSERT_NE(voice, 0u);
  EXPECT_EQ(Named("Voice"), voice) << "an equal text from another call";
  EXPECT_EQ(Count(), 1u);
  const uint32_t lower = Named("voice");
  EXPECT_NE(lower, voice);
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(ReadU32(voice + 4), 3u) << "kind word of a named type";
  EXPECT_EQ(ReadString(NamedValueTypeGetName(voice), 16), "Voice");
  // A named type has the address of its name at +12, the place where the built-in types with a
  // code keep that code.
  EXPECT_NE(ReadU32(voice + 12), kScratch) << "the type keeps its own copy of the name";
}

// The names go in unsorted and must come out by byte value: "B" is 0x42 and precedes the letters
// from 0x61 up, and "ab" precedes the longer "abc". As a signed byte 0x80 would be -128 and come
// first; unsigned it comes last.
TEST_F(SoundValuesNamedTypesTest, KeysSortAsUnsignedBytesShorterPrefixFirst) {
  for (const char* name : {"abc", "\x80x", "aa", "ab", "B"})
    ASSERT_NE(Named(name), 0u);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"B", "aa", "ab", "abc", "\x80x"}));
}

TEST_F(SoundValuesNamedTypesTest, NameInATemporaryBufferStillFindsItsType) {
  const uint32_t buffer = framework::kSoundAlloc(8);
  PlantString(buffer, "Temp");
  const uint32_t type = FindOrCreateNamedValueType(GetNamedValueTypeRegistry(), buffer);
  // Overwrites the name before freeing it. A map key still pointing at this buffer would now read
  // "Gone", and the lookup of "Temp" below would add a second type.
  PlantString(buffer, "Gone");
  framework::kSoundFree(buffer);
  EXPECT_EQ(Named("Temp"), type);
  EXPECT_EQ(Count(), 1u);
}

// Runs the exit routine directly. It must give back the registry's own head node as well as the
// entries, which is why the count is compared with 0 and not with the number taken before.
TEST_F(SoundValuesNamedTypesTest, ExitFreesEveryTypeAndItsNameOnce) {
  const int before = live_blocks_;
  for (const char* name : {"a", "b", "c"})
    Named(name);
  EXPECT_GT(live_blocks_, before);
  NamedValueTypeRegistryAtExit();
  EXPECT_EQ(live_blocks_, 0) << "types, names, nodes and the head node";
  EXPECT_EQ(ReadU32(kNamedRegistryGuard) & 1u, 0u);
  EXPECT_EQ(ReadU32(kNamedRegistry), 0u);
  EXPECT_EQ(ReadU32(kNamedRegistry + 8), 0u);
}

TEST_F(SoundValuesNamedTypesTest, RefusedAllocationsRegisterNothing) {
  // Builds the registry first, so that its own allocation isn't taken for one of the three counted
  // below.
  GetNamedValueTypeRegistry();
  // 1: the type, 2: its name's copy, 3: the map node.
  for (int refused = 1; refused <= 3; ++refused) {
    const int blocks = live_blocks_;
    // Refuses the allocation with this number, counted from here; 0 refuses none.
    RefuseAllocation(refused);
    EXPECT_EQ(Named("Lost"), 0u) << "allocation " << refused;
    EXPECT_EQ(Count(), 0u) << "allocation " << refused;
    // A failure late in the sequence has to undo the earlier steps: when the node is refused, the
    // type and the copy of its name already exist and both must be freed.
    EXPECT_EQ(live_blocks_, blocks) << "allocation " << refused << ": nothing kept";
  }
  RefuseAllocation(0);
  EXPECT_NE(Named("Lost"), 0u);
  EXPECT_EQ(Keys(), std::vector<std::string>{"Lost"}) << "never filed under another name";
}

// The tag of a named type is kind 3, the name's length and its characters. The two id words follow
// with no terminator or padding, so for "Voice" they start at byte 13 and the whole is 21 bytes.
// The invalid id is written as 0 and 0xFFFFFFFF.
TEST_F(SoundValuesNamedTypesTest, HandleValueStreamFormGoldenBytes) {
  const uint32_t type = Named("Voice");
  const uint32_t value = kValueTypeNewValue(type);
  ASSERT_NE(value, 0u);
  EXPECT_EQ(ReadU64(value + 8), kInvalidId) << "a new handle value holds the invalid id";
  kSoundTypedValueWrite(value, streams::test::kStream);
  EXPECT_EQ(TakeWritten(), Words({3, 5}, Cat(Text("Voice"), Words({0, 0xFFFFFFFF}))));
  SetSettings(1, 0);
  PlantU64(value + 8, kObjectId);
  kSoundTypedValueWrite(value, streams::test::kStream);
  EXPECT_EQ(TakeWritten(),
            Words({0x03000000, 0x05000000}, Cat(Text("Voice"), Words({0x01000000, 0x02000000}))));
  Delete(value);
}

TEST_F(SoundValuesNamedTypesTest, HandleValueReadsExactlyTheTwoIdWords) {
  // The 99 lies behind the value and must stay unread: 4 for the kind, 4 for the length, 2
  // characters and 8 for the id end at position 18.
  SetStreamBytes(Words({3, 2}, Cat(Text("Hx"), Words({1, 2, 99}))));
  const uint32_t value = kReadTypedValue(kGetSoundTypedValueReader(), streams::test::kStream);
  ASSERT_NE(value, 0u);
  // The name is first used by the reader. That Named now returns the same type shows that the
  // reader went through the shared registry.
  EXPECT_EQ(ReadU32(value + 4), Named("Hx"));
  EXPECT_EQ(ReadU64(value + 8), kObjectId);
  EXPECT_EQ(position_, 18u);
  Delete(value);
  // Under the swap flag the tag's words are reversed, the id's words are read as they are.
  SetSettings(0, 1);
  SetStreamBytes(Words({0x03000000, 0x02000000}, Cat(Text("Hx"), Words({1, 2}))));
  const uint32_t swapped = kReadTypedValue(kGetSoundTypedValueReader(), streams::test::kStream);
  ASSERT_NE(swapped, 0u);
  EXPECT_EQ(ReadU32(swapped + 4), Named("Hx"));
  EXPECT_EQ(ReadU64(swapped + 8), kObjectId);
  Delete(swapped);
}

// Follows an id to a handle and back. Creating the parameter looks the id up in the registry, asks
// the object found there for its script handle through slot 7, and stores that handle at +28
// instead of the id.
TEST_F(SoundValuesNamedTypesTest, HandleParameterFromARegisteredObjectsId) {
  PlantU32(kObject, kObjectTable);
  PlantU64(kObject + 4, kObjectId);
  PlantU32(kObjectTable + 28, kScriptHandleCode);
  RegisterDouble<uint32_t(uint32_t)>(kScriptHandleCode, [](uint32_t object) {
    EXPECT_EQ(object, kObject);
    return kHandle;
  });
  // The registry is given nothing but the object's address, so the id has to be planted in the
  // object before this call.
  framework::kSoundIdRegistryAttach(framework::kGetSoundIdRegistry(), kObject);
  const uint32_t type = Named("Voice");
  const uint32_t initial = kValueTypeNewValue(type);
  PlantU64(initial + 8, kObjectId);
  TakeNotifications();
  const uint32_t parameter = kValueTypeNewParameter(type, kName, initial);
  ASSERT_NE(parameter, 0u);
  EXPECT_EQ(ReadU32(parameter + 28), kHandle);
  EXPECT_EQ(ReadU32(parameter + 4), type);
  EXPECT_TRUE(TakeNotifications().empty()) << "stored without a notification";

  // Written back as the handle owner's id and one trailer word; no tag, no read notification.
  PlantU32(kHandle + 8, kObject);
  // Writing goes the other way: from the handle at parameter +28 to its owner at handle +8, and
  // from there to the id at object +4. The result is 1, 2 and the trailer 0.
  kValueTypeWriteParameter(type, parameter, streams::test::kStream);
  EXPECT_EQ(TakeWritten(), Words({1, 2, 0}));
  EXPECT_TRUE(TakeNotifications().empty());

  // An id no object is registered under leaves the handle null; null is written as no object.
  PlantU64(initial + 8, 0x0000000900000009ull);
  const uint32_t orphan = kValueTypeNewParameter(type, kName, initial);
  EXPECT_EQ(ReadU32(orphan + 28), 0u);
  kValueTypeWriteParameter(type, orphan, streams::test::kStream);
  EXPECT_EQ(TakeWritten(), Words({0, 0xFFFFFFFF, 0}));
  // Takes the planted object out again, so that the registry isn't left holding its address after
  // the test.
  framework::kSoundIdRegistryDetach(framework::kGetSoundIdRegistry(), kObject);
  for (uint32_t object : {parameter, orphan, initial})
    Delete(object);
}

TEST_F(SoundValuesNamedTypesTest, HandleParameterPayloadUnderModeWordOne) {
  const uint32_t type = Named("Voice");
  const uint32_t parameter = kValueTypeNewParameter(type, kName, 0);
  // Plants the handle directly, which avoids both the id lookup and the setter; writing needs only
  // the chain of handle, owner and id.
  PlantU32(parameter + 28, kHandle);
  PlantU32(kHandle + 8, kObject);
  PlantU64(kObject + 4, kObjectId);
  SetSettings(1, 0);
  kValueTypeWriteParameter(type, parameter, streams::test::kStream);
  EXPECT_EQ(TakeWritten(), Words({0x01000000, 0x02000000, 0})) << "each word reversed";
  Delete(parameter);
}

// The setter doesn't compare the new handle with the stored one, so listeners must cope with being
// told of a change that changed nothing.
TEST_F(SoundValuesNamedTypesTest, HandleParameterAccessorsNotify) {
  const uint32_t parameter = kValueTypeNewParameter(Named("Voice"), kName, 0);
  EXPECT_EQ(ReadU32(parameter + 28), 0u);
  HandleParameterSet(parameter, kHandle);
  HandleParameterSet(parameter, kHandle);
  EXPECT_EQ(HandleParameterGetValue(parameter), kHandle);
  EXPECT_EQ(TakeNotifications(),
            (Notifications{{'c', parameter}, {'c', parameter}, {'r', parameter}}))
      << "the same handle again still notifies";
  // A handle whose owner word is 0 is written as no object, never read through address 4.
  PlantU32(kHandle + 8, 0);
  kValueTypeWriteParameter(Named("Voice"), parameter, streams::test::kStream);
  EXPECT_EQ(TakeWritten(), Words({0, 0xFFFFFFFF, 0}));
  Delete(parameter);
}

TEST_F(SoundValuesNamedTypesTest, HandleObjectsDeleteWithAndWithoutFreeing) {
  const uint32_t type = Named("Voice");
  const uint32_t value = kValueTypeNewValue(type);
  const uint32_t parameter = kValueTypeNewParameter(type, kName, 0);
  // Includes the value, the parameter and the parameter's name. Deleting with flags 0 releases the
  // name, and the two frees further down release the rest, giving blocks - 3.
  const int blocks = live_blocks_;
  kValueObjectDelete(value, 0);
  kValueObjectDelete(parameter, 0);
  EXPECT_EQ(live_blocks_, blocks - 1) << "only the name the base's destruction releases";
  // Two objects were destroyed, but the count covers the parameter and not the plain value.
  EXPECT_EQ(destructed_, 1);
  framework::kSoundFree(value);
  framework::kSoundFree(parameter);
  EXPECT_EQ(live_blocks_, blocks - 3);
  refuse_allocations_ = true;
  EXPECT_EQ(kValueTypeNewValue(type), 0u);
  EXPECT_EQ(kValueTypeNewParameter(type, kName, 0), 0u);
  refuse_allocations_ = false;
}

}  // namespace
}  // namespace tavo::sound::values::test
