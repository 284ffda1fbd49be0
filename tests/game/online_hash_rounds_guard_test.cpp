// The bound on repeated hashing's rounds: counts up to kMaxHashRounds give the digest chain as
// before, larger ones are refused at once with an empty result, nothing hashed and nothing written
// beside the result's record.
#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_buffer_bytes.h"
#include "game/online_fixture.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/online_methods.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kInput = 0x82600000;  // 20-byte buffer objects
constexpr uint32_t kWork = 0x82600020;
constexpr uint32_t kDigest = 0x82600040;
constexpr uint32_t kMd5 = 0x82600200;       // 8 bytes
constexpr uint32_t kCounting = 0x82600210;  // the test's hasher: 8 bytes
constexpr uint32_t kCountingTable = 0x82600220;
constexpr uint32_t kGuardBefore = 0x826002F0;  // 16 bytes before the result
constexpr uint32_t kArray = 0x82600300;        // 20 bytes
constexpr uint32_t kGuardAfter = 0x82600314;   // 16 bytes after it
constexpr uint32_t kPattern = 0x82601800;
constexpr uint32_t kText = 0x82602000;

constexpr vdk::own::Block kRun = MethodRun(48, MethodGroup::kCipherAndStateMachines);

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

class OnlineHashRoundsGuardTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantBytes(kGuardBefore, std::vector<uint8_t>(16, 0x5C));
    PlantBytes(kGuardAfter, std::vector<uint8_t>(16, 0x5C));
  }
  // The digest chain built round by round through the hasher's own compute.
  std::vector<uint8_t> Chain(const std::vector<uint8_t>& bytes, uint32_t rounds) {
    MakeBufferWith(kWork, bytes);
    so::PooledBufferCreate(kDigest, 16);
    for (uint32_t round = 0; round < rounds; ++round) {
      PlantU32(kDigest + 12, 0);
      se::HasherCompute(kMd5, kWork, kDigest);
      so::PooledBufferAssign(kWork, kDigest);
    }
    std::vector<uint8_t> result = BufferContent(kWork);
    so::PooledBufferDestroy(kDigest);
    so::PooledBufferDestroy(kWork);
    return result;
  }
  // A hasher whose compute counts its calls and appends sixteen bytes A7.
  void InstallCountingHasher(uint32_t& calls) {
    PlantU32(kCounting, kCountingTable);
    PlantU32(kCountingTable + 4, kRun.Address(30));
    PlantU32(kCountingTable + 12, kRun.Address(31));
    PlantBytes(kPattern, std::vector<uint8_t>(16, 0xA7));
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kRun.Address(30), [&calls](uint32_t, uint32_t, uint32_t output) {
          ++calls;
          so::PooledBufferWrite(output, kPattern, 16, so::kPooledBufferAppend);
          return 1u;
        });
    RegisterDouble<uint32_t(uint32_t)>(kRun.Address(31), [](uint32_t) { return 16u; });
  }
  void ExpectGuardsIntact() {
    EXPECT_EQ(ReadBytes(kGuardBefore, 16), std::vector<uint8_t>(16, 0x5C));
    EXPECT_EQ(ReadBytes(kGuardAfter, 16), std::vector<uint8_t>(16, 0x5C));
  }
};

TEST_F(OnlineHashRoundsGuardTest, TheBoundCoversTheFrameworksOwnCounts) {
  // A base count plus a seed modulo the default range of 1,024.
  EXPECT_GE(se::kMaxHashRounds, 1024u * 2);
}

TEST_F(OnlineHashRoundsGuardTest, CountsWithinTheBoundGiveTheDigestChain) {
  se::Md5HasherInit(kMd5);
  const std::vector<uint8_t> abc = Bytes("abc");
  for (const uint32_t rounds : {0u, 1u, 2u, 907u, se::kMaxHashRounds}) {
    MakeBufferWith(kInput, abc);
    se::HashRepeatedly(kArray, kMd5, kInput, rounds);
    EXPECT_EQ(BufferContent(kInput), abc) << rounds;
    so::PooledBufferDestroy(kInput);
    const std::vector<uint8_t> expected = Chain(abc, rounds);
    EXPECT_EQ(ByteArrayContent(kArray), expected) << rounds;
    cr::ByteArrayDestroy(kArray);
    if (rounds == 1) {
      EXPECT_EQ(expected, (std::vector<uint8_t>{0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                                0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72}));
    }
    PlantString(kText, "abc");
    se::HashRepeatedlyCStr(kArray, kMd5, kText, rounds);
    EXPECT_EQ(ByteArrayContent(kArray), expected) << rounds;
    cr::ByteArrayDestroy(kArray);
    ExpectGuardsIntact();
  }
}

TEST_F(OnlineHashRoundsGuardTest, CountsAboveTheBoundAreRefusedWithAnEmptyResult) {
  uint32_t calls = 0;
  InstallCountingHasher(calls);
  PlantString(kText, "a password");
  for (const uint32_t rounds :
       {se::kMaxHashRounds + 1, 0x00100000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    calls = 0;
    MakeBufferWith(kInput, Bytes("a password"));
    // Stale words in the result's place are overwritten by the empty array.
    PlantU32(kArray + 8, 0xDEADBEEF);
    PlantU32(kArray + 12, 0xDEADBEEF);
    se::HashRepeatedly(kArray, kCounting, kInput, rounds);
    EXPECT_EQ(calls, 0u) << rounds;
    EXPECT_EQ(ByteArrayContent(kArray), std::vector<uint8_t>{}) << rounds;
    EXPECT_EQ(ReadU32(kArray + 8), 0u) << rounds;
    EXPECT_EQ(BufferContent(kInput), Bytes("a password")) << rounds;
    cr::ByteArrayDestroy(kArray);
    so::PooledBufferDestroy(kInput);

    se::HashRepeatedlyCStr(kArray, kCounting, kText, rounds);
    EXPECT_EQ(calls, 0u) << rounds;
    EXPECT_EQ(ByteArrayContent(kArray), std::vector<uint8_t>{}) << rounds;
    cr::ByteArrayDestroy(kArray);
    se::HashRepeatedlyCStr(kArray, kCounting, 0, rounds);
    EXPECT_EQ(ByteArrayContent(kArray), std::vector<uint8_t>{}) << rounds;
    cr::ByteArrayDestroy(kArray);
    ExpectGuardsIntact();
  }
  // A count within the bound still reaches the hasher.
  MakeBufferWith(kInput, Bytes("a password"));
  se::HashRepeatedly(kArray, kCounting, kInput, 3);
  EXPECT_EQ(calls, 3u);
  EXPECT_EQ(ByteArrayContent(kArray), std::vector<uint8_t>(16, 0xA7));
  cr::ByteArrayDestroy(kArray);
  so::PooledBufferDestroy(kInput);
  ExpectGuardsIntact();
}

}  // namespace
