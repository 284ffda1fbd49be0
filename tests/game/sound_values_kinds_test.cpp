// The built-in value kinds (8-bit, truth, string, integer) and the sound-id kind: their type
// objects, plain values, parameters and stream forms.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/values/values_api.h"
#include "sound_values_fixture.h"

namespace tavo::sound::values::test {
namespace {

// Literal layout: type +4 kind, +8 name text, +12 code; value +4 type, +8 payload; parameter
// +4 type, +28 value.
constexpr uint32_t kRootValueTable = 0x8200D7E0;

// The helpers below return addresses of freshly made objects, and the caller owns them: a test
// either calls Delete on what it made or, after a delete with flags 0, frees the block itself.
class SoundValuesKindsTest : public SoundValuesTest {
 protected:
  uint32_t NewValue(uint32_t type) { return kValueTypeNewValue(type); }
  // The initial argument is the address of a plain value of the same type, or 0 for none; it isn't
  // the payload itself. The parameter's name is kName, which reads "volume".
  uint32_t NewParameterOf(uint32_t type, uint32_t initial) {
    return kValueTypeNewParameter(type, kName, initial);
  }
  std::string TextAt(uint32_t address) { return ReadString(address, 64); }

  // New plain values holding the given value.
  uint32_t ByteOf(uint8_t byte) {
    const uint32_t value = NewValue(GetByteValueType());
    ByteValueSet(value, byte);
    return value;
  }
  // A truth value goes through the 8-bit setter, because both kinds keep their payload as one byte
  // at +8; the type given to NewValue is what tells them apart.
  uint32_t TruthOf(uint8_t truth) {
    const uint32_t value = NewValue(GetBoolValueType());
    ByteValueSet(value, truth);
    return value;
  }
  uint32_t IntOf(int32_t word) {
    const uint32_t value = NewValue(GetIntValueType());
    IntValueSet(value, word);
    return value;
  }
  // Takes the address of a text in guest memory. StringValueSet wants the address of a SoundString
  // and not of the characters, so one is built on the guest stack first.
  uint32_t StringOf(uint32_t text) {
    const uint32_t value = NewValue(GetStringValueType());
    vdk::guest::StackLocal<framework::SoundString> string;
    framework::kSoundStringFromCString(string.ptr(), text);
    StringValueSet(value, string.address());
    return value;
  }
  // The id is planted straight into the payload. Guest memory is big-endian, so 0x0000000A0000000B
  // puts 0x0A in the word at +8 and 0x0B in the word at +12.
  uint32_t IdOf(uint64_t id) {
    const uint32_t value = NewValue(GetSoundIdValueType());
    PlantU64(value + 8, id);
    return value;
  }
};

// Four of the kinds share kind word 0 and differ by the code at +12. The sound id has a kind word
// of its own, 4, so the check of its code word is skipped through the -1.
TEST_F(SoundValuesKindsTest, EachAccessorBuildsOneTypeWithItsKindCodeAndOwnName) {
  struct Case {
    uint32_t (*get)();
    uint32_t kind;
    int64_t code;  // -1: no code word
  };
  const std::vector<Case> cases = {{GetIntValueType, 0, 0},
                                   {GetStringValueType, 0, 2},
                                   {GetBoolValueType, 0, 3},
                                   {GetByteValueType, 0, 4},
                                   {GetSoundIdValueType, 4, -1}};
  std::vector<std::string> names;
  for (const Case& c : cases) {
    const uint32_t type = c.get();
    EXPECT_EQ(c.get(), type) << "a second call returns the same object";
    EXPECT_EQ(ReadU32(type + 4), c.kind);
    if (c.code >= 0) { EXPECT_EQ(ReadU32(type + 12), static_cast<uint32_t>(c.code)); }
    EXPECT_NE(ReadU32(type), 0u) << "the type has a method table";
    names.push_back(TextAt(ReadU32(type + 8)));
    EXPECT_FALSE(names.back().empty());
  }
  // Compares each pair once: five names make ten comparisons, so two types that shared a name text
  // would show up wherever they stand in the list.
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j)
      EXPECT_NE(names[i], names[j]);
  }
}

