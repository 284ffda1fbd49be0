// Packet delay lines: due entries moved to the ready queue in the order they became due, the
// ready front handed out until it is popped, and the buffers' references following the entries.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/strings/events/packet_delay_line.h"

namespace {

namespace fn = tavo::online::foundation;
namespace st = tavo::online::strings;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// The last entries of the packets-and-meters run of subsystem 44, unused by the framework: the
// queue doubles' methods.
constexpr vdk::own::Block kRun = MethodRun(44, MethodGroup::kPacketsAndMeters);
constexpr uint32_t kPushAddress = kRun.Address(60), kHasReadyAddress = kRun.Address(61),
                   kFrontAddress = kRun.Address(62), kPopAddress = kRun.Address(63);
// The position in this array is the slot number: push 1, has-ready 2, front 3, pop 4. The delay
// line calls its queues through these slots, so reordering them would send a call to the wrong
// double.
constexpr std::array<uint32_t, 5> kQueueSlots{0, kPushAddress, kHasReadyAddress, kFrontAddress,
                                              kPopAddress};
constinit const fn::FrameworkClass kQueueDoubleClass{"PacketQueueDouble", kQueueSlots};

// The areas must not overlap. The tightest spot is the socket's line: 0x82600100 + 248 is
// 0x826001F8, and its 40 bytes end at 0x82600220, below kBuffers.
constexpr uint32_t kLine = 0x82600000;  // 40 bytes: the stage, then the ready queue at +24
constexpr uint32_t kReady = kLine + 24;
constexpr uint32_t kSocket = 0x82600100;   // a datagram socket object, receive line at +248
constexpr uint32_t kBuffers = 0x82600400;  // buffers 32 bytes apart
constexpr uint32_t kAddress = 0x82600800;  // 32-byte address blocks, 32 bytes apart
constexpr uint32_t kOutBuffer = 0x82600A00;
constexpr uint32_t kOutAddress = 0x82600A20;
constexpr uint32_t kData = 0x82601000;
constexpr uint64_t kDelay = 50;

uint32_t Buffer(uint32_t i) {
  return kBuffers + 32 * i;
}
uint32_t Address(uint32_t i) {
  return kAddress + 32 * i;
}

// A queue double: entries due `delay` after their push (0 for a ready queue), in push order.
struct HostEntry {
  uint32_t buffer;
  std::array<uint8_t, 32> address;
  uint64_t due;
};
// Host-side state of one queue; guest memory holds just the class table word that routes calls to
// the doubles.
struct QueueDouble {
  uint64_t delay = 0;
  bool stuck = false;  // always reports a due entry and never removes one
  std::deque<HostEntry> entries;
  // Popping does not trim this, so the time of a move can still be checked after entries have
  // left.
  std::vector<uint64_t> push_times;
};

class PacketDelayLineTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
        kPushAddress, [this](uint32_t queue, uint32_t entry, uint64_t now) {
          // at() throws for an address MakeLine never set up, so a call with a wrong queue address
          // shows up instead of quietly creating an empty queue.
          QueueDouble& q = queues_.at(queue);
          HostEntry copy{ReadU32(entry), {}, now + q.delay};
          // A guest entry is 36 bytes: the buffer pointer at +0, then the 32-byte address block at
          // +4.
          const std::vector<uint8_t> bytes = ReadBytes(entry + 4, 32);
          std::copy(bytes.begin(), bytes.end(), copy.address.begin());
          // The queue holds its own reference for as long as the entry stays; the pop double gives
          // it back.
          if (copy.buffer != 0) fn::RefCountedAddRefCall(copy.buffer);
          q.entries.push_back(copy);
          q.push_times.push_back(now);
        });
    RegisterDouble<uint32_t(uint32_t, uint64_t)>(
        kHasReadyAddress, [this](uint32_t queue, uint64_t now) {
          const QueueDouble& q = queues_.at(queue);
          if (q.stuck) return 1u;
          // An entry is due at its exact time: pushed at 1000 with a delay of 50, it is reported
          // at 1050 but not at 1049.
          return !q.entries.empty() && q.entries.front().due <= now ? 1u : 0u;
        });
    // The entry is returned through memory, so the result address comes first and the queue
    // second, unlike in the other doubles. The copy carries a reference of its own, which the
    // caller has to release.
    RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
        kFrontAddress, [this](uint32_t result, uint32_t queue, uint64_t) {
          const QueueDouble& q = queues_.at(queue);
          // An empty queue yields an all-zero entry, and its null buffer is kept away from the
          // reference calls.
          const HostEntry front = q.entries.empty() ? HostEntry{} : q.entries.front();
          PlantU32(result, front.buffer);
          PlantBytes(result + 4, front.address);
          if (front.buffer != 0) fn::RefCountedAddRefCall(front.buffer);
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kPopAddress, [this](uint32_t queue, uint32_t) {
      QueueDouble& q = queues_.at(queue);
      if (q.stuck || q.entries.empty()) return;
      // Taken out first, because pop_front destroys the entry that holds it.
      const uint32_t buffer = q.entries.front().buffer;
      q.entries.pop_front();
      if (buffer != 0) fn::RefCountedReleaseCall(buffer);
    });
    InstallRegisteredFunctions();
    counter_.emplace();
    // Every test starts at 1000 ms, the base for the due times worked out below.
    counter_->SetFrameworkTime(1000);
    for (uint32_t i = 0; i < 4; ++i) {
      PlantPooledBuffer(Buffer(i), kData + 0x100 * i, 10 + i, 64);
      for (uint32_t b = 0; b < 32; ++b)
        PlantU8(Address(i) + b, static_cast<uint8_t>(i * 32 + b));
      // Overwrites the first two bytes of the pattern with the same value in each block; the other
      // 30 bytes still tell the blocks apart, for example byte 5 is 5 in block 0 and 101 in block
      // 3.
      PlantU16(Address(i), 2);
    }
  }
  void TearDown() override {
    counter_.reset();
    OnlineTest::TearDown();
  }

  // A line at `line` whose stage holds entries `kDelay` ms and whose ready queue passes them on.
  void MakeLine(uint32_t line) {
    // One line is two queues, at +0 and +24, each with its own table word and its own entry in
    // queues_.
    PlantU32(line, kQueueDoubleClass.Table());
    PlantU32(line + 24, kQueueDoubleClass.Table());
    queues_[line].delay = kDelay;
    queues_[line + 24].delay = 0;
  }
  void Advance(uint64_t ms) { counter_->Advance(ms); }
  uint64_t Now() { return tavo::online::strings::CurrentTime(); }
  // Values no test plants as a buffer or address, so an untouched out parameter can be told from
  // one written with zeros.
  void PlantSentinels() {
    PlantU32(kOutBuffer, 0xAAAAAAAA);
    for (uint32_t b = 0; b < 32; ++b)
      PlantU8(kOutAddress + b, 0xEE);
  }

  std::map<uint32_t, QueueDouble> queues_;
  std::optional<DrivenCounter> counter_;
};

