// Repeated digests with the default digest object, the rounds policy's derivations (immediate and
// posted), the byte-source provider with its default and cache, the step operation's mark time,
// the service client's counted target and the buffer map store.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_buffer_bytes.h"
#include "game/online_calls_fixture.h"
#include "online/client_proxies/facilities/buffer_store.h"
#include "online/client_proxies/sealing/byte_source_provider.h"
#include "online/client_proxies/sealing/rounds_policy.h"
#include "online/client_proxies/sealing/sealing_methods.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/cipher/md5.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/time/performance_clock.h"
#include "online/protocol_types/crypto/repeated_digests.h"
#include "online/protocol_types/small_types/small_shared_types.h"
#include "online/protocol_types/small_types/step_and_target_accessors.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace con = tavo::online::connections;
namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kOut = 0x82600000;       // byte arrays, 20 bytes each
constexpr uint32_t kExpected = 0x82600020;
constexpr uint32_t kData = 0x82600040;
constexpr uint32_t kBuffer = 0x82600060;    // 20 bytes
constexpr uint32_t kPolicy = 0x82600100;    // 12 bytes
constexpr uint32_t kText = 0x82600200;
constexpr uint32_t kContext = 0x82600400;   // an MD5 context, 108 bytes
constexpr uint32_t kBytes = 0x82600500;
constexpr uint32_t kOperation = 0x82601000;  // 80 bytes
constexpr uint32_t kEndpoint = 0x82601100;   // 60 bytes
constexpr uint32_t kTables = 0x82602000;
constexpr uint32_t kTargetA = 0x82603000;
constexpr uint32_t kTargetB = 0x82603010;
constexpr uint32_t kProvider = 0x82603020;
constexpr uint32_t kSecondProvider = 0x82603030;
constexpr uint32_t kCacheText = 0x82603040;
constexpr uint32_t kRequest = 0x82603080;   // 12 bytes
// The core's ready list (its first job); a payload job's call id, owned object, rounds,
// result and final word.
constexpr uint32_t kReadyList = 80;
constexpr uint32_t kJobCallId = 56;
constexpr uint32_t kJobOwned = 60;
constexpr uint32_t kJobRounds = 88;
constexpr uint32_t kJobResult = 92;
constexpr uint32_t kJobFinal = 116;
constexpr uint32_t kCallId = 48;

// The doubles: the last sixteen entries of the sealing run.
constexpr uint32_t Double(uint32_t i) {
  return cp::kSealingMethods.Address(48 + i);
}

class OnlineDigestDerivationTest : public OnlineCallsTest {
 protected:
  static uint64_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  std::vector<uint8_t> Md5(const std::vector<uint8_t>& bytes) {
    PlantBytes(kBytes, bytes);
    cr::Md5Init(kContext);
    cr::Md5Update(kContext, kBytes, static_cast<uint32_t>(bytes.size()));
    cr::Md5Final(kContext);
    return ReadBytes(kContext + 88, 16);
  }
  void MakeBuffer(const std::vector<uint8_t>& bytes) { MakeBufferWith(kBuffer, bytes); }
  // A class at `table` with `slots` (code addresses) from slot 0.
  uint32_t PlantTable(uint32_t table, const std::vector<uint32_t>& slots) {
    for (size_t i = 0; i < slots.size(); ++i) PlantU32(table + 4 * static_cast<uint32_t>(i), slots[i]);
    return table;
  }
};

// --- Repeated digests -------------------------------------------------------------------------