// The default value is made by a call of its own and need not be zero: a byte starts at 120. An
// empty string is no null pointer but the address of the shared empty buffer, which code reading
// the text can follow.
TEST_F(SoundValuesKindsTest, DefaultsOfEveryKind) {
  struct Case {
    uint32_t (*type)();
    bool one_byte;  // the value is the byte at +8, else the word at +8
    uint32_t expected;
  };
  const std::vector<Case> cases = {{GetByteValueType, true, 120},
                                   {GetBoolValueType, true, 0},
                                   {GetIntValueType, false, 0},
                                   {GetStringValueType, false, streams::test::kEmptyBuffer}};
  for (const Case& c : cases) {
    const uint32_t value = kValueTypeNewDefaultValue(c.type());
    ASSERT_NE(value, 0u);
    EXPECT_EQ(ReadU32(value + 4), c.type());
    // The width matters. Reading a byte kind as a word would put 120 in the top eight bits,
    // 0x78000000 plus whatever lies in the next three bytes.
    EXPECT_EQ(c.one_byte ? ReadU8(value + 8) : ReadU32(value + 8), c.expected);
    Delete(value);
  }
  // NewValue takes another path than the default value, yet a string made this way must point at
  // the shared buffer too, before any setter has run.
  const uint32_t fresh = NewValue(GetStringValueType());
  EXPECT_EQ(ReadU32(fresh + 8), streams::test::kEmptyBuffer) << "a new string value is empty";
  Delete(fresh);
}

// A typed value is its tag, here a kind word and for kind 0 a code word, followed by the payload.
// The sound id stops after the kind word, so its id isn't in the stream.
TEST_F(SoundValuesKindsTest, TypedValuesWrittenWithTheirTagsGoldenBytes) {
  struct Case {
    const char* what;
    // A function and not a value, because the loop needs a new object for both modes and deletes
    // it after each write.
    std::function<uint32_t()> make;
    Bytes plain;     // mode word 0
    Bytes reversed;  // mode word 1: every 32-bit word reversed, bytes and characters not
  };
  // Payload widths differ from the widths in memory: a byte is written as one raw byte, making 9
  // bytes with its tag, while a truth value is widened to a word, making 12. A string is its
  // length and its characters with no terminator, so "volume" takes 8 + 4 + 6 = 18 bytes.
  const std::vector<Case> cases = {
      {"byte 7", [&] { return ByteOf(7); }, Words({0, 4}, {7}), Words({0, 0x04000000}, {7})},
      {"truth", [&] { return TruthOf(1); }, Words({0, 3, 1}), Words({0, 0x03000000, 0x01000000})},
      {"integer 1", [&] { return IntOf(1); }, Words({0, 0, 1}), Words({0, 0, 0x01000000})},
      {"integer -2", [&] { return IntOf(-2); }, Words({0, 0, 0xFFFFFFFE}),
       Words({0, 0, 0xFEFFFFFF})},
      {"string volume", [&] { return StringOf(kName); }, Words({0, 2, 6}, Text("volume")),
       Words({0, 0x02000000, 0x06000000}, Text("volume"))},
      {"empty string", [&] { return NewValue(GetStringValueType()); }, Words({0, 2, 0}),
       Words({0, 0x02000000, 0})},
      {"sound id (tag only)", [&] { return IdOf(0x0102030405060708ull); }, Words({4}),
       Words({0x04000000})},
  };
  for (const Case& c : cases) {
    for (int mode = 0; mode <= 1; ++mode) {
      // The first setting is the mode word that writes follow, the second the swap flag that reads
      // follow. It has to be set before the write below, which is where the byte order is chosen.
      SetSettings(mode, 0);
      const uint32_t value = c.make();
      kSoundTypedValueWrite(value, streams::test::kStream);
      EXPECT_EQ(TakeWritten(), mode == 0 ? c.plain : c.reversed) << c.what << " mode " << mode;
      Delete(value);
    }
  }
}

