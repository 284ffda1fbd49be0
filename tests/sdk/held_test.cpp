// Whether guest addresses hold whole records: committed pages, their edges and address 0.
#include <cstdint>
#include <ios>

#include <gtest/gtest.h>

#include <vdk/guest/be.h>
#include <vdk/guest/held.h>

#include "support/guest_test.h"

namespace {

constexpr uint32_t kPage = 0x40000000;
constexpr uint32_t kPageSize = 0x10000;

struct Pair {
  vdk::be_u32 a;
  vdk::be_u32 b;
};

class HeldTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kPage, kPageSize);
  }
};

TEST_F(HeldTest, BytesInsideACommittedPageAreHeld) {
  struct Case {
    uint32_t address;
    uint64_t size;
    bool held;
  };
  const Case cases[] = {
      {kPage, kPageSize, true},               // the whole page
      {kPage + kPageSize - 1, 1, true},       // its last byte
      {kPage + kPageSize - 4, 8, false},      // crossing into uncommitted memory
      {kPage + kPageSize, 1, false},          // the first byte past it
      {0, 1, false},                          // address 0 holds nothing
      {0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vdk::guest::HoldsBytes(c.address, c.size), c.held)
        << std::hex << c.address << " +" << c.size;
  }
}

TEST_F(HeldTest, RecordsCountTheirSize) {
  EXPECT_TRUE(vdk::guest::Holds<Pair>(kPage + kPageSize - 8));
  EXPECT_FALSE(vdk::guest::Holds<Pair>(kPage + kPageSize - 4));
  EXPECT_TRUE(vdk::guest::Holds<Pair>(kPage, kPageSize / 8));
  EXPECT_FALSE(vdk::guest::Holds<Pair>(kPage, kPageSize / 8 + 1));
  EXPECT_FALSE(vdk::guest::Holds<Pair>(0));
}

}  // namespace