TEST_F(OnlineDigestDerivationTest, TheDefaultDigestOfATextAndOfItsDigest) {
  PlantString(kText, "abc");
  pt::DigestTextRepeatedly(kOut, kText, 1);
  const std::vector<uint8_t> once{0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                  0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(ByteArrayContent(kOut), once);
  cr::ByteArrayDestroy(kOut);
  pt::HashTextWithDefaultHasher(kOut, kText, 2);
  EXPECT_EQ(ByteArrayContent(kOut), Md5(once));
  cr::ByteArrayDestroy(kOut);
  // No round: the input bytes themselves.
  MakeBuffer({1, 2, 3});
  pt::HashBufferWithDefaultHasher(kOut, kBuffer, 0);
  EXPECT_EQ(ByteArrayContent(kOut), (std::vector<uint8_t>{1, 2, 3}));
  cr::ByteArrayDestroy(kOut);
  pt::HashBufferWithDefaultHasher(kOut, kBuffer, 1);
  EXPECT_EQ(ByteArrayContent(kOut), Md5({1, 2, 3}));
  cr::ByteArrayDestroy(kOut);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlineDigestDerivationTest, APostedDigestGoesToTheJobAndAnUnpostedOneIsFreed) {
  const uint32_t call = NewContext();
  PlantString(kText, "posted");
  ASSERT_TRUE(pt::PostTextWithNewHasher(call, kText, 11, 22, 33, 2));
  const uint32_t job = ReadU32(core_ + kReadyList);
  ASSERT_NE(job, 0u);
  EXPECT_EQ(ReadU32(job + kJobCallId), ReadU32(call + kCallId));
  EXPECT_EQ(ReadU32(ReadU32(job + kJobOwned)), se::Md5HasherTable());
  EXPECT_EQ(ReadU32(job + kJobRounds), 11u);
  EXPECT_EQ(ReadU32(job + kJobResult), 22u);
  EXPECT_EQ(ReadU32(job + kJobFinal), 33u);
  // The call is in progress: nothing is posted and the new digest object goes back (the first
  // refusal also makes the thread's error record).
  EXPECT_FALSE(pt::PostTextWithNewHasher(call, kText, 11, 22, 33, 2));
  const uint64_t before = LiveBlocks();
  EXPECT_FALSE(pt::PostTextWithNewHasher(call, kText, 11, 22, 33, 2));
  EXPECT_EQ(LiveBlocks(), before);
}

// --- The rounds policy ------------------------------------------------------------------------

TEST_F(OnlineDigestDerivationTest, TheRoundsComeFromTheBaseCountAndTheSeed) {
  cp::ConstructRoundsPolicy(kPolicy);
  EXPECT_EQ(ReadU32(kPolicy), cp::RoundsPolicyTable());
  // Through the class's slots, as the service layer calls them.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(cp::kSetRoundsRangeSlot, kPolicy, 0u);
  EXPECT_EQ(ReadU32(kPolicy + 8), 1024u);
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(cp::kSetBaseRoundsSlot, kPolicy, 3u);
  EXPECT_EQ(ReadU32(kPolicy + 4), 3u);
  PlantString(kText, "seeded text");
  PlantBytes(kBytes, std::vector<uint8_t>{9, 8, 7, 6});
  cr::ByteArrayFromBytes(kData, kBytes, 4);
  struct Case {
    uint32_t seed;
    uint32_t text_rounds;
    uint32_t buffer_rounds;
  };
  for (const Case c : {Case{5000, 907, 904}, Case{2048, 3, 0}, Case{7, 10, 7}}) {
    // A by-value slot: the result first, the policy second.
    vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        vdk::guest::MethodAddress(kPolicy, cp::kDeriveFromTextSeededSlot), kOut, kPolicy, c.seed,
        kText);
    pt::HashTextWithDefaultHasher(kExpected, kText, c.text_rounds);
    EXPECT_EQ(ByteArrayContent(kOut), ByteArrayContent(kExpected)) << c.seed;
    cr::ByteArrayDestroy(kOut);
    cr::ByteArrayDestroy(kExpected);
    cp::DeriveFromBufferSeeded(kOut, kPolicy, c.seed, kData);
    MakeBuffer({9, 8, 7, 6});
    pt::HashBufferWithDefaultHasher(kExpected, kBuffer, c.buffer_rounds);
    so::PooledBufferDestroy(kBuffer);
    EXPECT_EQ(ByteArrayContent(kOut), ByteArrayContent(kExpected)) << c.seed;
    cr::ByteArrayDestroy(kOut);
    cr::ByteArrayDestroy(kExpected);
  }
  // A multiple of the range: the buffer form gives the input bytes.
  cp::DeriveFromBufferSeeded(kOut, kPolicy, 3072, kData);
  EXPECT_EQ(ByteArrayContent(kOut), (std::vector<uint8_t>{9, 8, 7, 6}));
  cr::ByteArrayDestroy(kOut);
  cp::DeriveFromTextFixed(kOut, kPolicy, kText);
  pt::HashTextWithDefaultHasher(kExpected, kText, 3);
  EXPECT_EQ(ByteArrayContent(kOut), ByteArrayContent(kExpected));
  cr::ByteArrayDestroy(kOut);
  cr::ByteArrayDestroy(kExpected);
  cr::ByteArrayDestroy(kData);
}