// The reader gets nothing but the stream: it takes the type from the tag, makes a value of that
// type and lets the type read the payload. The two byte forms of a case must therefore give the
// same type and the same payload.
TEST_F(SoundValuesKindsTest, ValuesReadBackWithSwapOffAndOn) {
  struct Case {
    const char* what;
    Bytes plain;    // written with mode word 0, read with swap flag 0
    Bytes swapped;  // the same value as written with mode word 1, read with swap flag 1
    uint32_t (*type)();
    std::function<void(uint32_t)> check;
  };
  // A truth payload is reduced to 0 or 1 on reading, so the word 2 is stored as 1. An empty string
  // has length 0 and ends up at the shared buffer instead of a block of its own.
  const std::vector<Case> cases = {
      {"byte", Words({0, 4}, {0xF0}), Words({0, 0x04000000}, {0xF0}), GetByteValueType,
       [&](uint32_t v) { EXPECT_EQ(ReadU8(v + 8), 0xF0u); }},
      {"truth 2 reads as 1", Words({0, 3, 2}), Words({0, 0x03000000, 0x02000000}), GetBoolValueType,
       [&](uint32_t v) { EXPECT_EQ(ReadU8(v + 8), 1u); }},
      {"truth 0", Words({0, 3, 0}), Words({0, 0x03000000, 0}), GetBoolValueType,
       [&](uint32_t v) { EXPECT_EQ(ReadU8(v + 8), 0u); }},
      {"integer", Words({0, 0, 0x12345678}), Words({0, 0, 0x78563412}), GetIntValueType,
       [&](uint32_t v) { EXPECT_EQ(ReadU32(v + 8), 0x12345678u); }},
      {"string", Words({0, 2, 2}, Text("hi")), Words({0, 0x02000000, 0x02000000}, Text("hi")),
       GetStringValueType, [&](uint32_t v) { EXPECT_EQ(TextAt(ReadU32(v + 8)), "hi"); }},
      {"empty string is the shared buffer", Words({0, 2, 0}), Words({0, 0x02000000, 0}),
       GetStringValueType,
       [&](uint32_t v) { EXPECT_EQ(ReadU32(v + 8), streams::test::kEmptyBuffer); }},
  };
  for (const Case& c : cases) {
    for (int swap = 0; swap <= 1; ++swap) {
      // The mode word stays 0 in both rounds: reading the reversed bytes depends on the swap flag
      // alone here.
      SetSettings(0, static_cast<uint8_t>(swap));
      const Bytes& bytes = swap == 0 ? c.plain : c.swapped;
      SetStreamBytes(bytes);
      const uint32_t value = kReadTypedValue(kGetSoundTypedValueReader(), streams::test::kStream);
      // Stops the test on null, since the checks that follow read memory at offsets from this
      // address.
      ASSERT_NE(value, 0u) << c.what;
      EXPECT_EQ(ReadU32(value + 4), c.type()) << c.what;
      // The position counts bytes. For "hi" it must be 4 + 4 + 4 + 2 = 14, and for the byte case
      // 9; a reader that took a whole word for the byte would not stop there.
      EXPECT_EQ(position_, bytes.size()) << c.what << ": the whole payload and nothing more";
      c.check(value);
      Delete(value);
    }
  }
}

