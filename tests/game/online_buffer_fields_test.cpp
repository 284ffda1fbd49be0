// The buffer and typed-object fields and the one-element codecs (wire bytes of the documented
// examples, counts past 16 bits, reads from a message that ends early, appends after a buffer's
// contents), and the variant, flag-set and address fields written and read back by type.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_streams_fixture.h"
#include "online/collections/socket_slots.h"
#include "online/collections/tagged_value.h"
#include "online/foundation/numbers/variant_value.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/fields/buffer_fields.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/client_proxies/prototypes/prototype_registry.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace buffer_fields_test {

namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;
namespace fnd = tavo::online::foundation;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTarget = 0x82640000;      // a planted pooled buffer read into
constexpr uint32_t kTargetData = 0x82641000;  // its storage (4 KB)
constexpr uint32_t kValue = 0x82642000;
constexpr uint32_t kVariant = 0x82642100;
constexpr uint32_t kFlags = 0x82642200;
constexpr uint32_t kRecord = 0x82642300;      // a 24-byte IdNameRecord
constexpr uint32_t kText = 0x82642400;
constexpr uint32_t kAddress = 0x82642500;     // a 76-byte endpoint address, its text at +68
constexpr uint32_t kLarge = 0x82700000;       // 70,000 bytes of a large buffer's storage

class OnlineBufferFieldsTest : public OnlineStreamsTest {
 protected:
  void PlantTarget(const Bytes& bytes) {
    PlantPooledBuffer(kTarget, kTargetData, static_cast<uint32_t>(bytes.size()), kCapacity, bytes);
  }
};