TEST_F(PacketDelayLineTest, NothingDueLeavesTheOutParametersAlone) {
  MakeLine(kLine);
  PlantSentinels();
  EXPECT_FALSE(st::DelayLineTakeReady(kLine, kOutBuffer, kOutAddress));  // an empty line
  st::DelayLinePush(kLine, Buffer(0), Address(0));
  // The clock stands at 1049, one millisecond before the entry is due.
  Advance(kDelay - 1);
  EXPECT_FALSE(st::DelayLineTakeReady(kLine, kOutBuffer, kOutAddress));
  EXPECT_EQ(ReadU32(kOutBuffer), 0xAAAAAAAAu);
  EXPECT_EQ(ReadBytes(kOutAddress, 32), std::vector<uint8_t>(32, 0xEE));
  EXPECT_EQ(queues_[kLine].entries.size(), 1u);
  EXPECT_TRUE(queues_[kReady].entries.empty());
}

TEST_F(PacketDelayLineTest, EveryDueEntryMovesAndTheFrontIsHandedOutUntilPopped) {
  MakeLine(kLine);
  // All three are pushed at 1000 and fall due together at 1050, so a single take has to move all
  // of them while handing out one.
  for (uint32_t i = 0; i < 3; ++i)
    st::DelayLinePush(kLine, Buffer(i), Address(i));
  Advance(kDelay);
  PlantSentinels();
  ASSERT_TRUE(st::DelayLineTakeReady(kLine, kOutBuffer, kOutAddress));
  EXPECT_TRUE(queues_[kLine].entries.empty());
  EXPECT_EQ(queues_[kReady].entries.size(), 3u);
  EXPECT_EQ(ReadU32(kOutBuffer), Buffer(0));
  EXPECT_EQ(ReadBytes(kOutAddress, 32), ReadBytes(Address(0), 32));
  // The ready queue was given each entry with the time of its move.
  EXPECT_EQ(queues_[kReady].push_times, (std::vector<uint64_t>(3, Now())));

  // Planted again so that the second take must write its results anew; leftovers from the first
  // would otherwise pass.
  PlantSentinels();
  ASSERT_TRUE(st::DelayLineTakeReady(kLine, kOutBuffer, kOutAddress));  // the same again
  EXPECT_EQ(ReadU32(kOutBuffer), Buffer(0));
  for (uint32_t i = 1; i < 3; ++i) {
    st::DelayLinePopReady(kLine);
    ASSERT_TRUE(st::DelayLineTakeReady(kLine, kOutBuffer, kOutAddress));
    EXPECT_EQ(ReadU32(kOutBuffer), Buffer(i));
    EXPECT_EQ(ReadBytes(kOutAddress, 32), ReadBytes(Address(i), 32));
  }
  st::DelayLinePopReady(kLine);
  EXPECT_FALSE(st::DelayLineTakeReady(kLine, kOutBuffer, kOutAddress));
}