// A sound id has no payload in its typed form, so its reader must leave both the stream and the id
// already in the value alone.
TEST_F(SoundValuesKindsTest, SoundIdValueReadsNothingAndKeepsItsId) {
  // The second word is there to be left over. A reader that took a payload would move past
  // position 4.
  SetStreamBytes(Words({4, 0xAAAAAAAA}));
  const uint32_t value = kReadTypedValue(kGetSoundTypedValueReader(), streams::test::kStream);
  ASSERT_NE(value, 0u);
  EXPECT_EQ(ReadU32(value + 4), GetSoundIdValueType());
  EXPECT_EQ(position_, 4u) << "only the kind word";
  // A known id is planted so that the direct call of the type's slot reader below would be caught
  // if it cleared or replaced the payload.
  PlantU64(value + 8, 0x1111222233334444ull);
  kValueTypeReadValueSlot(GetSoundIdValueType(), value, streams::test::kStream);
  EXPECT_EQ(position_, 4u);
  EXPECT_EQ(ReadU64(value + 8), 0x1111222233334444ull);
  Delete(value);
}

// Creating a parameter from an initial value goes through the setter for four of the kinds, which
// is why a change is notified before anyone else has the parameter. The payload is later written
// without a tag, so whoever reads it must already know the type.
TEST_F(SoundValuesKindsTest, ParametersCopyTheInitialValueAndWriteBarePayloads) {
  struct Case {
    const char* what;
    uint32_t (*type)();
    std::function<uint32_t()> initial;
    Bytes payload;
    Notifications on_create;  // from the setter's change pass (an empty listener set)
    bool notifies_reads;
  };
  // The sound id differs twice from the others: it is stored and read silently, and as a parameter
  // it does write its two id words, although its typed value writes none.
  const std::vector<Case> cases = {
      {"byte", GetByteValueType, [&] { return ByteOf(9); }, {9}, {{'c', 0}}, true},
      {"truth", GetBoolValueType, [&] { return TruthOf(1); }, Words({1}), {{'c', 0}}, true},
      {"integer",
       GetIntValueType,
       [&] { return IntOf(0x01020304); },
       Words({0x01020304}),
       {{'c', 0}},
       true},
      {"string",
       GetStringValueType,
       [&] { return StringOf(kName); },
       Words({6}, Text("volume")),
       {{'c', 0}},
       true},
      {"sound id",
       GetSoundIdValueType,
       [&] { return IdOf(0x0000000A0000000Bull); },
       Words({0x0A, 0x0B}),
       {},
       false},
  };
  for (const Case& c : cases) {
    const uint32_t initial = c.initial();
    // Drops whatever was recorded while the initial value was built, so that the comparison below
    // holds just the notifications of the parameter's creation.
    TakeNotifications();
    const uint32_t parameter = NewParameterOf(c.type(), initial);
    ASSERT_NE(parameter, 0u) << c.what;
    EXPECT_EQ(ReadU32(parameter + 4), c.type()) << c.what;
    EXPECT_EQ(TextAt(ReadU32(parameter + 24)), "volume") << c.what;
    Notifications expected = c.on_create;
    // The table can't know the parameter's address in advance, so its entries carry 0 there and
    // get the real address now: {'c', 0} becomes {'c', parameter}.
    for (auto& n : expected)
      n.second = parameter;
    EXPECT_EQ(TakeNotifications(), expected) << c.what;
    // Writing fetches the value the way a reader does, so for the kinds that notify reads it
    // leaves one 'r' entry behind.
    kValueTypeWriteParameter(c.type(), parameter, streams::test::kStream);
    EXPECT_EQ(TakeWritten(), c.payload) << c.what << ": no type tag";
    const Notifications reads =
        c.notifies_reads ? Notifications{{'r', parameter}} : Notifications{};
    EXPECT_EQ(TakeNotifications(), reads) << c.what << ": one read notification";
    // Both are deleted, since the parameter copied the value and did not take over the object it
    // was created from.
    Delete(parameter);
    Delete(initial);
  }
}