TEST_F(OnlineDigestDerivationTest, APostedDerivationCarriesItsRoundsResultAndExtraWord) {
  cp::ConstructRoundsPolicy(kPolicy);
  cp::SetBaseRounds(kPolicy, 3);
  cp::SetRoundsRange(kPolicy, 0);
  PlantString(kText, "posted derivation");
  const uint32_t call = NewContext();
  ASSERT_TRUE(cp::PostDeriveFromTextSeeded(kPolicy, call, 5000, kText, kOut, 0x77));
  const uint32_t job = ReadU32(core_ + kReadyList);
  ASSERT_NE(job, 0u);
  EXPECT_EQ(ReadU32(job + kJobCallId), ReadU32(call + kCallId));
  EXPECT_EQ(ReadU32(job + kJobRounds), 907u);
  EXPECT_EQ(ReadU32(job + kJobResult), kOut);
  EXPECT_EQ(ReadU32(job + kJobFinal), 0x77u);
  EXPECT_EQ(ReadU32(ReadU32(job + kJobOwned)), se::Md5HasherTable());
  EXPECT_FALSE(cp::PostDeriveFromTextFixed(kPolicy, call, kText, kOut));  // still in progress
  const uint64_t before = LiveBlocks();
  EXPECT_FALSE(cp::PostDeriveFromTextFixed(kPolicy, call, kText, kOut));
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineDigestDerivationTest, ThePostedDerivationsJobDigestsStoresAndEndsItsCall) {
  constexpr uint32_t kState = 12;
  cp::ConstructRoundsPolicy(kPolicy);
  cp::SetBaseRounds(kPolicy, 3);
  cp::SetRoundsRange(kPolicy, 0);
  PlantString(kText, "posted derivation");
  cr::ByteArrayInit(kOut);
  const uint32_t call = NewContext();
  ASSERT_TRUE(cp::PostDeriveFromTextSeeded(kPolicy, call, 5000, kText, kOut, 0));
  EXPECT_EQ(ReadU32(call + kState), 1u);
  con::RunReadyJobs(core_, 0, 0);
  EXPECT_EQ(ReadU32(call + kState), 2u);  // Succeeded
  pt::HashTextWithDefaultHasher(kExpected, kText, 907);
  EXPECT_EQ(ByteArrayContent(kOut), ByteArrayContent(kExpected));
  EXPECT_EQ(ByteArrayContent(kOut).size(), 16u);
  cr::ByteArrayDestroy(kExpected);
  cr::ByteArrayDestroy(kOut);

  // The bytes of a byte array, seeded: the same with a result nowhere in guest memory fails the
  // call and stores nothing.
  PlantBytes(kBytes, std::vector<uint8_t>{5, 6, 7});
  cr::ByteArrayFromBytes(kData, kBytes, 3);
  const uint32_t second = NewContext();
  ASSERT_TRUE(cp::PostDeriveFromBufferSeeded(kPolicy, second, 1, kData, 0xFFFFFFF8));
  con::RunReadyJobs(core_, 0, 0);
  EXPECT_EQ(ReadU32(second + kState), 3u);  // Failed
  cr::ByteArrayDestroy(kData);
}

