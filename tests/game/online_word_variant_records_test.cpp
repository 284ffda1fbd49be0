// The word-variant record's accessors over its construction and destruction, the framework name
// buffer and the framework protocol host's two accessors.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/client_proxies/hosts/protocol_host_accessors.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/client_proxies/value_records/word_variant_accessors.h"
#include "online/collections/tagged_value.h"
#include "online/foundation/numbers/variant_value.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/strings/text/framework_string.h"

namespace word_variant_records_test {

namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;

// A 24-byte record: key at +4, the Variant at +8 (its type word at +16).
constexpr uint32_t kRecord = 0x82640000;
constexpr uint32_t kVariant = 0x82640100, kCopy = 0x82640200;
constexpr uint32_t kWord = 0x82640300, kHolder = 0x82640310;
constexpr uint32_t kText = 0x82640400;

class OnlineWordVariantRecordsTest : public OnlineTest {};

// The heap block whose payload holds `chars`, 0 when none is live there.
uint32_t LiveBlockAround(uint32_t chars) {
  for (uint32_t back = 0; back <= 32; back += 4) {
    if (vdk::heap::ProcessHeap()->IsLive(chars - back)) return chars - back;
  }
  return 0;
}

TEST_F(OnlineWordVariantRecordsTest, ANewRecordHoldsTheEmptyVariantAndItsKeyFromTheCreator) {
  PlantU32(kRecord + 16, 4);  // a stale string type word
  cp::ConstructWordVariantRecord(kRecord);
  EXPECT_EQ(ReadU32(kRecord), cp::WordVariantTable());
  EXPECT_EQ(ReadU32(kRecord + 16), 0u);
  PlantU32(kWord, 0xABCD);
  cp::SetWordVariantKeyFrom(kRecord, kWord);
  EXPECT_EQ(cp::WordVariantKey(kRecord), 0xABCDu);
  // Destroying the empty value frees nothing; the record ends with the root's class.
  EXPECT_EQ(cp::DeleteWordVariantRecord(kRecord, 0), kRecord);
  EXPECT_EQ(ReadU32(kRecord), pt::RecordRootTable());
}

// A string value set, copied out and destroyed: each copy owns its block, freed once (the
// checking heap reports a double free; the record's block is gone after its destruction).
TEST_F(OnlineWordVariantRecordsTest, AStringValueIsCopiedInAndOutAndFreedOnce) {
  cp::ConstructWordVariantRecord(kRecord);
  PlantString(kText, "value");
  tavo::online::strings::VariantFromCString(kVariant, kText);
  cp::SetWordVariantValue(kRecord, kVariant);
  tavo::online::collections::VariantDestroy(kVariant);
  EXPECT_EQ(ReadU32(kRecord + 16), 4u);
  EXPECT_EQ(ReadString(ReadU32(kRecord + 8)), "value");
  const uint32_t block = LiveBlockAround(ReadU32(kRecord + 8));
  ASSERT_NE(block, 0u);
  cp::WordVariantValue(kCopy, kRecord);
  EXPECT_EQ(fnd::VariantType(kCopy), 4u);
  EXPECT_NE(ReadU32(kCopy), ReadU32(kRecord + 8));
  EXPECT_EQ(ReadString(ReadU32(kCopy)), "value");
  tavo::online::collections::VariantDestroy(kCopy);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(block));
  cp::DestroyWordVariantRecord(kRecord);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(block));
}

TEST_F(OnlineWordVariantRecordsTest, TheFrameworkNameKeepsAtMost127Characters) {
  struct Case {
    const char* name;
    std::string text;
    std::string kept;
  };
  const std::string long_text(200, 'n');
  const std::vector<Case> cases{
      {"short", "brisko", "brisko"},
      {"200 characters", long_text, long_text.substr(0, 127)},
      {"exactly 127", long_text.substr(0, 127), long_text.substr(0, 127)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantString(kText, c.text);
    PlantU32(kHolder, kText);
    cp::CopyNameToGlobalBuffer(kHolder);
    const uint32_t buffer = cp::FrameworkNameBuffer();
    EXPECT_EQ(ReadString(buffer, 200), c.kept);
    EXPECT_EQ(ReadU8(buffer + 127), 0u);
  }
  // A null text leaves the empty name.
  PlantU32(kHolder, 0);
  cp::SetFrameworkName(kHolder);
  EXPECT_EQ(ReadU8(cp::FrameworkNameBuffer()), 0u);
}

// The host's maps: kind 1 at +44, every other kind at +36; the reply delegate at +56.
TEST_F(OnlineWordVariantRecordsTest, TheHostsAccessorsReadItsMapsAndDelegate) {
  constexpr uint32_t kHost = 0x82640800;
  EXPECT_EQ(cp::EndpointMapForKind(kHost, 1), kHost + 44);
  EXPECT_EQ(cp::EndpointMapForKind(kHost, 0), kHost + 36);
  EXPECT_EQ(cp::EndpointMapForKind(kHost, 2), kHost + 36);
  PlantU32(kHost + 56, 0);
  EXPECT_TRUE(cp::HasNoReplyDelegate(kHost));
  PlantU32(kHost + 56, 0x82700000);
  EXPECT_FALSE(cp::HasNoReplyDelegate(kHost));
}

}  // namespace word_variant_records_test
