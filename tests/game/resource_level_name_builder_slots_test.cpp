// The name builders bound at the slots of the image's builder table: whatever code address the
// image holds at a kind's slot serves that kind's builder once the image's slots are bound, and
// the slots of kinds no file is loaded by stay unbound.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/calls.h>

#include "resource/level/level_api.h"
#include "resource_level_fixture.h"

namespace {

namespace level = tavo::resource::level;

// Code addresses the test's image holds in the table: one per kind, nothing registered there.
constexpr uint32_t kImageCode = 0x8270F400;
constexpr uint32_t CodeOf(uint32_t kind) { return kImageCode + 4 * kind; }

class ResourceLevelNameBuilderSlotsTest : public LevelDataTest {
 protected:
  void SetUp() override {
    LevelDataTest::SetUp();
    for (uint32_t kind = 0; kind < 250; ++kind) {
      ASSERT_EQ(vdk::ppc::TableFunction(vdk::guest::Base(), CodeOf(kind)), nullptr) << kind;
      PlantU32(kBuilders + 4 * kind, CodeOf(kind));
    }
    BindRegisteredSlots();
  }
};

TEST_F(ResourceLevelNameBuilderSlotsTest, EachLoadedKindsSlotServesItsBuilder) {
  // The fixture's image texts: the fixed name "GDT", the one-name format "%s.snp", the two-name
  // format "%s_%s.bin", the folder-name join "%s\%s.lvl".
  struct Case {
    uint32_t kind;
    const char* argument;
    const char* path;
  };
  const Case cases[] = {
      {0, "ignored", "game:\\data\\gdt"},                    // the game data: the fixed name
      {1, "Meadow", "game:\\data\\meadow_meadow.bin"},       // the snapshot: two names
      {2, "Meadow", "game:\\data\\meadow.snp"},              // the level file: one name
      {102, "Sector0", "game:\\data\\sector0\\sector0.lvl"},  // sector 0: the folder-name join
      {201, "Sector99", "game:\\data\\sector99\\sector99.lvl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const uint32_t path = level::BuildDataFileName(c.kind, Name(c.argument));
    ASSERT_EQ(path, kSharedPath);
    EXPECT_EQ(ReadString(path), c.path);
  }
}

TEST_F(ResourceLevelNameBuilderSlotsTest, TheSlotsOfOtherKindsStayUnbound) {
  for (const uint32_t kind : {3u, 50u, 101u, 202u, 249u}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(vdk::ppc::TableFunction(vdk::guest::Base(), CodeOf(kind)), nullptr);
  }
  for (const uint32_t kind : {0u, 1u, 2u, 102u, 150u, 201u}) {
    SCOPED_TRACE(kind);
    EXPECT_NE(vdk::ppc::TableFunction(vdk::guest::Base(), CodeOf(kind)), nullptr);
  }
}

}  // namespace
