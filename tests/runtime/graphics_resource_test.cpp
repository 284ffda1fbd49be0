// The resource header every graphics resource starts with and its reference count.
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/resource.h>

#include "support/guest_test.h"

namespace g = vdk::graphics;

namespace {

class ResourceHeaderTest : public GuestTest {
 protected:
  static constexpr uint32_t kBlock = 0x38000000;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kBlock, 0x1000);
    destroyed_.clear();
    previous_ = g::SetResourceDestroyer(g::ResourceType::kVertexBuffer,
                                        [](uint32_t resource) { destroyed_.push_back(resource); });
  }
  void TearDown() override {
    g::SetResourceDestroyer(g::ResourceType::kVertexBuffer, previous_);
    GuestTest::TearDown();
  }

  static inline std::vector<uint32_t> destroyed_;
  g::ResourceDestroyer previous_ = nullptr;
};

TEST_F(ResourceHeaderTest, AFreshHeaderHoldsTypeOwnershipAndOneReference) {
  struct Case {
    g::ResourceType type;
    bool header_owned, data_owned;
    uint32_t common;
  };
  const Case cases[] = {
      {g::ResourceType::kTexture, true, true, 0x31},
      {g::ResourceType::kSurface, true, false, 0x14},
      {g::ResourceType::kIndexBuffer, false, true, 0x26},
      {g::ResourceType::kPixelShader, false, false, 0x09},
  };
  for (const Case& c : cases) {
    PlantU32(kBlock + 8, 0xFFFFFFFF);
    PlantU32(kBlock + 12, 0xFFFFFFFF);
    g::InitResourceHeader(kBlock, c.type, c.header_owned, c.data_owned);
    EXPECT_EQ(ReadU32(kBlock + 0), c.common);
    EXPECT_EQ(ReadU32(kBlock + 4), 1u);
    EXPECT_EQ(ReadU32(kBlock + 8), 0u);
    EXPECT_EQ(ReadU32(kBlock + 12), 0u);
    EXPECT_EQ(g::TypeOf(kBlock), c.type);
  }
  PlantU32(kBlock, 0xF);  // a type number past the last
  EXPECT_EQ(g::TypeOf(kBlock), g::ResourceType::kNone);
  EXPECT_EQ(g::TypeOf(0), g::ResourceType::kNone);
}

TEST_F(ResourceHeaderTest, TheLastReleaseRunsTheTypesDestroyerOnce) {
  g::InitResourceHeader(kBlock, g::ResourceType::kVertexBuffer, true, true);
  EXPECT_EQ(g::AddRef(kBlock), 2u);
  EXPECT_EQ(g::Release(kBlock), 1u);
  EXPECT_TRUE(destroyed_.empty());
  EXPECT_EQ(g::Release(kBlock), 0u);
  EXPECT_EQ(destroyed_, std::vector<uint32_t>{kBlock});
  // A released resource stays released: no second destroy, no count back from 0.
  EXPECT_EQ(g::Release(kBlock), 0u);
  EXPECT_EQ(g::AddRef(kBlock), 0u);
  EXPECT_EQ(ReadU32(kBlock + 4), 0u);
  EXPECT_EQ(destroyed_.size(), 1u);
  EXPECT_EQ(g::AddRef(0), 0u);
  EXPECT_EQ(g::Release(0), 0u);
}

TEST_F(ResourceHeaderTest, AReleaseRunsOnlyItsOwnTypesDestroyer) {
  g::InitResourceHeader(kBlock, g::ResourceType::kIndexBuffer, false, false);
  const g::ResourceDestroyer index_destroyer =
      g::SetResourceDestroyer(g::ResourceType::kIndexBuffer, nullptr);
  EXPECT_EQ(g::Release(kBlock), 0u);
  EXPECT_TRUE(destroyed_.empty());
  g::SetResourceDestroyer(g::ResourceType::kIndexBuffer, index_destroyer);
}

}  // namespace
