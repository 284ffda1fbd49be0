// The small classes of the remote-call service: the tagged text entry, the owner-status classes
// and their kind answers, the held-reference holder and DeleteIfPresent; the dotted text of four
// bytes, the word-pair records, the framework-wide cells and the name buffer, the third
// operation's low 16 bits.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/small_classes/small_classes.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace st = tavo::online::strings;

constexpr uint32_t kContextA = 0x82668000;  // a 36-byte context
constexpr uint32_t kCells = 0x82668100;
constexpr uint32_t kTexts = 0x82668400;
constexpr uint32_t kCount = 4;  // a context's reference count

constexpr uint32_t Double(uint32_t i) {
  return tavo::online::MethodRun(53, tavo::online::MethodGroup::kPacketsAndMeters).Address(48 + i);
}

class OnlineSmallClassesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ch::ConstructConnectionContext(kContextA);
  }
  void TearDown() override {
    ch::DestroyConnectionContext(kContextA);
    OnlineTest::TearDown();
  }
  uint32_t Count(uint32_t context) { return ReadU32(context + kCount); }
};

TEST_F(OnlineSmallClassesTest, SmallClassesAndTheirDeletingForms) {
  const uint32_t entry = cr::FrameworkNew(20, 0, 0);
  PlantU32(kCells, 0x5151);
  PlantString(kTexts + 0x10, "entry text");
  st::StringFromCString(kTexts, kTexts + 0x10);
  ch::ConstructTaggedTextEntry(entry, kCells, kTexts, 0x77);
  EXPECT_EQ(ReadU32(entry), ch::TaggedTextEntryTable());
  EXPECT_EQ(ReadU32(entry + 4), 0u);
  EXPECT_EQ(ReadU32(entry + 8), 0x5151u);
  EXPECT_NE(ReadU32(entry + 12), ReadU32(kTexts));  // a copy of its own
  EXPECT_EQ(ReadString(ReadU32(entry + 12)), "entry text");
  EXPECT_EQ(ReadU32(entry + 16), 0x77u);
  st::StringDestroy(kTexts);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, entry, 1), entry);
  // Owner status: the owner, the kind answers 17 and 18.
  for (uint32_t which = 0; which < 2; ++which) {
    const uint32_t status = cr::FrameworkNew(20, 0, 0);
    ch::ConstructOwnerStatus(status, 0xABCD, which);
    EXPECT_EQ(ReadU32(status + 16), 0xABCDu);
    EXPECT_EQ(ReadU32(status + 12), 0u);
    EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(1, status), 17u + which);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, status, 1);
  }
  // A held-reference holder without a reference only frees its storage; with one it releases it.
  const uint32_t empty = cr::FrameworkNew(4, 0, 0);
  PlantU32(empty, 0);
  EXPECT_EQ(ch::DeleteHeldReferenceHolder(empty, 1), empty);
  const uint32_t holding = cr::FrameworkNew(4, 0, 0);
  PlantU32(holding, kContextA);
  fn::RefCountedAddRefCall(kContextA);
  ch::DeleteHeldReferenceHolder(holding, 1);
  EXPECT_EQ(Count(kContextA), 1u);
  // DeleteIfPresent: nothing for 0, the deleting destructor with flag 1 otherwise.
  ch::DeleteIfPresent(0);
  const uint32_t word = cr::FrameworkNew(8, 0, 0);
  ch::ConstructTaggedWord(word);
  EXPECT_EQ(ReadU32(word + 4), 0u);
  ch::DeleteIfPresent(word);  // freed: the heap's checking finds no leak of it
}

TEST_F(OnlineSmallClassesTest, ValueUtilitiesAndTheFrameworkCells) {
  // 192, 168, 0, 1 give the dotted text.
  for (const auto& [bytes, text] :
       {std::pair<std::array<uint8_t, 4>, std::string>{{192, 168, 0, 1}, "192.168.0.1"},
        {{0, 0, 0, 0}, "0.0.0.0"},
        {{255, 255, 255, 255}, "255.255.255.255"}}) {
    for (uint32_t i = 0; i < 4; ++i) PlantU8(kCells + i, bytes[i]);
    EXPECT_EQ(ch::FormatAddressBytes(kTexts, kCells), kTexts);
    EXPECT_EQ(ReadString(ReadU32(kTexts)), text);
    st::StringDestroy(kTexts);
  }
  // The word-pair records.
  PlantU32(kCells, 0x11);
  PlantU32(kCells + 4, 0x22);
  EXPECT_EQ(ch::MakeWordPairFlag(kCells + 0x20, kCells, kCells + 4), 1);
  EXPECT_EQ(ReadBytes(kCells + 0x20, 9),
            (std::vector<uint8_t>{0, 0, 0, 0x11, 0, 0, 0, 0x22, 1}));
  EXPECT_EQ(ch::MakeWordPairFlagAt(kCells + 0x40, 0x33, kCells + 4), 1);
  EXPECT_EQ(ReadBytes(kCells + 0x48, 9),
            (std::vector<uint8_t>{0, 0, 0, 0x33, 0, 0, 0, 0x22, 1}));
  // The cells start at 0 (every case starts as a freshly started program).
  EXPECT_EQ(ch::GetFrameworkGlobalWordA(), 0u);
  ch::SetFrameworkGlobalWordA(5);
  ch::SetFrameworkGlobalWordB(6);
  ch::SetFrameworkGlobalWordC(7);
  EXPECT_EQ(ch::GetFrameworkGlobalWordA() + ch::GetFrameworkGlobalWordB() +
                ch::GetFrameworkGlobalWordC(),
            18u);
  PlantU32(kCells, 0xCAFE);
  EXPECT_EQ(ch::SetGlobalValueCell(kCells), 0xCAFEu);
  ASSERT_NE(ch::GetGlobalValueCellAddress(), 0u);
  EXPECT_EQ(ReadU32(ch::GetGlobalValueCellAddress()), 0xCAFEu);
  // The name buffer keeps the first 127 characters of a 200-character name and a zero.
  const std::string name(200, 'n');
  PlantString(kTexts + 0x100, name);
  PlantU32(kTexts, kTexts + 0x100);
  tavo::online::client_proxies::CopyNameToGlobalBuffer(kTexts);
  EXPECT_EQ(ReadString(tavo::online::client_proxies::FrameworkNameBuffer(), 300),
            std::string(127, 'n'));
  // The third operation's low 16 bits.
  RegisterDouble<uint32_t(uint32_t)>(Double(4), [](uint32_t) { return 0x12345678u; });
  static constexpr std::array<uint32_t, 3> kThird{0, 0, Double(4)};
  static constinit const fn::FrameworkClass kThirdClass{"ThirdOperation", kThird};
  PlantU32(kCells + 0x80, kThirdClass.Table());
  EXPECT_EQ(ch::ShortOfThirdOperation(kCells + 0x80), 0x5678);
}

}  // namespace
