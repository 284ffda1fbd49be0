// The float value type: the standard type object, values and named parameters, their stream
// forms (golden bytes with the byte order's settings off and on) and failed allocations.
#include <bit>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_streams_codec_fixture.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/values/values_api.h"

namespace {

namespace fw = tavo::sound::framework;
namespace values = tavo::sound::values;
using tavo::sound::streams::test::Bytes;
using tavo::sound::streams::test::kStream;

// The type object's four words, at +0 to +12, end at 0x82887C6C, which is where the guard word
// starts. A fifth word in the object would overwrite the guard.
constexpr uint32_t kStandardType = 0x82887C5C;
constexpr uint32_t kStandardGuard = 0x82887C6C;
constexpr uint32_t kStandardName = 0x8200BA44;
constexpr uint32_t kTypeTable = 0x8200BA08;
constexpr uint32_t kStandardTable = 0x8200BA2C;
constexpr uint32_t kAltTable = 0x8200B9F0;
// Only two words separate the value table from the parameter table, and one more separates that
// from the standard type table. Slot 2 of a value, at kValueTable + 8, is therefore the same word
// as slot 0 of the parameter table, and planting one changes the other.
constexpr uint32_t kValueTable = 0x8200BA20;
constexpr uint32_t kParameterTable = 0x8200BA28;
constexpr uint32_t kZeroConstant = 0x82005390;
constexpr uint32_t kTypeTagWriter = 0x8215C040;
constexpr uint32_t kValueWriter = 0x8215C2E8;
constexpr uint32_t kObject = 0x82C02000;
constexpr uint32_t kName = 0x82C02100;

// Tests compare events_ as a whole, so a notification that is extra, absent or out of order fails
// them. The byte order is not set here: each test that checks stream bytes calls SetSettings
// first, with the order for writing as the first argument and the order for reading as the second.
class SoundValuesFloatTypeTest : public tavo::sound::streams::test::StreamCodecTest {
 protected:
  void SetUp() override {
    StreamCodecTest::SetUp();
    PlantFloat(kZeroConstant, 0.0f);
    PlantString(kName, "pitch");
    // The image's standard float type table: the value writer in slot 1, the tag writer in 5.
    PlantU32(kStandardTable + 4, kValueWriter);
    PlantU32(kStandardTable + 20, kTypeTagWriter);
    // The parameter base's entries are doubles that keep the order of what they were asked.
    RegisterDouble(fw::kSoundParameterConstruct, [this](uint32_t parameter, uint32_t name) {
      events_.push_back("construct " + ReadString(name));
      PlantU32(parameter, 0x8200B868);
      // 1.0f, not 0, so that a parameter left alone can be told from one that was set to zero. The
      // type word at +4 is not written here, so the tests that check it see what the code under
      // test stored.
      PlantU32(parameter + 28, 0x3F800000);
      return parameter;
    });
    RegisterDouble(fw::kSoundParameterSetValue, [this](uint32_t parameter, float value) {
      PlantFloat(parameter + 28, value);
      // std::to_string prints six decimals, so 0.5f is logged as "changed 0.500000", the exact
      // text the tests compare with.
      events_.push_back("changed " + std::to_string(value));
    });
    RegisterDouble(fw::kSoundParameterGetValuePtr, [this](uint32_t parameter) {
      events_.push_back("read");
      return parameter + 28;
    });
    // Logs and does nothing else: the block is not freed here, so a drop in live_blocks_ comes
    // from the delete function and its flag.
    RegisterDouble(fw::kSoundParameterDestruct,
                   [this](uint32_t) { events_.push_back("destruct"); });
  }
  std::vector<std::string> events_;
};

TEST_F(SoundValuesFloatTypeTest, StandardTypeIsOneObjectOfCodeOneBuiltOnce) {
  const uint32_t type = values::kGetSoundFloatType();
  EXPECT_EQ(type, kStandardType);
  EXPECT_EQ(ReadU32(type), kStandardTable);
  EXPECT_EQ(ReadU32(type + 4), 0u) << "the kind word of a built-in type";
  EXPECT_EQ(ReadU32(type + 8), kStandardName);
  EXPECT_EQ(ReadU32(type + 12), 1u);
  EXPECT_EQ(ReadU32(kStandardGuard) & 1, 1u);
  // 77 is a marker that construction does not write. If the second call built the object again,
  // the code word would be back at 1.
  PlantU32(type + 12, 77);
  EXPECT_EQ(values::kGetSoundFloatType(), kStandardType);
  EXPECT_EQ(ReadU32(type + 12), 77u) << "a second call builds nothing";
}

TEST_F(SoundValuesFloatTypeTest, ConstructorsPlaceCodeAndNameUnderTheirTables) {
  const struct {
    const char* what;
    uint32_t (*construct)(uint32_t);
    uint32_t table;
  } cases[] = {
      {"float type", [](uint32_t t) { return values::kSoundFloatTypeConstruct(t, 5, kName); },
       kTypeTable},
      {"second shape: (first, second) go to +12 and +8",
       [](uint32_t t) { return values::kSoundFloatTypeAltConstruct(t, 5, kName); }, kAltTable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fills the kind word with ones beforehand, so the 0 expected at +4 has to be stored by the
    // constructor and cannot be left over from the memory or from the previous case.
    PlantU32(kObject + 4, 0xFFFFFFFF);
    EXPECT_EQ(c.construct(kObject), kObject);
    EXPECT_EQ(ReadU32(kObject), c.table);
    EXPECT_EQ(ReadU32(kObject + 4), 0u);
    EXPECT_EQ(ReadU32(kObject + 8), kName);
    EXPECT_EQ(ReadU32(kObject + 12), 5u);
  }
}

TEST_F(SoundValuesFloatTypeTest, DefaultValueIsZeroOfTheType) {
  const uint32_t type = values::kGetSoundFloatType();
  const uint32_t value = values::kSoundFloatTypeNewDefaultValue(type);
  ASSERT_NE(value, 0u);
  EXPECT_EQ(ReadU32(value), kValueTable);
  EXPECT_EQ(ReadU32(value + 4), type);
  // Compared as bits, which is stricter than a float comparison: -0.0f equals 0.0f but is stored
  // as 0x80000000 and would fail here.
  EXPECT_EQ(ReadU32(value + 8), 0u);
  values::kSoundFloatValueSet(value, -2.25f);
  EXPECT_EQ(values::kSoundFloatValueGet(value), -2.25f);
  EXPECT_EQ(values::kSoundFloatValueDelete(value, 1), value);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundValuesFloatTypeTest, RefusedAllocationGivesZeroAndStoresNothing) {
  refuse_allocations_ = true;
  // The type is still obtained while allocations are refused, because it lives at a fixed address
  // and not in a sound block.
  const uint32_t type = values::kGetSoundFloatType();
  EXPECT_EQ(values::kSoundFloatTypeNewValue(type), 0u);
  EXPECT_EQ(values::kSoundFloatTypeNewDefaultValue(type), 0u);
  // The base constructor must not run when the block is 0, since it would write the table and
  // value words at addresses 0 and 28. The empty event list proves that it was not reached.
  EXPECT_EQ(values::kSoundFloatTypeNewParameter(type, kName, 0), 0u);
  EXPECT_TRUE(events_.empty()) << "no parameter was constructed";
}

TEST_F(SoundValuesFloatTypeTest, ValueOnTheStreamIsTheTypeTagThenTheFloat) {
  // 1.5f is 0x3FC00000. The tag is the type's kind word 0 followed by its code 1, so mode 0 writes
  // the words 0, 1, 0x3FC00000 with the high byte first. Mode 1 reverses the bytes inside each
  // word but keeps the order of the words: code 1 becomes 01 00 00 00 and is still second.
  const struct {
    int32_t mode;
    Bytes bytes;
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 1, 0x3F, 0xC0, 0, 0}},
      {1, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xC0, 0x3F}},
  };
  const uint32_t type = values::kGetSoundFloatType();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetSettings(c.mode, 0);
    const uint32_t value = values::kSoundFloatTypeNewValue(type);
    values::kSoundFloatValueSet(value, 1.5f);
    values::kSoundFloatTypeWriteValue(type, value, kStream);
    EXPECT_EQ(TakeWritten(), c.bytes);
    values::kSoundTypedValueWrite(value, kStream);
    EXPECT_EQ(TakeWritten(), c.bytes) << "the value written through its type's slot 1";
    values::kSoundFloatValueDelete(value, 1);
  }
}