// Under mode word 1 every 32-bit word of a parameter's payload is reversed on its own (the
// sound id's two words stay in memory order); raw bytes and characters are not.
TEST_F(SoundValuesKindsTest, ParameterPayloadsUnderModeWordOne) {
  struct Case {
    const char* what;
    uint32_t (*type)();
    std::function<uint32_t()> initial;
    Bytes payload;
  };
  // The integer's bytes 01 02 03 04 come out as 04 03 02 01. If the sound id were reversed as one
  // 64-bit number, 0x0B000000 would come first; the expected order shows that its halves keep
  // their places.
  const std::vector<Case> cases = {
      {"byte", GetByteValueType, [&] { return ByteOf(9); }, {9}},
      {"truth", GetBoolValueType, [&] { return TruthOf(1); }, Words({0x01000000})},
      {"integer", GetIntValueType, [&] { return IntOf(0x01020304); }, Words({0x04030201})},
      {"string", GetStringValueType, [&] { return StringOf(kName); },
       Words({0x06000000}, Text("volume"))},
      {"sound id", GetSoundIdValueType, [&] { return IdOf(0x0000000A0000000Bull); },
       Words({0x0A000000, 0x0B000000})},
  };
  SetSettings(1, 0);
  for (const Case& c : cases) {
    const uint32_t initial = c.initial();
    const uint32_t parameter = NewParameterOf(c.type(), initial);
    ASSERT_NE(parameter, 0u) << c.what;
    kValueTypeWriteParameter(c.type(), parameter, streams::test::kStream);
    EXPECT_EQ(TakeWritten(), c.payload) << c.what;
    Delete(parameter);
    Delete(initial);
  }
  // The rounds above compare bytes only, so the notifications they left are drained here.
  TakeNotifications();
}

// With 0 as the initial value the setter isn't run: the payload starts as zero, or as the shared
// empty buffer for a string, and no change is notified.
TEST_F(SoundValuesKindsTest, ParametersWithoutInitialValueStartEmpty) {
  const uint32_t byte = NewParameterOf(GetByteValueType(), 0);
  const uint32_t truth = NewParameterOf(GetBoolValueType(), 0);
  const uint32_t word = NewParameterOf(GetIntValueType(), 0);
  const uint32_t text = NewParameterOf(GetStringValueType(), 0);
  EXPECT_EQ(ReadU8(byte + 28), 0u);
  EXPECT_EQ(ReadU8(truth + 28), 0u);
  EXPECT_EQ(ReadU32(word + 28), 0u);
  EXPECT_EQ(ReadU32(text + 28), streams::test::kEmptyBuffer);
  EXPECT_TRUE(TakeNotifications().empty());
  for (uint32_t p : {byte, truth, word, text})
    Delete(p);
}

// Compares one list after a set and a get, so it checks the order of the two notifications as well
// as their number. The getters return the address of the payload inside the parameter, and not a
// copy.
TEST_F(SoundValuesKindsTest, ParameterAccessorsNotifyReadsBeforeAndChangesAfter) {
  const uint32_t word = NewParameterOf(GetIntValueType(), 0);
  IntParameterSet(word, 77);
  EXPECT_EQ(ReadU32(word + 28), 77u);
  EXPECT_EQ(IntParameterGetValuePtr(word), word + 28);
  EXPECT_EQ(TakeNotifications(), (Notifications{{'c', word}, {'r', word}}));

  const uint32_t byte = NewParameterOf(GetByteValueType(), 0);
  ByteParameterSet(byte, 200);
  EXPECT_EQ(ReadU8(byte + 28), 200u);
  EXPECT_EQ(ByteParameterGetValuePtr(byte), byte + 28);
  EXPECT_EQ(TakeNotifications(), (Notifications{{'c', byte}, {'r', byte}}));

  // A sound-id parameter tells nobody.
  const uint32_t id = NewParameterOf(GetSoundIdValueType(), 0);
  // The id is passed by address, so it is put into the scratch area first and SoundIdParameterSet
  // gets a pointer to it.
  PlantU64(kScratch, 0x5555666677778888ull);
  SoundIdParameterSet(id, kScratch);
  EXPECT_EQ(ReadU64(id + 28), 0x5555666677778888ull);
  EXPECT_EQ(SoundIdParameterGetValuePtr(id), id + 28);
  EXPECT_TRUE(TakeNotifications().empty());
  for (uint32_t p : {word, byte, id})
    Delete(p);
}

