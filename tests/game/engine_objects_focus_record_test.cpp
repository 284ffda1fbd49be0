// The focus record (20 bytes: +0 word, +4 value, +8 next, +0x0C previous, +0x10 owning list)
// of the list whose header is at 0x82C06820, kept in the saved-value registry under tag 0x32.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {
namespace {

// Checks how the focus record is created and replaced, with the engine's neighbours stood in for
// by doubles that write down their calls. Setting a focus goes through the list header and the
// saved-value registry together, so the tests compare the header words with the logged saves,
// drops and releases. The fixture zeroes the header first, since the code reads it to find a
// previous record.
constexpr uint32_t kList = 0x82C06820;

class FocusRecord : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    RegisterDouble<void()>(0x82102110, [this] { log_.push_back("phase 0"); });
    RegisterDouble<void()>(0x82102148, [this] { log_.push_back("phase 1"); });
    // The registry doubles for saving and dropping only note the address and tag and report 1.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x822192D0, [this](uint32_t a, uint32_t tag) {
      saved_.push_back({a, tag});
      return 1u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x822192F8, [this](uint32_t a, uint32_t tag) {
      dropped_.push_back({a, tag});
      return 1u;
    });
    // Blocks are filled with 0x99, which shows which words the code writes itself and which it
    // leaves alone.
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocations_.push_back({size, use_second});
      log_.push_back("alloc");
      return Allocate(size, 0x99);
    });
    for (uint32_t w = 0; w < 12; w += 4)
      PlantU32(kList + w, 0);
  }
  struct Pair {
    uint32_t a, b;
    // Lets EXPECT_EQ compare whole vectors of pairs.
    bool operator==(const Pair&) const = default;
  };
  std::vector<std::string> log_;
  std::vector<Pair> saved_, dropped_;
};

TEST_F(FocusRecord, CreatedInMemoryPhaseZero) {
  const uint32_t record = vdk::guest::Call<uint32_t()>(0x821313C0);
  // The allocation must fall between the two phase switches, so the record comes from phase 0 and
  // phase 1 is back in force afterwards.
  EXPECT_EQ(log_, (std::vector<std::string>{"phase 0", "alloc", "phase 1"}));
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{20, 0}}));
  EXPECT_EQ(ReadU32(record), 0u);
  for (uint32_t w : {8u, 12u, 16u})
    EXPECT_EQ(ReadU32(record + w), 0u);
  // Creation leaves the value word unset: it still holds the fill pattern.
  EXPECT_EQ(ReadU32(record + 4), 0x99999999u);
}

TEST_F(FocusRecord, SettingTwiceKeepsOneRecordAndOneSavedEntry) {
  vdk::guest::Call<void(uint32_t)>(0x82131418, 0x82500000);
  const uint32_t first = ReadU32(kList);
  EXPECT_EQ(ReadU32(first + 4), 0x82500000u);
  EXPECT_EQ(ReadU32(kList + 4), first);
  EXPECT_EQ(ReadU32(kList + 8), 1u);
  EXPECT_EQ(ReadU32(first + 16), kList);
  // The registry is given the address of the value word, record + 4, and not the record itself.
  EXPECT_EQ(saved_, (std::vector<Pair>{{first + 4, 0x32}}));
  EXPECT_TRUE(dropped_.empty());

  vdk::guest::Call<void(uint32_t)>(0x82131418, 0x82500100);
  const uint32_t second = ReadU32(kList);
  // A second set makes a new record instead of rewriting the old one. The old value address must
  // leave the registry and the old block be released, or the registry would keep pointing into
  // freed memory.
  EXPECT_NE(second, first);
  EXPECT_EQ(ReadU32(second + 4), 0x82500100u);
  EXPECT_EQ(ReadU32(kList + 4), second);
  EXPECT_EQ(ReadU32(kList + 8), 1u);
  EXPECT_EQ(ReadU32(second + 8), 0u);
  EXPECT_EQ(ReadU32(second + 12), 0u);
  EXPECT_EQ(dropped_, (std::vector<Pair>{{first + 4, 0x32}}));
  EXPECT_EQ(releases_, (std::vector<Release>{{first, 0}}));
  EXPECT_EQ(saved_.size(), 2u);
  EXPECT_EQ(saved_[1], (Pair{second + 4, 0x32}));
}

}  // namespace
}  // namespace tavo::engine::objects::test