TEST_F(PacketDelayLineTest, EntriesLeaveInTheOrderTheyBecameDue) {
  MakeLine(kLine);
  for (uint32_t i = 0; i < 3; ++i) {
    st::DelayLinePush(kLine, Buffer(i), Address(i));
    Advance(10);
  }
  // 1030 now; entry 0 is due at 1050, 1 at 1060, 2 at 1070.
  Advance(25);
  // At 1055 only entry 0 has reached its time. The address out parameter is null here, and the
  // buffer is still written.
  ASSERT_TRUE(st::DelayLineTakeReady(kLine, kOutBuffer, 0));
  EXPECT_EQ(ReadU32(kOutBuffer), Buffer(0));
  EXPECT_EQ(queues_[kLine].entries.size(), 2u);  // the others not yet due
  // At 1085 entries 1 and 2 are both overdue. This take moves them behind entry 0, which has not
  // been popped.
  Advance(30);
  ASSERT_TRUE(st::DelayLineTakeReady(kLine, kOutBuffer, 0));
  EXPECT_EQ(ReadU32(kOutBuffer), Buffer(0));  // still the front until popped
  EXPECT_TRUE(queues_[kLine].entries.empty());
  for (uint32_t i = 1; i < 3; ++i) {
    st::DelayLinePopReady(kLine);
    ASSERT_TRUE(st::DelayLineTakeReady(kLine, kOutBuffer, 0));
    EXPECT_EQ(ReadU32(kOutBuffer), Buffer(i));
  }
}

TEST_F(PacketDelayLineTest, NullOutParametersStillReportAndMove) {
  MakeLine(kLine);
  st::DelayLinePush(kLine, Buffer(0), Address(0));
  st::DelayLinePush(kLine, Buffer(1), Address(1));
  Advance(kDelay);
  // The null arguments skip just the writes. Both entries wait in the ready queue, so a later take
  // can still fetch them.
  EXPECT_TRUE(st::DelayLineTakeReady(kLine, 0, 0));
  EXPECT_TRUE(queues_[kLine].entries.empty());
  EXPECT_EQ(queues_[kReady].entries.size(), 2u);
}

TEST_F(PacketDelayLineTest, TheBuffersReferenceFollowsTheEntry) {
  MakeLine(kLine);
  EXPECT_EQ(ReferenceCount(Buffer(0)), 1u);
  st::DelayLinePush(kLine, Buffer(0), Address(0));
  EXPECT_EQ(ReferenceCount(Buffer(0)), 2u);  // the stage's copy
  Advance(kDelay);
  ASSERT_TRUE(st::DelayLineTakeReady(kLine, kOutBuffer, kOutAddress));
  // The move pushes to the ready queue (+1) and pops the stage (-1), and the references on copies
  // returned by the front double are released again. A count of 3 would mean one of those was
  // kept.
  EXPECT_EQ(ReferenceCount(Buffer(0)), 2u);  // now the ready queue's copy; none handed out
  st::DelayLinePopReady(kLine);
  EXPECT_EQ(ReferenceCount(Buffer(0)), 1u);
}

TEST_F(PacketDelayLineTest, AStageThatIsAlwaysDueEndsTheMoveAtTheBound) {
  MakeLine(kLine);
  queues_[kLine].stuck = true;
  // The stage has no entries yet always claims one is due, so each round moves an all-zero entry.
  // Only the bound ends the loop, and the take then succeeds with a null buffer, as the zero in
  // kOutBuffer shows.
  EXPECT_TRUE(st::DelayLineTakeReady(kLine, kOutBuffer, kOutAddress));
  EXPECT_EQ(queues_[kReady].entries.size(), st::kMaxDueEntriesPerTake);
  EXPECT_EQ(ReadU32(kOutBuffer), 0u);
}

TEST_F(PacketDelayLineTest, TheSocketObjectsReceiveLine) {
  // The line is embedded in the socket object, which puts its ready queue at +272. The push goes
  // to the line directly, while the take and pop calls get the socket's address and must find the
  // line themselves.
  MakeLine(kSocket + 248);
  st::DelayLinePush(kSocket + 248, Buffer(3), Address(3));
  EXPECT_FALSE(st::TakeReadyReceived(kSocket, kOutBuffer, kOutAddress));
  Advance(kDelay);
  ASSERT_TRUE(st::TakeReadyReceived(kSocket, kOutBuffer, kOutAddress));
  EXPECT_EQ(ReadU32(kOutBuffer), Buffer(3));
  EXPECT_EQ(ReadBytes(kOutAddress, 32), ReadBytes(Address(3), 32));
  st::PopReadyReceived(kSocket);
  EXPECT_FALSE(st::TakeReadyReceived(kSocket, kOutBuffer, kOutAddress));
  // Back to the one planted reference: neither queue nor the take has kept another.
  EXPECT_EQ(ReferenceCount(Buffer(3)), 1u);
}

}  // namespace