// A listener told of a change already sees the new value; one told of a read may still change
// it, and the reader gets what the listener left.
TEST_F(SoundValuesKindsTest, ListenersSeeStoredValuesAndReadsFetchAfterThem) {
  std::vector<uint32_t> seen;
  // The double reads the payload at the moment it is told. Had the setter notified before storing,
  // it would record 0 here instead of 77. Creating the parameters adds no entries, as they have no
  // initial value.
  RegisterDouble(framework::kNotifyParameterChanged,
                 [&](uint32_t parameter) { seen.push_back(ReadU32(parameter + 28)); });
  const uint32_t word = NewParameterOf(GetIntValueType(), 0);
  IntParameterSet(word, 77);
  const uint32_t byte = NewParameterOf(GetByteValueType(), 0);
  ByteParameterSet(byte, 200);
  // A handle parameter needs a named type. The text kName serves as the name of both the type and
  // the parameter.
  const uint32_t handle = kValueTypeNewParameter(
      FindOrCreateNamedValueType(GetNamedValueTypeRegistry(), kName), kName, 0);
  HandleParameterSet(handle, 0x82C01990);
  const uint32_t text = NewParameterOf(GetStringValueType(), 0);
  PlantU32(kScratch, AllocText("loud"));
  std::string text_seen;
  // Takes the place of the double above, so the text's change isn't added to the seen list. A
  // string's payload is a pointer, so the characters have to be read inside the double too.
  RegisterDouble(framework::kNotifyParameterChanged,
                 [&](uint32_t parameter) { text_seen = TextAt(ReadU32(parameter + 28)); });
  StringParameterSet(text, kScratch);
  // The double reads a word even for the byte parameter. The byte 200 is the first of four in a
  // big-endian word, and the other three are 0, which gives 0xC8000000.
  EXPECT_EQ(seen, (std::vector<uint32_t>{77, 200u << 24, 0x82C01990}));
  EXPECT_EQ(text_seen, "loud");

  // Plays a listener that replaces the value while being told of the read. The getter must load
  // the payload after the call: loading it earlier would return the old 0x82C01990.
  RegisterDouble(framework::kNotifyParameterRead,
                 [&](uint32_t parameter) { PlantU32(parameter + 28, 0x82C019A0); });
  EXPECT_EQ(HandleParameterGetValue(handle), 0x82C019A0u);
  for (uint32_t p : {word, byte, handle, text})
    Delete(p);
}

// Follows who owns the text by counting blocks. The setter makes its own copy and then frees the
// buffer it was given, so a caller must not use or free that buffer afterwards.
TEST_F(SoundValuesKindsTest, StringSettersTakeTheArgumentAndReleaseIt) {
  const uint32_t parameter = NewParameterOf(GetStringValueType(), 0);
  // Taken after the parameter exists, so the count already includes the parameter and its name.
  const int before = live_blocks_;
  PlantU32(kScratch, AllocText("loud"));  // a SoundString passed by value
  StringParameterSet(parameter, kScratch);
  EXPECT_EQ(TextAt(ReadU32(parameter + 28)), "loud");
  // AllocText adds one block, the copy a second, and releasing the argument takes one away: before
  // + 2 - 1.
  EXPECT_EQ(live_blocks_, before + 1) << "the copy lives, the argument's buffer was released";
  EXPECT_EQ(TakeNotifications(), (Notifications{{'c', parameter}}));
  kValueTypeWriteParameter(GetStringValueType(), parameter, streams::test::kStream);
  EXPECT_EQ(TakeWritten(), Words({4}, Text("loud")));
  EXPECT_EQ(TakeNotifications(), (Notifications{{'r', parameter}}));
  Delete(parameter);
  // Starts from before + 1 and loses three blocks, the parameter, its name and its text, which
  // leaves before - 2.
  EXPECT_EQ(live_blocks_, before - 2) << "the parameter, its name and its text are gone";
}

