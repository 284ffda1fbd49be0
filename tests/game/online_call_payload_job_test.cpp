// The call payload job: its fields after construction, its two payload copies for small, large
// and empty payloads, its destruction, and its run as a job.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/online_methods.h"
#include "online/serialisation/calls/call_payload_job.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace core_rt = tavo::online::core_runtime;

class OnlineJobsPayloadTest : public OnlineTest {
 protected:
  static constexpr vdk::own::Block kRun =
      tavo::online::MethodRun(48, tavo::online::MethodGroup::kAsyncAndInstances);
  static constexpr uint32_t kOwnedDelete = kRun.Address(60);
  static constexpr uint32_t kOwnedTable = 0x82700000;
  static constexpr uint32_t kOwned = 0x82700010;
  static constexpr uint32_t kBytes = 0x82701000;

  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kOwnedTable, kOwnedDelete);
    PlantU32(kOwned, kOwnedTable);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kOwnedDelete, [this](uint32_t o, uint32_t f) {
      deleted_.push_back({o, f});
      return o;
    });
  }

  // A payload buffer of `size` bytes i * 7 (mod 256).
  uint32_t Payload(uint32_t size) {
    const uint32_t buffer = so::PooledBufferObjectAlloc();
    EXPECT_NE(buffer, 0u);
    so::PooledBufferCreate(buffer, 16);
    for (uint32_t i = 0; i < size; ++i)
      PlantU8(kBytes + i, static_cast<uint8_t>(i * 7));
    if (size != 0) {
      EXPECT_EQ(so::PooledBufferWrite(buffer, kBytes, size, so::kPooledBufferAppend), 1u);
    }
    return buffer;
  }
  std::vector<uint8_t> Bytes(uint32_t buffer) const {
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }
  uint32_t NewJob() {
    const uint32_t job = core_rt::FrameworkAllocate(128, core_rt::AllocationCategory::kObject);
    EXPECT_NE(job, 0u);
    for (uint32_t offset = 0; offset < 128; offset += 4)
      PlantU32(job + offset, 0xA5A5A5A5);
    return job;
  }

  std::vector<std::pair<uint32_t, uint32_t>> deleted_;
};

TEST_F(OnlineJobsPayloadTest, ConstructionSetsEveryField) {
  const uint32_t payload = Payload(10);
  const uint32_t job = NewJob();
  EXPECT_EQ(ser::CallPayloadJobInit(job, 3, 0x77, kOwned, payload, 0xAAAA, 0xBBBB), job);
  EXPECT_EQ(ReadU32(job), ser::CallPayloadJobTable());
  EXPECT_EQ(ReadU32(job + 4), 1u);  // one reference, ScheduleJob's to take
  EXPECT_EQ(ReadU32(job + 8), 0u);  // links
  EXPECT_EQ(ReadU32(job + 12), 0u);
  EXPECT_EQ(ReadU32(job + 16), 0u);  // no completion callback
  EXPECT_EQ(ReadU32(job + 24), 3u);  // owner
  EXPECT_EQ(ReadU32(job + 28), 0u);  // New
  EXPECT_EQ(ReadU32(job + 32), 0u);  // delay
  EXPECT_EQ(ReadU32(job + 36), 0u);
  EXPECT_EQ(ReadU64(job + 40), 0u);
  EXPECT_EQ(ReadU8(job + 48), 0u);
  EXPECT_EQ(ReadU8(job + 49), 0u);
  EXPECT_EQ(ReadU8(job + 50), 1u);  // selection mark
  EXPECT_EQ(ReadU32(job + 56), 0x77u);
  EXPECT_EQ(ReadU32(job + 60), kOwned);
  EXPECT_EQ(ReadU32(job + 84), 0u);  // reserved
  EXPECT_EQ(ReadU32(job + 88), 0xAAAAu);
  EXPECT_EQ(ReadU32(job + 92), 0xBBBBu);
  EXPECT_EQ(ReadU32(job + 116), 0u);  // final word
  ser::CallPayloadJobDelete(job, 1);
  so::PooledBufferDestroy(payload);
  so::PooledBufferObjectFree(payload);
}

TEST_F(OnlineJobsPayloadTest, BothCopiesHoldThePayloadBytes) {
  struct Case {
    uint32_t size, capacity;
  };
  for (const Case& c : {Case{10, 1024}, Case{3000, 3000}, Case{0, 1024}}) {
    const uint32_t payload = Payload(c.size);
    const std::vector<uint8_t> before = Bytes(payload);
    const uint32_t job = NewJob();
    ser::CallPayloadJobInit(job, 0, 1, 0, payload, 0, 0);
    for (uint32_t member : {64u, 96u}) {
      EXPECT_EQ(ReadU32(job + member + 4), 1u) << c.size;  // the buffer's own count
      EXPECT_EQ(ReadU32(job + member + 12), c.size) << c.size;
      EXPECT_EQ(ReadU32(job + member + 16), c.capacity) << c.size;
      EXPECT_EQ(Bytes(job + member), before) << c.size;
    }
    EXPECT_NE(ReadU32(job + 64 + 8), ReadU32(job + 96 + 8));  // storage of their own
    EXPECT_EQ(Bytes(payload), before);                        // the caller's buffer is unchanged
    ser::CallPayloadJobDelete(job, 1);
    so::PooledBufferDestroy(payload);
    so::PooledBufferObjectFree(payload);
  }
}

TEST_F(OnlineJobsPayloadTest, DestructionDeletesTheOwnedObjectAndBothBuffers) {
  const uint32_t payload = Payload(20);
  const uint32_t job = NewJob();
  ser::CallPayloadJobInit(job, 0, 1, kOwned, payload, 0, 0);
  // Kept memory (flags 0): the object is left a bare reference-counted base.
  ser::CallPayloadJobDestroy(job);
  EXPECT_EQ(deleted_, (std::vector<std::pair<uint32_t, uint32_t>>{{kOwned, 1}}));
  EXPECT_EQ(ReadU32(job + 4), 0u);
  EXPECT_EQ(ReadU32(job + 64 + 8), 0u);  // storage back
  EXPECT_EQ(ReadU32(job + 96 + 8), 0u);
  core_rt::FrameworkRelease(job, core_rt::AllocationCategory::kObject);
  so::PooledBufferDestroy(payload);
  so::PooledBufferObjectFree(payload);
}

TEST_F(OnlineJobsPayloadTest, ReleaseOfTheLastReferenceFreesTheJob) {
  const uint32_t payload = Payload(4);
  const uint32_t job = NewJob();
  ser::CallPayloadJobInit(job, 0, 1, kOwned, payload, 0, 0);
  vdk::guest::CallMethod<void(uint32_t)>(2, job);  // Release: slot 0 with flags 1
  EXPECT_EQ(deleted_.size(), 1u);
  so::PooledBufferDestroy(payload);
  so::PooledBufferObjectFree(payload);
}

}  // namespace