// A call that ended before its job ran (failed by a deadline, its poster gone) names no result any
// more: the job stores nothing into the array the poster gave and leaves the call as it ended.
TEST_F(OnlineDigestDerivationTest, AJobWhoseCallEndedFirstStoresNothing) {
  constexpr uint32_t kState = 12;
  cp::ConstructRoundsPolicy(kPolicy);
  cp::SetBaseRounds(kPolicy, 2);
  PlantString(kText, "ended first");
  PlantBytes(kBytes, std::vector<uint8_t>{0x4B, 0x45, 0x45, 0x50});
  cr::ByteArrayFromBytes(kOut, kBytes, 4);
  const uint32_t call = NewContext();
  ASSERT_TRUE(cp::PostDeriveFromTextFixed(kPolicy, call, kText, kOut));
  PlantU32(kExpected, 0x8001000B);  // a FrameworkResult: the deadline passed
  PlantU32(kExpected + 4, 0);
  PlantU32(kExpected + 8, 0);
  ASSERT_TRUE(con::SetPendingCallState(ReadU32(call + kCallId), 3, kExpected));
  ASSERT_EQ(ReadU32(call + kState), 3u);
  con::RunReadyJobs(core_, 0, 0);
  EXPECT_EQ(ReadU32(call + kState), 3u);
  EXPECT_EQ(ByteArrayContent(kOut), (std::vector<uint8_t>{0x4B, 0x45, 0x45, 0x50}));
  cr::ByteArrayDestroy(kOut);
}

// What a posted derivation digests is a secret (a password, a key): once the job has run and
// gone, no copy of it is left in the heap (the poster's copies and the job's two).
TEST_F(OnlineDigestDerivationTest, APostedDerivationLeavesNoCopyOfItsTextWhenItsJobIsGone) {
  const std::string secret = "Q7#vLx2!pWm9@eRt";
  cp::ConstructRoundsPolicy(kPolicy);
  cp::SetBaseRounds(kPolicy, 1);
  PlantString(kText, secret);
  cr::ByteArrayInit(kOut);
  const uint32_t call = NewContext();
  ASSERT_TRUE(cp::PostDeriveFromTextFixed(kPolicy, call, kText, kOut));
  PlantString(kText, std::string(secret.size(), 'x'));
  con::RunReadyJobs(core_, 0, 0);
  EXPECT_EQ(ReadU32(call + 12), 2u);  // Succeeded
  EXPECT_EQ(ReadU32(core_ + kReadyList), 0u);
  cr::ByteArrayDestroy(kOut);
  const size_t committed = vdk::heap::ProcessHeap()->Stats().committed_bytes;
  const std::vector<uint8_t> heap = ReadBytes(0x40000000, committed);
  EXPECT_EQ(std::search(heap.begin(), heap.end(), secret.begin(), secret.end()), heap.end());
}

// --- The byte-source provider -----------------------------------------------------------------

TEST_F(OnlineDigestDerivationTest, TheDefaultProviderAnswersNothingUntilAnotherIsSet) {
  const uint32_t provider = cp::ByteSourceProvider();
  ASSERT_NE(provider, 0u);
  EXPECT_EQ(provider, cp::DefaultByteSourceProvider());
  PlantString(kText, "name");
  cp::FetchBytes(kOut, 1, kText);
  EXPECT_TRUE(ByteArrayContent(kOut).empty());
  cr::ByteArrayDestroy(kOut);
  EXPECT_FALSE(cp::FetchBytesAsync(0, 1, kText, kOut));
  EXPECT_FALSE(cp::FetchBytesAsync2(0, 1, kOut));
  PlantU32(kRequest + 4, 0xFFFFFFFF);
  cp::QueryProvider(kRequest, 5);
  EXPECT_NE(ReadU32(kRequest), 0u);
  EXPECT_EQ(ReadU32(kRequest + 4), 0u);
  EXPECT_EQ(ReadU32(kRequest + 8), 0u);
  cp::DestroyProviderRequest(kRequest);

  // A provider of the caller's replaces it for every later call.
  uint32_t fetches = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(0), [&](uint32_t out, uint32_t self, uint32_t selector, uint32_t) {
        ++fetches;
        EXPECT_EQ(self, kProvider);
        const uint8_t byte = static_cast<uint8_t>(selector);
        PlantBytes(kBytes, std::vector<uint8_t>{byte, byte});
        return cr::ByteArrayFromBytes(out, kBytes, 2);
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(1), [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 1u; });
  PlantU32(kProvider, PlantTable(kTables, {0, Double(1), Double(0)}));
  EXPECT_EQ(cp::SetByteSourceProvider(kProvider), kProvider);
  cp::FetchBytes(kOut, 7, kText);
  EXPECT_EQ(ByteArrayContent(kOut), (std::vector<uint8_t>{7, 7}));
  cr::ByteArrayDestroy(kOut);
  EXPECT_TRUE(cp::FetchBytesAsync(0, 1, kText, kOut));
  EXPECT_EQ(fetches, 1u);
}

