// The sequence window shared by two threads under the master lock: numbers handed out once each,
// every packet sent once, removals from both sides leave the window empty and the references whole.
#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "game/online_guest_threads.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/core_runtime/packets/net_packet.h"

namespace {

namespace cn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;

// Window fields: u16 next, cursor, oldest at +10, +12, +14, the type-2 count at +16; the map's
// count at +4. Packet fields: reference count +4, sequence number +24.
constexpr uint32_t kNext = 10, kCursor = 12, kOldest = 14, kType2 = 16, kMapCount = 4;
constexpr uint32_t kCount = 4, kSequence = 24;

constexpr uint32_t kWindow = 0x82680000;
constexpr uint32_t kNumbers = 0x82680040;  // a u16 argument per thread, 4 apart
constexpr uint32_t kPackets = 0x82800000;
constexpr uint32_t kPacketBytes = 256;
constexpr uint32_t kPerThread = 1000;

uint32_t Packet(uint32_t i) {
  return kPackets + i * kPacketBytes;
}

class OnlineSendWindowThreadsTest : public OnlineCallsTest {
 protected:
  // Runs `work(thread index)` on two guest threads at once (both start when both are ready) and
  // waits for both.
  template <typename Work>
  void OnTwoThreads(Work work) {
    RunOnTwoGuestThreads(work);
  }
};

TEST_F(OnlineSendWindowThreadsTest, TwoThreadsAddTakeAndRemoveWithoutLosingANumber) {
  constexpr uint32_t kTotal = 2 * kPerThread;
  ASSERT_TRUE(cn::ConstructSequenceWindow(kWindow, 0x1000));
  for (uint32_t i = 0; i < kTotal; ++i) cr::NetPacketInit(Packet(i), 0, 2, 0, 0);

  std::vector<uint8_t> added(kTotal, 0);  // one byte per packet: no shared words
  OnTwoThreads([&](uint32_t t) {
    for (uint32_t i = t; i < kTotal; i += 2) added[i] = cn::AddToWindow(kWindow, Packet(i)) ? 1 : 0;
  });
  std::set<uint32_t> numbers;
  for (uint32_t i = 0; i < kTotal; ++i) {
    ASSERT_EQ(added[i], 1) << i;
    EXPECT_EQ(ReadU32(Packet(i) + kCount), 2u);
    numbers.insert(ReadU16(Packet(i) + kSequence));
  }
  EXPECT_EQ(numbers.size(), kTotal);
  EXPECT_EQ(*numbers.begin(), 1u);
  EXPECT_EQ(*numbers.rbegin(), kTotal);
  EXPECT_EQ(ReadU16(kWindow + kNext), kTotal + 1);
  EXPECT_EQ(ReadU32(kWindow + kType2), kTotal);
  EXPECT_EQ(ReadU32(kWindow + kMapCount), kTotal);

  std::vector<uint32_t> taken[2];
  OnTwoThreads([&](uint32_t t) {
    for (uint32_t packet = cn::TakeNextToSend(kWindow); packet != 0;
         packet = cn::TakeNextToSend(kWindow)) {
      taken[t].push_back(packet);
    }
  });
  std::set<uint32_t> sent(taken[0].begin(), taken[0].end());
  sent.insert(taken[1].begin(), taken[1].end());
  EXPECT_EQ(taken[0].size() + taken[1].size(), kTotal);
  EXPECT_EQ(sent.size(), kTotal);
  EXPECT_EQ(ReadU16(kWindow + kCursor), kTotal + 1);

  // One thread removes the odd numbers, the other the even ones.
  OnTwoThreads([&](uint32_t t) {
    const uint32_t argument = kNumbers + 4 * t;
    for (uint32_t number = 1 + t; number <= kTotal; number += 2) {
      PlantU16(argument, static_cast<uint16_t>(number));
      cn::RemoveFromWindow(kWindow, argument);
    }
  });
  EXPECT_EQ(ReadU32(kWindow + kMapCount), 0u);
  EXPECT_EQ(ReadU32(kWindow + kType2), 0u);
  EXPECT_EQ(ReadU16(kWindow + kOldest), kTotal + 1);
  EXPECT_TRUE(cn::SendWindowAllAcknowledged(kWindow));
  for (uint32_t i = 0; i < kTotal; ++i) EXPECT_EQ(ReadU32(Packet(i) + kCount), 1u) << i;
  cn::DeleteSequenceWindow(kWindow, 0);
}

}  // namespace