TEST_F(OnlineBufferFieldsTest, BufferFieldsCarryAThirtyTwoBitCountAndTheBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    Bytes wire;
  };
  const std::vector<Case> cases{
      {"empty", {}, {0x00, 0x00, 0x00, 0x00}},
      {"three bytes", {0x0A, 0x0B, 0x0C}, {0x03, 0x00, 0x00, 0x00, 0x0A, 0x0B, 0x0C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewStream();
    PlantTarget(c.bytes);
    EXPECT_TRUE(pt::WriteBufferField(kStream, kTarget));
    EXPECT_EQ(Written(), c.wire);
    // Read back into an empty buffer: the bytes, the position after the field.
    PlantWire(c.wire);
    PlantTarget({});
    EXPECT_TRUE(pt::ReadBufferField(kStream, kTarget));
    EXPECT_EQ(Wire(kTarget), c.bytes);
    EXPECT_EQ(Position(), c.wire.size());
    EXPECT_EQ(Error(), 0u);
  }
}

TEST_F(OnlineBufferFieldsTest, ABufferFieldAppendsAfterTheBuffersContents) {
  PlantWire({0x03, 0x00, 0x00, 0x00, 0x0A, 0x0B, 0x0C});
  PlantTarget({0x01, 0x02});
  EXPECT_TRUE(pt::ReadBufferField(kStream, kTarget));
  EXPECT_EQ(Wire(kTarget), (Bytes{0x01, 0x02, 0x0A, 0x0B, 0x0C}));
}

TEST_F(OnlineBufferFieldsTest, AShortBufferFieldLeavesTheBufferAndStopsAfterTheCount) {
  struct Case {
    const char* name;
    Bytes wire;
    uint32_t position;
  };
  const std::vector<Case> cases{
      {"payload short by one", {0x03, 0x00, 0x00, 0x00, 0x0A, 0x0B}, 4},
      {"count short", {0x03, 0x00}, 0},
      {"a count of four billion", {0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantWire(c.wire);
    PlantTarget({0x01, 0x02});
    EXPECT_FALSE(pt::ReadBufferField(kStream, kTarget));
    EXPECT_EQ(Error(), 1u);
    EXPECT_EQ(Wire(kTarget), (Bytes{0x01, 0x02}));
    if (c.position != 0) {
      EXPECT_EQ(Position(), c.position);
    }
  }
}

// A message whose stored size lies above its buffer's capacity: the count's bytes must lie in
// the storage (8 bytes here: the count and four bytes), not only below the stored size.
TEST_F(OnlineBufferFieldsTest, ABufferFieldReadsOnlyBytesInTheMessagesStorage) {
  const Bytes wire{0x10, 0x00, 0x00, 0x00, 0x0A, 0x0B, 0x0C, 0x0D};
  PlantPooledBuffer(kBuffer, kData, 100, static_cast<uint32_t>(wire.size()), wire);
  PlantStream(kStream, kBuffer);
  PlantTarget({});
  EXPECT_FALSE(pt::ReadBufferField(kStream, kTarget));
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(Wire(kTarget), Bytes{});
}

TEST_F(OnlineBufferFieldsTest, CountsAboveSixteenBitsAreCarriedWhole) {
  constexpr uint32_t kSize = 70000;
  Bytes bytes(kSize);
  for (uint32_t i = 0; i < kSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  PlantPooledBuffer(kTarget, kLarge, kSize, kSize, bytes);
  NewStream();
  EXPECT_TRUE(pt::WriteBufferField(kStream, kTarget));
  const Bytes wire = Written();
  ASSERT_EQ(wire.size(), kSize + 4);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 4), (Bytes{0x70, 0x11, 0x01, 0x00}));
  EXPECT_EQ(Bytes(wire.begin() + 4, wire.end()), bytes);

  // Read back from the written stream into a buffer of its own.
  ser::MessageStreamInit(kOtherStream);
  const uint32_t target = ReadU32(kOtherStream + kBufferField);
  owned_buffers_.push_back(target);
  EXPECT_TRUE(pt::ReadBufferField(kStream, target));
  EXPECT_EQ(Wire(target), bytes);
}

// The type name's string field, then the record's own message (length header 13, the id, the
// name's field) as a block of 17 bytes.
TEST_F(OnlineBufferFieldsTest, ATypedObjectIsItsTypeNameThenItsOwnMessage) {
  pt::ConstructIdNameValue(kRecord);
  PlantU64(kRecord + 8, 2);
  PlantString(kText, "ab");
  str::StringAssignCStr(kRecord + 16, kText);
  NewStream();
  pt::WriteTypedObjectField(0, kStream, kRecord);
  const std::string name = pt::kIdNameRecordTypeName;
  Bytes expected{static_cast<uint8_t>(name.size() + 1), 0x00};
  expected.insert(expected.end(), name.begin(), name.end());
  expected.push_back(0x00);
  const Bytes block{0x11, 0x00, 0x00, 0x00,                          // the block's count: 17
                    0x0D, 0x00, 0x00, 0x00,                          // the message's header: 13
                    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // the id
                    0x03, 0x00, 'a',  'b',  0x00};                   // the name
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(Written(), expected);
  pt::DeleteIdNameValue(kRecord, 0);
}

// The field written through the default holder factory's slot 1 reads back through its slot 2 as
// a new object of the registered class, with the id and name it was written with.
TEST_F(OnlineBufferFieldsTest, ATypedObjectReadsBackThroughTheHolderFactory) {
  const uint32_t factory = pt::GetDefaultHolderFactory();
  ASSERT_NE(factory, 0u);
  const uint32_t prototype =
      tavo::online::core_runtime::FrameworkNew(24, tavo::online::core_runtime::kNoSourceFile, 0);
  ASSERT_NE(prototype, 0u);
  pt::ConstructIdNameValue(prototype);
  ASSERT_TRUE(tavo::online::client_proxies::RegisterPrototype(factory, prototype));

  pt::ConstructIdNameValue(kRecord);
  PlantU64(kRecord + 8, 0x0A0B0C0D01020304ull);
  PlantString(kText, "xy");
  str::StringAssignCStr(kRecord + 16, kText);
  NewStream();
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(1, factory, kStream, kRecord);
  const Bytes wire = Written();
  PlantWire(wire);
  PlantU32(kValue, 0);
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(2, factory, kStream, kValue);
  const uint32_t read = ReadU32(kValue);
  ASSERT_NE(read, 0u);
  EXPECT_NE(read, prototype);
  EXPECT_EQ(ReadU32(read), pt::IdNameValueTable());
  EXPECT_TRUE(pt::RecordsEqual(read, kRecord));
  EXPECT_EQ(Position(), wire.size());
  pt::DeleteRecord(read, 1);
  pt::DeleteIdNameValue(kRecord, 0);
  // The prototype goes with its registration (deleted by the registry).
  const uint32_t name = kText + 0x100;
  pt::RecordTypeName(name, prototype);
  EXPECT_TRUE(tavo::online::client_proxies::UnregisterPrototypeByName(factory, name));
  str::StringDestroy(name);
}

TEST_F(OnlineBufferFieldsTest, OneElementCodecsTakeFourOrOneBytes) {
  NewStream();
  PlantU32(kValue, 0x11223344);
  PlantU8(kValue + 4, 0xA5);
  EXPECT_TRUE(pt::WriteWordElement(kStream, kValue));
  EXPECT_TRUE(pt::WriteByteElement(kStream, kValue + 4));
  EXPECT_EQ(Written(), (Bytes{0x44, 0x33, 0x22, 0x11, 0xA5}));

  PlantWire({0x44, 0x33, 0x22, 0x11, 0xA5, 0x01, 0x02});
  PlantU32(kValue, 0);
  PlantU8(kValue + 4, 0);
  EXPECT_TRUE(pt::ReadWordElement(kStream, kValue));
  EXPECT_TRUE(pt::ReadByteElement(kStream, kValue + 4));
  EXPECT_EQ(ReadU32(kValue), 0x11223344u);
  EXPECT_EQ(ReadU8(kValue + 4), 0xA5u);
  // Two bytes left: a word is not there and is left as it was; a byte still reads.
  EXPECT_FALSE(pt::ReadWordElement(kStream, kValue));
  EXPECT_EQ(ReadU32(kValue), 0x11223344u);
  EXPECT_EQ(Error(), 1u);
}

// Every variant type written and read back, with its golden bytes.
TEST_F(OnlineBufferFieldsTest, VariantsOfEveryTypeReadBackAsWritten) {
  struct Case {
    const char* name;
    uint32_t type;
    Bytes wire;
  };
  const std::vector<Case> cases{
      {"empty", 0, {0x00}},
      {"integer", 1, {0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {"double 1.5", 2, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}},
      {"bool", 3, {0x03, 0x01}},
      {"string", 4, {0x04, 0x03, 0x00, 'o', 'k', 0x00}},
      {"date-time", 5, {0x05, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
      {"unsigned", 6, {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantWire(c.wire);
    fnd::VariantInit(kVariant);
    EXPECT_TRUE(pt::ReadVariantField(kStream, kVariant));
    EXPECT_EQ(fnd::VariantType(kVariant), c.type);
    EXPECT_EQ(Position(), c.wire.size());
    NewStream();
    EXPECT_TRUE(pt::WriteVariantField(kStream, kVariant));
    EXPECT_EQ(Written(), c.wire);
    tavo::online::collections::VariantDestroy(kVariant);
  }
  // A bool byte of 2 reads as true; a type byte of 9 reads nothing more and changes nothing.
  PlantWire({0x03, 0x02, 0x09, 0x01});
  fnd::VariantInit(kVariant);
  EXPECT_TRUE(pt::ReadVariantField(kStream, kVariant));
  EXPECT_EQ(fnd::VariantType(kVariant), 3u);
  EXPECT_NE(fnd::VariantGetFlag(kVariant), 0u);
  EXPECT_TRUE(pt::ReadVariantField(kStream, kVariant));
  EXPECT_EQ(fnd::VariantType(kVariant), 3u);
  EXPECT_EQ(Position(), 3u);
}

// The heap block whose payload holds `chars` (a string's characters lie a small header into
// their block), 0 when none is live there.
uint32_t LiveBlockAround(uint32_t chars) {
  for (uint32_t back = 0; back <= 32; back += 4) {
    if (vdk::heap::ProcessHeap()->IsLive(chars - back)) return chars - back;
  }
  return 0;
}

// A string variant overwritten by an integer read gives its string's block back.
TEST_F(OnlineBufferFieldsTest, AStringVariantOverwrittenByAnIntegerFreesItsString) {
  PlantWire({0x04, 0x03, 0x00, 'h', 'i', 0x00, 0x01, 1, 0, 0, 0, 0, 0, 0, 0});
  fnd::VariantInit(kVariant);
  EXPECT_TRUE(pt::ReadVariantField(kStream, kVariant));
  ASSERT_EQ(fnd::VariantType(kVariant), 4u);
  const uint32_t block = LiveBlockAround(ReadU32(kVariant));
  ASSERT_NE(block, 0u);
  EXPECT_TRUE(pt::ReadVariantField(kStream, kVariant));
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(block));
  EXPECT_EQ(fnd::VariantType(kVariant), 1u);
  EXPECT_EQ(fnd::VariantGetInt64(kVariant), 1u);
}

TEST_F(OnlineBufferFieldsTest, FlagSetsAndAddressesFollowTheirWireForms) {
  NewStream();
  PlantU32(kFlags, 0x81);  // flags 0 and 7
  EXPECT_TRUE(pt::WriteFlags8Field(kStream, kFlags));
  EXPECT_EQ(Written(), (Bytes{0x81}));
  PlantWire({0x01, 0x80});
  EXPECT_TRUE(pt::ReadFlags16Field(kStream, kFlags));
  EXPECT_EQ(ReadU32(kFlags), 0x8001u);  // flags 0 and 15

  // An address field that cannot be read leaves the address's text untouched.
  PlantBytes(kAddress, Bytes(76, 0));
  PlantString(kText, "udp://address=10.0.0.2");
  tavo::online::collections::SetOptionalString(kAddress, kText);
  const uint32_t chars = ReadU32(kAddress + 68);
  PlantWire({0x09, 0x00, 'x'});
  EXPECT_FALSE(pt::ReadAddressField(kStream, kAddress));
  EXPECT_EQ(ReadU32(kAddress + 68), chars);
  EXPECT_EQ(ReadString(chars), "udp://address=10.0.0.2");
  tavo::online::collections::SetOptionalString(kAddress, 0);
}

}  // namespace buffer_fields_test
