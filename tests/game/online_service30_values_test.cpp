// The thirty-method service's value forms as the framework's writers put them on the wire: one
// golden case per form, each as long as the method table says the form takes, and the two-word
// parameter's defaults (0, 20) kept by a request that ends before it.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_stream_messages.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;
using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le32;
using online_wire::StringFieldBytes;
using rc::ValueForm;

// Planted places. Literal offsets: a result's code +0; a two-word record's first +4 and second +8.
constexpr uint32_t kValue = 0x82800100;
constexpr uint32_t kText = 0x82800200;
constexpr uint32_t kRecord = 0x82800300;

using OnlineService30ValuesTest = OnlineStreamTest;

TEST_F(OnlineService30ValuesTest, EachFormIsWrittenAsItsGoldenBytes) {
  struct Case {
    const char* what;
    ValueForm form;
    std::function<void()> write;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"byte", ValueForm::kByte,
       [this] { PlantU8(kValue, 0xA5); ser::StreamWriteBytes(kMessage, kValue, 1); }, {0xA5}},
      {"u32", ValueForm::kU32,
       [this] { PlantU32(kValue, 0x1234); ser::StreamWriteUInt32(kMessage, kValue); },
       {0x34, 0x12, 0, 0}},
      {"u64", ValueForm::kU64,
       [this] {
         PlantU32(kValue, 0x01020304);
         PlantU32(kValue + 4, 0x05060708);
         ser::StreamWriteUInt64(kMessage, kValue);
       },
       {8, 7, 6, 5, 4, 3, 2, 1}},
      {"bool true", ValueForm::kBool,
       [this] { PlantU8(kValue, 7); ser::StreamWriteBoolByte(kMessage, kValue); }, {1}},
      {"bool false", ValueForm::kBool,
       [this] { PlantU8(kValue, 0); ser::StreamWriteBoolByte(kMessage, kValue); }, {0}},
      {"empty string", ValueForm::kString,
       [this] { str::StringInitEmpty(kText); pt::WriteStringField(kMessage, kText); },
       StringFieldBytes("")},
      {"result code only", ValueForm::kU32,
       [this] {
         PlantU32(kValue, 0x80010001);
         PlantU32(kValue + 4, 0x11111111);
         PlantU32(kValue + 8, 99);
         pt::WriteResultCode(kMessage, kValue);
       },
       {0x01, 0x00, 0x01, 0x80}},
      {"pair (0, 20)", ValueForm::kTwoWordRecord,
       [this] {
         cp::ConstructTwoWordRecord(kRecord, rc::kService30PairFirstDefault,
                                    rc::kService30PairSecondDefault);
         cp::WriteTwoWordRecord(kMessage, kRecord);
       },
       Concat({Le32(0), Le32(20)})},
      {"empty u32 list", ValueForm::kU32List,
       [this] { rc::ConstructU32List(kRecord); rc::WriteU32List(kMessage, kRecord); }, Le32(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build();
    c.write();
    EXPECT_EQ(Content(), c.bytes);
    // A fixed form takes exactly its size; an empty string writes 01 00 00, one byte more than
    // the least string field (the count 0 a null string writes).
    if (rc::FixedWireSize(c.form) != 0) {
      EXPECT_EQ(c.bytes.size(), rc::FixedWireSize(c.form));
    } else {
      EXPECT_GE(c.bytes.size(), rc::LeastWireSize(c.form));
    }
  }
  str::StringDestroy(kText);
  rc::DestroyU32List(kRecord);
}

TEST_F(OnlineService30ValuesTest, APairReadFromARequestThatEndsKeepsItsDefaults) {
  struct Case {
    const char* what;
    Bytes bytes;
    uint32_t first;
    uint32_t second;
    uint8_t error;
  };
  const std::vector<Case> cases = {
      {"nothing left", {}, 0, 20, 1},
      {"the first only", Le32(5), 5, 20, 1},
      {"both", Concat({Le32(5), Le32(6)}), 5, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cp::ConstructTwoWordRecord(kRecord, rc::kService30PairFirstDefault,
                               rc::kService30PairSecondDefault);
    Build(c.bytes);
    cp::ReadTwoWordRecord(kMessage, kRecord);
    EXPECT_EQ(ReadU32(kRecord + 4), c.first);
    EXPECT_EQ(ReadU32(kRecord + 8), c.second);
    EXPECT_EQ(Error(), c.error);
  }
}

}  // namespace
