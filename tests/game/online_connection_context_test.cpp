// The connection context: construction, the connection of each protocol (10 its own, every other
// the service connection, 0 none), reset and the last release.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace core = tavo::online::core_runtime;

// Checks a 36-byte context record by building it through NewContext, reading its words back at
// fixed offsets and asking FindConnectionForProtocol for answers. The two connections are plain
// marker words planted at +28 and +32, so a lookup is judged by the value it returns. Each test
// builds its own record and gives it up at its end, by a release in the first test and by
// DeleteConnectionContext in the others.
constexpr uint32_t kProtocol10 = 0x1010;
constexpr uint32_t kService = 0x2020;

class OnlineConnectionContextTest : public OnlineTest {
 protected:
  uint32_t NewContext() {
    // The 36 bytes run up to the service connection's word at +32; 0x77 lands at +8 and 0x88 at
    // +24, as the construction test reads back.
    const uint32_t record = core::FrameworkAllocate(36, core::AllocationCategory::kObject);
    EXPECT_EQ(ch::ConstructConnectionContextWith(record, 0x77, 0x88), record);
    return record;
  }
  // The texts' characters: empty (a null string or a lone terminator).
  bool TextEmpty(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    // The null check comes first, so a string word of 0 counts as empty without a read at address
    // 0.
    return chars == 0 || ReadU8(chars) == 0;
  }
};

TEST_F(OnlineConnectionContextTest, ConstructionLeavesOneReferenceTheGivenWordsAndNoConnections) {
  const uint32_t record = NewContext();
  EXPECT_EQ(ReadU32(record + 0), ch::ConnectionContextTable());
  EXPECT_EQ(ReadU32(record + 4), 1u);
  EXPECT_EQ(ReadU32(record + 8), 0x77u);
  EXPECT_EQ(ReadU32(record + 12), 0u);
  EXPECT_TRUE(TextEmpty(record + 16));
  EXPECT_TRUE(TextEmpty(record + 20));
  EXPECT_EQ(ReadU32(record + 24), 0x88u);
  EXPECT_EQ(ch::FindConnectionForProtocol(record, 10), 0u);
  EXPECT_EQ(ch::FindConnectionForProtocol(record, 11), 0u);
  tavo::online::foundation::RefCountedReleaseCall(record);  // the last reference: freed
}

TEST_F(OnlineConnectionContextTest, EachProtocolFindsItsConnection) {
  struct Case {
    uint32_t protocol10;
    uint32_t service;
    uint32_t protocol;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {kProtocol10, kService, 0, 0},             // no protocol has id 0
      {kProtocol10, kService, 10, kProtocol10},
      {kProtocol10, kService, 11, kService},
      {kProtocol10, kService, 18, kService},
      {kProtocol10, kService, 19, kService},
      {kProtocol10, kService, 1, kService},
      {kProtocol10, kService, 0xFFFF, kService},
      {kProtocol10, kService, 0x1000A, kProtocol10},  // the low 16 bits: protocol 10
      {0, kService, 10, 0},                      // protocol 10 never falls back
      {0, kService, 11, kService},
      {kProtocol10, 0, 11, 0},
  };
  const uint32_t record = NewContext();
  for (const Case& c : cases) {
    // One record serves the whole table because both words are rewritten before each lookup. For
    // {0, kService, 10} the answer must be 0 although +32 holds 0x2020.
    PlantU32(record + 28, c.protocol10);
    PlantU32(record + 32, c.service);
    EXPECT_EQ(ch::FindConnectionForProtocol(record, c.protocol), c.expected) << c.protocol;
  }
  EXPECT_EQ(ch::FindConnectionForProtocol(0, 11), 0u);
  ch::DeleteConnectionContext(record, 1);
}

TEST_F(OnlineConnectionContextTest, AResetAnswersNoneForEveryProtocolAndEmptiesItsTexts) {
  const uint32_t record = NewContext();
  PlantU32(record + 12, 5);
  PlantU32(record + 28, kProtocol10);
  PlantU32(record + 32, kService);
  ch::ResetConnectionContext(record);
  // Word 4 is left out because the reference count must still be 1, and words 16 and 20 are left
  // to TextEmpty, since an emptied text may still point to a lone terminator.
  for (const uint32_t word : {8u, 12u, 24u, 28u, 32u}) EXPECT_EQ(ReadU32(record + word), 0u);
  EXPECT_TRUE(TextEmpty(record + 16));
  EXPECT_TRUE(TextEmpty(record + 20));
  EXPECT_EQ(ch::FindConnectionForProtocol(record, 10), 0u);
  EXPECT_EQ(ch::FindConnectionForProtocol(record, 11), 0u);
  EXPECT_EQ(ReadU32(record + 4), 1u);  // the record itself stays
  ch::DeleteConnectionContext(record, 1);
}

}  // namespace