TEST_F(SoundValuesFloatTypeTest, ReadValueTakesTheWordInTheConfiguredOrderBitForBit) {
  // The results are compared as bits because a NaN is unequal even to itself, and passing
  // 0x7F800001 through float arithmetic could set its quiet bit. In the short row two of four
  // bytes arrive, and the result must be 0, not a word made from the half that was read.
  const struct {
    const char* what;
    uint8_t swap;
    Bytes bytes;
    uint32_t bits;
    bool fails;
  } cases[] = {
      {"as stored", 0, {0x3F, 0xC0, 0, 0}, 0x3FC00000, false},
      {"reversed", 1, {0, 0, 0xC0, 0x3F}, 0x3FC00000, false},
      {"a signalling NaN survives", 0, {0x7F, 0x80, 0, 1}, 0x7F800001, false},
      {"a short read gives 0 and marks the stream", 0, {0x3F, 0xC0}, 0, true},
  };
  const uint32_t type = values::kGetSoundFloatType();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tavo::sound::streams::ClearStreamFailure(kStream);
    SetSettings(0, c.swap);
    SetStreamBytes(c.bytes);
    const uint32_t value = values::kSoundFloatTypeNewValue(type);
    // A marker in the payload, so the 0 expected after a short read must have been stored by the
    // reader.
    PlantU32(value + 8, 0xDEADBEEF);
    values::kSoundFloatTypeReadValue(type, value, kStream);
    EXPECT_EQ(ReadU32(value + 8), c.bits);
    EXPECT_EQ(tavo::sound::streams::StreamFailed(kStream), c.fails);
    values::kSoundFloatValueDelete(value, 1);
  }
}