// Flags 0 means destroy but don't free, as for an object whose memory belongs to someone else.
// What the object owns is released, and the block itself stays allocated.
TEST_F(SoundValuesKindsTest, DeletingWithFlagsZeroRunsTheDestructorOnly) {
  const uint32_t value = NewValue(GetIntValueType());
  const uint32_t parameter = NewParameterOf(GetIntValueType(), 0);
  const uint32_t id_parameter = NewParameterOf(GetSoundIdValueType(), 0);
  const int blocks = live_blocks_;
  EXPECT_EQ(kValueObjectDelete(value, 0), value);
  // The block is still allocated, so its first word can be read to see which method table the
  // destructor left.
  EXPECT_EQ(ReadU32(value), kRootValueTable) << "the one-word root's table is back";
  EXPECT_EQ(kValueObjectDelete(parameter, 0), parameter);
  EXPECT_EQ(kValueObjectDelete(id_parameter, 0), id_parameter);
  // Three objects are destroyed but two are counted: the parameters pass through the counted
  // destruction, and the plain value does not.
  EXPECT_EQ(destructed_, 2);
  EXPECT_EQ(live_blocks_, blocks - 2) << "only the two names the base's destruction releases";
  // The deletes above left these three blocks to the caller, so they are freed by hand.
  framework::kSoundFree(value);
  framework::kSoundFree(parameter);
  framework::kSoundFree(id_parameter);
}

// Null from the allocator must come back as 0 before any constructor runs or any setter notifies.
TEST_F(SoundValuesKindsTest, RefusedAllocationsGiveNullAndTouchNothing) {
  const std::vector<uint32_t (*)()> types = {GetByteValueType, GetBoolValueType, GetStringValueType,
                                             GetIntValueType, GetSoundIdValueType};
  for (auto type : types) {
    // The type is fetched while allocations still work, so that the refusal applies to the three
    // creating calls alone.
    const uint32_t t = type();
    refuse_allocations_ = true;
    EXPECT_EQ(kValueTypeNewValue(t), 0u);
    EXPECT_EQ(kValueTypeNewDefaultValue(t), 0u);
    EXPECT_EQ(kValueTypeNewParameter(t, kName, 0), 0u);
    refuse_allocations_ = false;
  }
  EXPECT_EQ(constructed_, 0);
  EXPECT_TRUE(TakeNotifications().empty());
}

// Writing and reading take their byte order from different settings, and look them up at each
// call, so a change between two words affects just the later one.
TEST_F(SoundValuesKindsTest, IntegerCodecFollowsTheSerialSettings) {
  SetSettings(1, 0);
  IntStreamWriteWord(streams::test::kStream, 0x11223344);
  SetSettings(0, 0);
  IntStreamWriteWord(streams::test::kStream, 0x11223344);
  EXPECT_EQ(TakeWritten(), Words({0x44332211, 0x11223344}));
  // Both words are the same, so the different results below can come only from the swap flag. The
  // second read goes on at the second word.
  SetStreamBytes(Words({0x11223344, 0x11223344}));
  SetSettings(0, 1);
  IntStreamReadWord(streams::test::kStream, kScratch);
  EXPECT_EQ(ReadU32(kScratch), 0x44332211u);
  SetSettings(0, 0);
  IntStreamReadWord(streams::test::kStream, kScratch);
  EXPECT_EQ(ReadU32(kScratch), 0x11223344u);
}

}  // namespace
}  // namespace tavo::sound::values::test