TEST_F(OnlineDigestDerivationTest, ACachedFetchAsksTheSecondProviderOncePerKey) {
  uint32_t fetches = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(0), [&](uint32_t out, uint32_t self, uint32_t selector, uint32_t text) {
        ++fetches;
        EXPECT_EQ(self, kSecondProvider);
        PlantBytes(kBytes, std::vector<uint8_t>{static_cast<uint8_t>(selector),
                                                static_cast<uint8_t>(ReadU8(text))});
        return cr::ByteArrayFromBytes(out, kBytes, 2);
      });
  PlantU32(kSecondProvider, PlantTable(kTables, {0, 0, Double(0)}));
  PlantString(kCacheText, "cache");
  cp::ConfigureByteSourceCache(kCacheText, 5, kSecondProvider);
  EXPECT_EQ(cp::ByteSourceSetting(), 5u);
  PlantString(kText, "x");
  for (int i = 0; i < 2; ++i) {
    cp::FetchBytes(kOut, 3, kText);
    EXPECT_EQ(ByteArrayContent(kOut), (std::vector<uint8_t>{3, 'x'}));
    cr::ByteArrayDestroy(kOut);
  }
  EXPECT_EQ(fetches, 1u);
  cp::FetchBytes(kOut, 4, kText);  // another selector: another key
  EXPECT_EQ(ByteArrayContent(kOut), (std::vector<uint8_t>{4, 'x'}));
  cr::ByteArrayDestroy(kOut);
  EXPECT_EQ(fetches, 2u);
}

// --- Accessors --------------------------------------------------------------------------------

// The cache's key holds whole texts: two long texts that differ only past the first 1,024
// characters get their own answers. It keeps at most 256 keys; a key past them is asked again.
TEST_F(OnlineDigestDerivationTest, TheCacheNeverAnswersOneTextForAnotherAndKeepsItsBound) {
  constexpr uint32_t kLongA = 0x82604000;
  constexpr uint32_t kLongB = 0x82605000;
  uint32_t fetches = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(0), [&](uint32_t out, uint32_t, uint32_t selector, uint32_t text) {
        ++fetches;
        PlantBytes(kBytes, std::vector<uint8_t>{static_cast<uint8_t>(selector),
                                                static_cast<uint8_t>(ReadU8(text + 1500))});
        return cr::ByteArrayFromBytes(out, kBytes, 2);
      });
  PlantU32(kSecondProvider, PlantTable(kTables, {0, 0, Double(0)}));
  PlantString(kCacheText, "cache");
  cp::ConfigureByteSourceCache(kCacheText, 0, kSecondProvider);
  PlantString(kLongA, std::string(1500, 'a').append("1"));
  PlantString(kLongB, std::string(1500, 'a').append("2"));
  for (const auto& [text, last] : {std::pair{kLongA, '1'}, std::pair{kLongB, '2'},
                                   std::pair{kLongA, '1'}}) {
    cp::FetchBytes(kOut, 1, text);
    EXPECT_EQ(ByteArrayContent(kOut), (std::vector<uint8_t>{1, static_cast<uint8_t>(last)}));
    cr::ByteArrayDestroy(kOut);
  }
  EXPECT_EQ(fetches, 3u);

  // 256 short keys are kept; the 257th is asked each time, the first is still answered.
  PlantString(kText, "k");
  fetches = 0;
  for (uint32_t selector = 0; selector < 257; ++selector) {
    cp::FetchBytes(kOut, selector, kText);
    cr::ByteArrayDestroy(kOut);
  }
  EXPECT_EQ(fetches, 257u);
  for (const uint32_t selector : {0u, 255u, 256u}) {
    cp::FetchBytes(kOut, selector, kText);
    cr::ByteArrayDestroy(kOut);
  }
  EXPECT_EQ(fetches, 258u);
}

