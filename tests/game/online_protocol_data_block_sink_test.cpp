// The data block sink: submissions without a sink, a sink of the calling thread's instance
// receiving blocks and their lengths, its removal, and the built-in blocks' submissions.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "game/online_guest_threads.h"
#include "online/foundation/objects/global_registry.h"
#include "online/online_methods.h"
#include "online/protocol_types/protocol_types_api.h"
#include "online/serialisation/serialisation_api.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace fw = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

constexpr uint32_t kSink = 0x82600000;       // a sink of the test's class
constexpr uint32_t kSinkClass = 0x82600100;  // six slots: 5 the accept double
constexpr uint32_t kAccept =
    tavo::online::MethodRun(51, tavo::online::MethodGroup::kAsyncAndInstances).Address(62);
constexpr uint32_t kBlock = 0x82600200;

class OnlineProtocolDataBlockSinkTest : public OnlineTest {
 protected:
  struct Submitted {
    uint32_t sink, block, length;
    bool operator==(const Submitted&) const = default;
  };

  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kAccept, [this](uint32_t sink, uint32_t block, uint32_t length) {
          submitted_.push_back({sink, block, length});
        });
    PlantU32(kSinkClass + 20, kAccept);
  }
  void TearDown() override {
    str::SetMultiInstanceMode(0);
    fw::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }

  // A sink built by the calling thread, then given the test's class.
  void BuildSink() {
    pt::ConstructDataBlockSink(kSink);
    EXPECT_EQ(ReadU32(kSink), pt::DataBlockSinkTable());
    PlantU32(kSink, kSinkClass);
  }

  std::vector<Submitted> submitted_;
};

TEST_F(OnlineProtocolDataBlockSinkTest, OnlyAnInstalledSinkReceivesBlocks) {
  EXPECT_EQ(pt::GetDataBlockSink(), 0u);
  pt::SubmitDataBlock(kBlock, 12);
  EXPECT_TRUE(submitted_.empty());

  BuildSink();
  EXPECT_EQ(pt::GetDataBlockSink(), kSink);
  EXPECT_EQ(pt::GetBlockRegistry(), kSink);
  pt::SubmitDataBlock(kBlock, 12);
  EXPECT_EQ(submitted_, (std::vector<Submitted>{{kSink, kBlock, 12}}));

  pt::DestroyDataBlockSink(kSink);
  EXPECT_EQ(ReadU32(kSink), pt::DataBlockSinkTable());
  EXPECT_EQ(pt::GetDataBlockSink(), 0u);
  pt::SubmitDataBlock(kBlock, 12);
  EXPECT_EQ(submitted_.size(), 1u);
}

TEST_F(OnlineProtocolDataBlockSinkTest, ASinkBelongsToTheInstanceOfTheThreadThatBuiltIt) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ASSERT_NE(pt::DataBlockSinkVariable(), 0u);  // made while several instances are configured
  uint32_t seen_by_two = 1;
  RunOnGuestThread([&] {
    ASSERT_TRUE(ser::SetCurrentInstance(2));
    BuildSink();
    seen_by_two = pt::GetDataBlockSink();
    pt::SubmitDataBlock(kBlock, 3);
  });
  EXPECT_EQ(seen_by_two, kSink);
  EXPECT_EQ(submitted_.size(), 1u);
  // Instance 0 has none: its submissions are dropped.
  EXPECT_EQ(pt::GetDataBlockSink(), 0u);
  pt::SubmitDataBlock(kBlock, 4);
  EXPECT_EQ(submitted_.size(), 1u);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(OnlineProtocolDataBlockSinkTest, TheBuiltinBlocksInTheirOrder) {
  pt::SubmitBuiltinBlocksAB();  // no sink: nothing
  EXPECT_TRUE(submitted_.empty());
  BuildSink();
  const uint32_t a = pt::BuiltinBlockA();
  const uint32_t p = pt::ProtocolDataBlock();
  ASSERT_NE(a, 0u);
  ASSERT_NE(p, 0u);
  pt::SubmitBuiltinBlockA();
  pt::SubmitProtocolDataBlocks();
  pt::SubmitBuiltinBlocksAB();
  const std::vector<Submitted> expected{{kSink, a, 1295},        {kSink, a, 1295},
                                        {kSink, a, 1295},        {kSink, p, 2743},
                                        {kSink, a, 1295},        {kSink, a + 1296, 495}};
  EXPECT_EQ(submitted_, expected);
  // The deleting form with flags 0 removes the sink and keeps its memory.
  EXPECT_EQ(pt::DeleteDataBlockSink(kSink, 0), kSink);
  EXPECT_EQ(pt::GetDataBlockSink(), 0u);
}

}  // namespace
