// A connection socket's operations come from the operation set it keeps.
#include <gtest/gtest.h>

#include "game/online_net_fixture.h"
#include "online/core_runtime/sockets/operation_set.h"

namespace {

namespace cr = tavo::online::core_runtime;

constexpr uint32_t kSocket = 0x82610000;  // a 288-byte connection socket
constexpr uint32_t kSet = 0x82610200;     // its operation set (60 bytes)
constexpr uint32_t kOut = 0x82610300;
constexpr uint32_t kSetWord = 160;  // the socket's word holding its set
constexpr uint32_t kFirstSlot = 20;

class ConnectionSocketTest : public OnlineNetTest {
 protected:
  void TearDown() override {
    if (set_made_) {
      for (uint32_t i = 0; i < 8; ++i)
        cr::ReleaseSocketOperation(kSet, ReadU32(kSet + kFirstSlot + 4 * i));
      cr::SocketOperationSetDestroy(kSet);
    }
    OnlineNetTest::TearDown();
  }
  bool set_made_ = false;
};

TEST_F(ConnectionSocketTest, OperationsComeFromTheSocketsSetUntilItIsFull) {
  cr::SocketOperationSetInit(kSet);
  set_made_ = true;
  PlantU32(kSocket + kSetWord, kSet);
  for (uint32_t i = 0; i < 8; ++i) {
    PlantU32(kOut, 0xDEADBEEF);
    cr::NetSocketAllocateOperation(kSocket, kOut);
    ASSERT_NE(ReadU32(kOut), 0u);
    EXPECT_EQ(ReadU32(kOut), ReadU32(kSet + kFirstSlot + 4 * i));  // the lowest free slot
  }
  PlantU32(kOut, 0xDEADBEEF);
  cr::NetSocketAllocateOperation(kSocket, kOut);
  EXPECT_EQ(ReadU32(kOut), 0u);  // no ninth
}

TEST_F(ConnectionSocketTest, ASocketWithoutASetGetsNoOperation) {
  PlantU32(kSocket + kSetWord, 0);
  PlantU32(kOut, 0xDEADBEEF);
  cr::NetSocketAllocateOperation(kSocket, kOut);
  EXPECT_EQ(ReadU32(kOut), 0u);
}

}  // namespace