TEST_F(SoundValuesFloatTypeTest, FloatWrittenAndReadBackUnderOneConfigurationIsUnchanged) {
  const uint32_t type = values::kGetSoundFloatType();
  for (const int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    // Both directions get the same setting. Writing reversed and reading as stored would turn the
    // float into another number.
    SetSettings(mode, static_cast<uint8_t>(mode));
    const uint32_t written = values::kSoundFloatTypeNewValue(type);
    values::kSoundFloatValueSet(written, -1234.5f);
    values::kSoundFloatTypeWriteValue(type, written, kStream);
    const Bytes bytes = TakeWritten();
    ASSERT_EQ(bytes.size(), 12u);
    // Drops the 8-byte tag, because the type's read operation takes the payload alone. The size
    // check above makes sure there are 8 bytes to skip and 4 left to read.
    SetStreamBytes(Bytes(bytes.begin() + 8, bytes.end()));
    const uint32_t read = values::kSoundFloatTypeNewValue(type);
    values::kSoundFloatTypeReadValue(type, read, kStream);
    EXPECT_EQ(values::kSoundFloatValueGet(read), -1234.5f);
    values::kSoundFloatValueDelete(written, 1);
    values::kSoundFloatValueDelete(read, 1);
  }
}

TEST_F(SoundValuesFloatTypeTest, NewParameterTellsListenersOnlyOfAGivenInitialValue) {
  const uint32_t type = values::kGetSoundFloatType();
  // With 0 as the initial value the setter is not called at all, so no "changed" event appears and
  // the word at +28 stays 1.0f.
  const uint32_t bare = values::kSoundFloatTypeNewParameter(type, kName, 0);
  ASSERT_NE(bare, 0u);
  EXPECT_EQ(events_, std::vector<std::string>{"construct pitch"});
  EXPECT_EQ(ReadU32(bare), kParameterTable);
  EXPECT_EQ(ReadU32(bare + 4), type);
  EXPECT_EQ(ReadFloat(bare + 28), 1.0f) << "left at its constructed value";

  events_.clear();
  const uint32_t initial = values::kSoundFloatTypeNewValue(type);
  values::kSoundFloatValueSet(initial, 0.5f);
  const uint32_t set = values::kSoundFloatTypeNewParameter(type, kName, initial);
  EXPECT_EQ(events_, (std::vector<std::string>{"construct pitch", "changed 0.500000"}));
  EXPECT_EQ(ReadFloat(set + 28), 0.5f);

  events_.clear();
  EXPECT_EQ(values::kSoundFloatNamedParameterDelete(bare, 0), bare);
  // The three blocks are bare, initial and set. Flag 0 runs the destructor but keeps the block, so
  // the count has not moved; the next call with flag 1 destructs bare again and frees it. That is
  // why two parameters give three "destruct" events.
  EXPECT_EQ(live_blocks_, 3);
  EXPECT_EQ(values::kSoundFloatNamedParameterDelete(bare, 1), bare);
  EXPECT_EQ(values::kSoundFloatNamedParameterDelete(set, 1), set);
  EXPECT_EQ(events_, (std::vector<std::string>{"destruct", "destruct", "destruct"}));
  values::kSoundFloatValueDelete(initial, 1);
}