TEST_F(OnlineDigestDerivationTest, TheMarkTimeIsZeroUntilMarkedAndTheTargetIsStored) {
  PlantU64(kOperation + 72, 0);
  EXPECT_EQ(pt::MicrosecondsSinceMark(kOperation), 0u);
  const uint64_t now = tavo::online::foundation::ClockMicroseconds();
  PlantU64(kOperation + 72, now - 5000);
  EXPECT_GE(pt::MicrosecondsSinceMark(kOperation), 5000u);
  pt::SetStepTarget(kOperation, kTargetA);
  EXPECT_EQ(ReadU32(kOperation + 56), kTargetA);
  // The packed header byte's accessors (the flag-and-level byte): 0xD1 holds number 81.
  pt::SetFlaggedLevelByte(kOperation, 0xD1);
  EXPECT_EQ(pt::GetLevelValue(kOperation), 81u);
}

TEST_F(OnlineDigestDerivationTest, TheEndpointTargetIsReleasedBeforeTheNewOneIsAcquired) {
  std::vector<std::string> calls;
  RegisterDouble<uint32_t(uint32_t)>(Double(0), [&](uint32_t target) {
    calls.push_back("add " + std::to_string(target == kTargetA ? 0 : 1));
    return 1u;
  });
  RegisterDouble<void(uint32_t)>(Double(1), [&](uint32_t target) {
    calls.push_back("release " + std::to_string(target == kTargetA ? 0 : 1));
  });
  const uint32_t table = PlantTable(kTables, {0, Double(0), Double(1)});
  PlantU32(kTargetA, table);
  PlantU32(kTargetB, table);
  PlantU32(kEndpoint + 56, 0);
  pt::SetEndpointTarget(kEndpoint, kTargetA);
  pt::SetEndpointTarget(kEndpoint, kTargetA);
  pt::SetEndpointTarget(kEndpoint, kTargetB);
  EXPECT_EQ(ReadU32(kEndpoint + 56), kTargetB);
  pt::SetEndpointTarget(kEndpoint, 0);
  EXPECT_EQ(ReadU32(kEndpoint + 56), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"add 0", "release 0", "add 0", "release 0", "add 1",
                                             "release 1"}));
}

// --- The buffer map store ---------------------------------------------------------------------

TEST_F(OnlineDigestDerivationTest, TheStoreIsASwitchAndItsDeletionKeepsOrFreesItsStorage) {
  EXPECT_FALSE(cp::BufferMapStoreExists());
  cp::ReleaseBufferMapStore();  // without a store: nothing
  EXPECT_EQ(cp::GlobalBufferStore(), 0u);
  const uint32_t store = cp::CreateBufferMapStore();
  ASSERT_NE(store, 0u);
  EXPECT_TRUE(cp::BufferMapStoreExists());
  cp::ReleaseBufferMapStore();
  EXPECT_FALSE(cp::BufferMapStoreExists());
  // Deleting with flags 0 empties the maps and frees the lock, not the store's own block.
  const uint32_t own = cr::FrameworkNew(20, cr::kNoSourceFile, 0);
  ASSERT_NE(own, 0u);
  cp::ConstructBufferStore(own);
  const uint64_t before = LiveBlocks();
  EXPECT_EQ(cp::DeleteBufferMapStore(own, 0), own);
  EXPECT_EQ(LiveBlocks(), before - 3);  // two header nodes and the lock
  cr::FrameworkDelete(own);
}

}  // namespace
