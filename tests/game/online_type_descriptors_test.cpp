// Type descriptors: their classes over the records' root, type names and name tests, comparison,
// the empty values' wire (nothing) and the byte block's (its bytes, no count; every byte left),
// the factories, the deleting forms, and the hand-over of the service's description blocks.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_block_sink_double.h"
#include "game/online_streams_fixture.h"
#include "online/call_handlers/types/type_descriptors.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/instances/builtin_blocks.h"
#include "online/protocol_types/instances/data_block_sink.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/strings/text/framework_string.h"

namespace type_descriptors_test {

namespace on = tavo::online;
namespace ch = tavo::online::call_handlers;
namespace pt = tavo::online::protocol_types;
using Kind = ch::TypeDescriptorClass;

constexpr uint32_t kDescriptors = 0x82640000;  // 16 bytes apart
constexpr uint32_t kName = 0x82641000;         // a FrameworkString
constexpr uint32_t kTexts = 0x82642000;        // 64 bytes apart
constexpr uint32_t kValueA = 0x82643000, kValueB = 0x82643100;  // PooledBuffers
constexpr uint32_t kValueData = 0x82644000;                     // 256 bytes apart
constexpr uint32_t kSink = 0x82645000, kSinkClass = 0x82645100;
constexpr uint32_t kAccept = ch::kTypeDescriptorMethods.Address(ch::kFirstTypeDescriptorTestEntry);

// Slots, as the callers number them.
constexpr uint32_t kCreateSlot = 1, kTypeNameSlot = 2, kFirstSlot = 3, kEqualSlot = 4,
                   kWriteToSlot = 5, kReadFromSlot = 6, kHasNameSlot = 7, kKindOfSlot = 8,
                   kWriteSlot = 9, kReadSlot = 10;

class OnlineTypeDescriptorsTest : public WithRecordingBlockSink<OnlineStreamsTest> {
 protected:
  uint32_t Descriptor(Kind kind) {
    const uint32_t d = kDescriptors + 16 * static_cast<uint32_t>(kind);
    ch::ConstructTypeDescriptor(d, kind);
    return d;
  }
  uint32_t Call(uint32_t slot, uint32_t object, uint32_t a) {
    return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(slot, object, a);
  }
  // Slots whose first argument is not the descriptor are called through the descriptor's table.
  uint32_t CallAt(uint32_t descriptor, uint32_t slot, uint32_t a, uint32_t b) {
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(ReadU32(ReadU32(descriptor) + 4 * slot),
                                                          a, b);
  }
  // kName holding `text` (a framework copy), or a null text.
  void Name(const char* text) {
    if (text == nullptr) {
      PlantU32(kName, 0);
      return;
    }
    const uint32_t at = kTexts + 64 * next_text_++;
    PlantString(at, text);
    on::strings::StringFromCString(kName, at);
  }
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  uint32_t next_text_ = 0;
};

TEST_F(OnlineTypeDescriptorsTest, EachClassHasItsNameAndTestsOwnAndBaseNames) {
  const char* base = ch::kTypeDescriptorNames[0];
  for (uint32_t k = 0; k < ch::kTypeDescriptorClassCount; ++k) {
    const Kind kind = static_cast<Kind>(k);
    const uint32_t d = Descriptor(kind);
    EXPECT_EQ(ReadU32(d), ch::TypeDescriptorTable(kind)) << k;
    // Its type name through slot 2 (the out string first).
    EXPECT_EQ(CallAt(d, kTypeNameSlot, kName, d), kName);
    EXPECT_EQ(ReadString(ReadU32(kName)), ch::kTypeDescriptorNames[k]) << k;
    on::strings::StringDestroy(kName);
    struct Case {
      const char* name;
      uint32_t has, kind_of;
    };
    const Case cases[] = {
        {ch::kTypeDescriptorNames[k], 1, 1},
        {base, k == 0 ? 1u : 0u, 1},
        {ch::kTypeDescriptorNames[(k + 1) % ch::kTypeDescriptorClassCount], 0, k + 1 == ch::kTypeDescriptorClassCount ? 1u : 0u},
        {"", 0, 0},
        {nullptr, 0, 0},  // a null text is the empty text
        {"Empty Value A", 0, 0},  // case matters
    };
    for (const Case& c : cases) {
      Name(c.name);
      EXPECT_EQ(Call(kHasNameSlot, d, kName), c.has) << k << " " << (c.name ? c.name : "null");
      EXPECT_EQ(Call(kKindOfSlot, d, kName), c.kind_of) << k << " " << (c.name ? c.name : "null");
      on::strings::StringDestroy(kName);
    }
  }
}

TEST_F(OnlineTypeDescriptorsTest, EmptyValuesAreAlwaysEqualAndTakeNoBytes) {
  for (Kind kind : {Kind::kEmptyValueA, Kind::kEmptyValueB, Kind::kBase}) {
    const uint32_t d = Descriptor(kind);
    EXPECT_EQ(CallAt(d, kEqualSlot, kValueA, kValueB), 1u);
    EXPECT_EQ(Call(kFirstSlot, d, 0x12345678), d);
    PlantWire({1, 2, 3}, 1);
    EXPECT_EQ(CallAt(d, kWriteSlot, kStream, kValueA), 1u);
    EXPECT_EQ(CallAt(d, kReadSlot, kStream, kValueA), 1u);
    EXPECT_EQ(CallAt(d, kWriteToSlot, kValueA, kStream), 1u);
    EXPECT_EQ(CallAt(d, kReadFromSlot, kValueA, kStream), 1u);
    EXPECT_EQ(Wire(), (Bytes{1, 2, 3}));
    EXPECT_EQ(Position(), 1u);
    EXPECT_EQ(Error(), 0u);
  }
}

TEST_F(OnlineTypeDescriptorsTest, AByteBlockIsItsBytesWithoutACountAndReadsEveryByteLeft) {
  const uint32_t d = Descriptor(Kind::kByteBlock);
  const Bytes five{1, 2, 3, 4, 5};
  PlantPooledBuffer(kValueA, kValueData, 5, 256, five);
  PlantPooledBuffer(kValueB, kValueData + 256, 5, 256, five);
  EXPECT_EQ(CallAt(d, kEqualSlot, kValueA, kValueB), 1u);
  PlantU8(kValueData + 256 + 4, 9);
  EXPECT_EQ(CallAt(d, kEqualSlot, kValueA, kValueB), 0u);
  const Bytes four{1, 2, 3, 4};
  PlantPooledBuffer(kValueB, kValueData + 256, 4, 256, four);
  EXPECT_EQ(CallAt(d, kEqualSlot, kValueA, kValueB), 0u);
  // Written: the bytes appended, no count.
  PlantWire({0xAA}, 1);
  EXPECT_EQ(CallAt(d, kWriteSlot, kStream, kValueA), 1u);
  EXPECT_EQ(Wire(), (Bytes{0xAA, 1, 2, 3, 4, 5}));
  PlantWire({0xAA}, 1);
  EXPECT_EQ(CallAt(d, kWriteToSlot, kValueA, kStream), 1u);
  EXPECT_EQ(Wire(), (Bytes{0xAA, 1, 2, 3, 4, 5}));
  // Read: every byte from the position to the end, whatever was in the value before.
  PlantWire({7, 8, 9, 10, 11}, 2);
  EXPECT_EQ(CallAt(d, kReadSlot, kStream, kValueB), 1u);
  EXPECT_EQ(ReadBytes(ReadU32(kValueB + kPooledBufferData), ReadU32(kValueB + kPooledBufferSize)),
            (Bytes{9, 10, 11}));
  EXPECT_EQ(Position(), 5u);
  EXPECT_EQ(CallAt(d, kReadFromSlot, kValueB, kStream), 1u);  // nothing left
  EXPECT_EQ(ReadU32(kValueB + kPooledBufferSize), 0u);
  EXPECT_EQ(Error(), 0u);
}

TEST_F(OnlineTypeDescriptorsTest, FactoriesMakeTheirClassAndEveryDeletingFormFreesIt) {
  const uint32_t creator = Descriptor(Kind::kBase);
  struct Case {
    Kind source, made;
  };
  const Case cases[] = {{Kind::kBase, Kind::kBase},
                        {Kind::kEmptyValueA, Kind::kBase},
                        {Kind::kEmptyValueB, Kind::kEmptyValueB},
                        {Kind::kDescriptorE, Kind::kDescriptorE},
                        {Kind::kByteBlock, Kind::kBase}};
  // First use of every class table (and the records' root's) before the count.
  for (const Case& c : cases) {
    const uint32_t made = Call(kCreateSlot, Descriptor(c.source), 0);
    Call(0, made, 1);
  }
  const uint32_t before = LiveBlocks();
  for (const Case& c : cases) {
    const uint32_t source = Descriptor(c.source);
    const uint32_t made = vdk::guest::CallMethod<uint32_t(uint32_t)>(kCreateSlot, source);
    ASSERT_NE(made, 0u);
    EXPECT_EQ(ReadU32(made), ch::TypeDescriptorTable(c.made));
    EXPECT_EQ(LiveBlocks(), before + 1);
    EXPECT_EQ(Call(0, made, 1), made);
    EXPECT_EQ(LiveBlocks(), before);
  }
  EXPECT_EQ(ReadU32(ch::CreateEmptyValueDescriptorB(creator)), ch::TypeDescriptorTable(Kind::kEmptyValueB));
  // A refused block: nothing made.
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  EXPECT_EQ(ch::CreateTypeDescriptorE(creator), 0u);
  vdk::heap::ProcessHeap()->FailNthAllocation(0);
  // Without bit 0 the descriptor stays, holding the records' root's class.
  const uint32_t d = Descriptor(Kind::kEmptyValueA);
  EXPECT_EQ(ch::DeleteTypeDescriptor(d, 0), d);
  EXPECT_EQ(ReadU32(d), pt::RecordRootTable());
}

TEST_F(OnlineTypeDescriptorsTest, TheServiceHandsItsBlocksOverInOrder) {
  ch::SubmitServiceDescriptionBlocks();  // no registry: nothing happens
  PlantRecordingBlockSink(kSink, kSinkClass, kAccept);
  ch::SubmitServiceDescriptionBlocks();
  const uint32_t s = ch::ServiceDescriptionBlock();
  EXPECT_EQ(submitted_, SetUpBlocks(s, 17416));
  EXPECT_EQ(ReadU8(s + 17416), 0u);
  DeleteRecordingBlockSink(kSink);
}

}  // namespace type_descriptors_test