TEST_F(SoundValuesFloatTypeTest, ParameterGoesToTheStreamBareAfterOneReadNotification) {
  const uint32_t type = values::kGetSoundFloatType();
  const uint32_t parameter = values::kSoundFloatTypeNewParameter(type, kName, 0);
  // Planted straight into memory and not through the setter, so no "changed" event is involved.
  // Only the four payload bytes are expected below, without the 8-byte tag that a value carries.
  PlantFloat(parameter + 28, 1.5f);
  for (const int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    events_.clear();
    SetSettings(mode, 0);
    values::kSoundFloatTypeWriteParameter(type, parameter, kStream);
    EXPECT_EQ(events_, std::vector<std::string>{"read"});
    EXPECT_EQ(TakeWritten(), (mode == 1 ? Bytes{0, 0, 0xC0, 0x3F} : Bytes{0x3F, 0xC0, 0, 0}));
  }
  values::kSoundFloatNamedParameterDelete(parameter, 1);
}

TEST_F(SoundValuesFloatTypeTest, ClassAllocationFunctionsForwardToTheSoundHeap) {
  // The unary plus turns each lambda into a plain function pointer. Without it the two lambdas
  // have different types, and the braced list could not be deduced as one range.
  for (uint32_t (*alloc)(uint32_t) :
       {+[](uint32_t n) { return values::kSoundFloatTypeAlloc(n); },
        +[](uint32_t n) { return values::kSoundFloatValueAlloc(n); }}) {
    const uint32_t block = alloc(24);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(live_blocks_, 1);
    values::kSoundTypedObjectFree(block);
    EXPECT_EQ(live_blocks_, 0);
  }
}

TEST_F(SoundValuesFloatTypeTest, HeaderIsTheTypesSlotFive) {
  SetSettings(0, 0);
  const uint32_t type = values::kGetSoundFloatType();
  values::kSoundFloatTypeWriteHeader(type, 0, kStream);
  EXPECT_EQ(TakeWritten(), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(SoundValuesFloatTypeTest, TypedValueReaderMakesAFloatValueFromTagAndPayload) {
  // The image's tables: the type's new-value and read operations; the value's deleting
  // destructor and its read forward.
  PlantU32(kStandardTable, 0x8215C268);
  // Slots 0 and 2 of the type table are what the reader needs once the tag 0, 1 has led it to the
  // float type: one makes the empty value, the other fills it.
  PlantU32(kStandardTable + 8, 0x8215C330);
  PlantU32(kValueTable, 0x8215C450);
  PlantU32(kValueTable + 8, values::kOneWordValueForwardSlot2.kAddress);
  // -2.25f is 0xC0100000. With swap on, the tag words arrive reversed as well as the payload, so
  // the reader must apply the order before it looks up the type.
  const struct {
    uint8_t swap;
    Bytes bytes;
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 1, 0xC0, 0x10, 0, 0}},
      {1, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0xC0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.swap));
    SetSettings(0, c.swap);
    SetStreamBytes(c.bytes);
    const uint32_t value = values::kReadTypedValue(values::kGetSoundTypedValueReader(), kStream);
    ASSERT_NE(value, 0u);
    EXPECT_EQ(ReadU32(value), kValueTable);
    EXPECT_EQ(ReadU32(value + 4), kStandardType);
    EXPECT_EQ(ReadFloat(value + 8), -2.25f);
    EXPECT_EQ(position_, 12u) << "the whole value was read";
    // Deletes through slot 0 of the value's own table, which is the deleting destructor planted
    // above.
    EXPECT_EQ(tavo::sound::framework::kSoundObjectDeleteSlot(value, 1), value);
    EXPECT_EQ(live_blocks_, 0);
  }
}

TEST_F(SoundValuesFloatTypeTest, ImageTablesListedSlotBySlotServeTheValueTypeSlots) {
  // The tables as the slot lists give them, then every operation reached by its slot.
  for (uint32_t i = 0; i < std::size(values::kSoundFloatTypeStandardSlots); ++i)
    PlantU32(kStandardTable + 4 * i, values::kSoundFloatTypeStandardSlots[i]);
  for (uint32_t i = 0; i < std::size(values::kSoundFloatValueSlots); ++i)
    PlantU32(kValueTable + 4 * i, values::kSoundFloatValueSlots[i]);
  SetSettings(0, 0);
  const uint32_t type = values::kGetSoundFloatType();

  const uint32_t fresh = values::kValueTypeNewValue(type);
  ASSERT_NE(fresh, 0u);
  EXPECT_EQ(ReadU32(fresh), kValueTable);
  EXPECT_EQ(ReadU32(fresh + 4), type);
  // The test supplies 7.0f (0x40E00000) itself, and the same number is then expected in the
  // value's bytes, in the "changed" event and in the parameter's bytes.
  PlantFloat(fresh + 8, 7.0f);
  const uint32_t zero = values::kValueTypeNewDefaultValue(type);
  ASSERT_NE(zero, 0u);
  EXPECT_EQ(ReadFloat(zero + 8), 0.0f);

  values::kSoundValueWrite(fresh, kStream);
  EXPECT_EQ(TakeWritten(), (Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0x40, 0xE0, 0, 0}));
  values::kValueTypeWriteTypeTagSlot(type, kStream);
  EXPECT_EQ(TakeWritten(), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
  SetStreamBytes({0x3F, 0x80, 0, 0});
  values::kSoundValueRead(zero, kStream);
  EXPECT_EQ(ReadFloat(zero + 8), 1.0f) << "the payload only, no tag";

  const uint32_t parameter = values::kValueTypeNewParameter(type, kName, fresh);
  ASSERT_NE(parameter, 0u);
  EXPECT_EQ(ReadU32(parameter + 4), type);
  EXPECT_EQ(events_, (std::vector<std::string>{"construct pitch", "changed 7.000000"}));
  values::kValueTypeWriteParameter(type, parameter, kStream);
  EXPECT_EQ(TakeWritten(), (Bytes{0x40, 0xE0, 0, 0}));

  EXPECT_EQ(values::kValueObjectDelete(fresh, 1), fresh);
  EXPECT_EQ(values::kValueObjectDelete(zero, 1), zero);
  values::kSoundFloatNamedParameterDelete(parameter, 1);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundValuesFloatTypeTest, FloatTagWithItsPayloadCutShortGivesNoValueAndLeaksNothing) {
  PlantU32(kStandardTable, 0x8215C268);
  PlantU32(kStandardTable + 8, 0x8215C330);
  // The value's slot 0 matters even though no value is returned: a value made before the payload
  // ran out has to be destroyed and its block given back.
  PlantU32(kValueTable, 0x8215C450);
  PlantU32(kValueTable + 8, values::kOneWordValueForwardSlot2.kAddress);
  SetSettings(0, 0);
  const Bytes whole = {0, 0, 0, 0, 0, 0, 0, 1, 0x3F, 0x80, 0, 0};
  // Starts at 8, where the tag is complete and the float type can be found, and stops at 11, so 0
  // to 3 of the 4 payload bytes are present. A cut below 8 would test a broken tag instead.
  for (size_t cut = 8; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    // Each pass marks the stream as failed. Without this reset, the failure expected below could
    // be the one left by the pass before.
    tavo::sound::streams::ClearStreamFailure(kStream);
    SetStreamBytes(Bytes(whole.begin(), whole.begin() + cut));
    EXPECT_EQ(values::kReadTypedValue(values::kGetSoundTypedValueReader(), kStream), 0u);
    EXPECT_TRUE(tavo::sound::streams::StreamFailed(kStream));
    EXPECT_EQ(live_blocks_, 0) << "the half-read value is given back";
  }
}

}  // namespace
