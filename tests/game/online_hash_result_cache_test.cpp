// The hash result cache (stores by round count, lookups by input bytes) and the repeated hashing
// job (rounds per run, completion through the call, answers from the cache).
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_begun_calls.h"
#include "game/online_buffer_bytes.h"
#include "online/connection_manager/hashing/hash_result_cache.h"
#include "online/connection_manager/hashing/repeated_hash_job.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace on = tavo::online;
namespace cm = tavo::online::connection_manager;
namespace so = tavo::online::shared_objects;

// Drives a cache that maps a round count to an input and its digest, and a job that hashes an
// input that many times and uses the cache. The fixture builds both in guest memory, with a
// counting hasher whose digest can be worked out by hand. A test makes a begun call, builds a job
// for it with NewJob, runs RepeatedHashJobStep until the call completes, then checks the output
// array, the job's words and what Lookup finds. kScratch, kOther and kOut are shared by the
// helpers, so a value staged there lasts only until the next helper call that uses it.
constexpr uint32_t kCache = 0x82790000;
constexpr uint32_t kBytes = 0x82790100;
constexpr uint32_t kBuffer = 0x82790200;
constexpr uint32_t kOther = 0x82790240;
constexpr uint32_t kArray = 0x82790280;
constexpr uint32_t kOut = 0x827902C0;
constexpr uint32_t kText = 0x82790300;
constexpr uint32_t kOutput = 0x82790400;
constexpr uint32_t kHasher = 0x82790500;
constexpr uint32_t kHasherTable = 0x82790600;
constexpr uint32_t kScratch = 0x82790700;
constexpr uint32_t kMd5 = 0x82790800;
constexpr uint32_t kSecondOutput = 0x82790900;

// The cache's words: the input map's count at +4, the result map's at +12. A map node's element
// starts at +16: its key, then the buffer {table, count, data, size, capacity} or the array
// {table, count, first, last, end}.
constexpr uint32_t kInputCount = 4;
// The two maps are filled and emptied together, so the tests expect both counts to stay equal.
constexpr uint32_t kResultCount = 12;

// The job's words.
constexpr uint32_t kJobState = 28;
constexpr uint32_t kJobDelay = 32;
// A 64-bit time that takes up 56 to 63. Zero sets no limit, and a time already reached allows one
// round per run.
constexpr uint32_t kBudget = 56;
constexpr uint32_t kJobCallId = 64;
constexpr uint32_t kJobOutput = 68;
constexpr uint32_t kJobHasher = 72;
// A 20-byte buffer object held in the job itself: it fills 76 to 95, and kRoundsDone follows at
// 96.
constexpr uint32_t kDigest = 76;
constexpr uint32_t kRoundsDone = 96;
constexpr uint32_t kRounds = 100;
// The second embedded buffer fills 104 to 123, and the cache's address at 124 ends the 128-byte
// job.
constexpr uint32_t kInput = 104;
constexpr uint32_t kJobCache = 124;

class OnlineHashResultCacheTest : public OnlineBegunCallsTest {
 protected:
  void SetUp() override {
    OnlineBegunCallsTest::SetUp();
    ASSERT_TRUE(cm::HashResultCacheInit(kCache));
    // The counting hasher: slot 1 writes each input byte plus one, slot 3 answers 4.
    PlantU32(kHasher, kHasherTable);
    // Slots are four bytes wide, so slot 1 is at +4 and slot 3 at +12.
    PlantU32(kHasherTable + 4 * 1, DoubleAddress(4));
    PlantU32(kHasherTable + 4 * 3, DoubleAddress(5));
    // Each round adds one to every byte, wrapping at 256, so n rounds add n: {10, 20, 30, 40}
    // after three rounds is {13, 23, 33, 43}.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        DoubleAddress(4), [this](uint32_t, uint32_t input, uint32_t output) {
          ++rounds_hashed_;
          std::vector<uint8_t> bytes = ReadBytes(ReadU32(input + 8), ReadU32(input + 12));
          for (uint8_t& byte : bytes) ++byte;
          PlantBytes(kScratch, bytes);
          // This appends, so the digest is right only if the output buffer was emptied before the
          // round.
          so::PooledBufferWrite(output, kScratch, static_cast<uint32_t>(bytes.size()),
                                so::kPooledBufferAppend);
          return 0u;
        });
    // Four matches what slot 1 writes for a four-byte input, which is why the jobs that really
    // hash with this hasher get four-byte inputs.
    RegisterDouble<uint32_t(uint32_t)>(DoubleAddress(5), [](uint32_t) { return 4u; });
  }
  void TearDown() override {
    // The cache is destroyed while the base fixture still stands, the reverse of the order in
    // SetUp.
    cm::HashResultCacheDestroy(kCache);
    OnlineBegunCallsTest::TearDown();
  }

  void PlantBuffer(uint32_t buffer, const std::vector<uint8_t>& bytes) {
    // Creates a new buffer each time, so a caller that reuses an address must destroy the old
    // buffer first.
    so::PooledBufferCreate(buffer, 1024);
    PlantBytes(kScratch, bytes);
    so::PooledBufferWrite(buffer, kScratch, static_cast<uint32_t>(bytes.size()),
                          so::kPooledBufferAppend);
  }
  void PlantArray(uint32_t array, const std::vector<uint8_t>& bytes) {
    PlantBytes(kScratch, bytes);
    on::core_runtime::ByteArrayFromBytes(array, kScratch, static_cast<uint32_t>(bytes.size()));
  }
  std::vector<uint8_t> BufferBytes(uint32_t buffer) {
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }
  // The cached result for `key` and `input`, or nothing.
  std::optional<std::vector<uint8_t>> Lookup(uint32_t key, const std::vector<uint8_t>& input) {
    // The input goes into a separate buffer, so a hit can come only from equal bytes and not from
    // a shared address.
    PlantBuffer(kOther, input);
    // Lookup initialises and destroys kOut itself, so a test that built an array there must
    // destroy it before calling.
    on::core_runtime::ByteArrayInit(kOut);
    // Stays empty on a miss, which keeps a miss distinct from a hit with an empty result.
    std::optional<std::vector<uint8_t>> found;
    if (cm::LookupHashResult(kCache, key, kOther, kOut)) found = ByteArrayContent(kOut);
    on::core_runtime::ByteArrayDestroy(kOut);
    so::PooledBufferDestroy(kOther);
    return found;
  }

  // A job of `rounds` over `input` for a begun call, its output at `output`.
  uint32_t NewJob(uint32_t call, uint32_t output, const std::vector<uint8_t>& input,
                  uint32_t rounds, uint32_t hasher = kHasher, uint64_t budget = 0) {
    const uint32_t job = on::core_runtime::FrameworkAllocate(
        128, on::core_runtime::AllocationCategory::kObject);
    on::core_runtime::AsyncOperationInit(job, 0);
    // Set after the base initialisation, so the job's own table is the one that stays.
    PlantU32(job, cm::RepeatedHashJobTable());
    PlantU64(job + kBudget, budget);
    // The job refers to its call by id, not by address.
    PlantU32(job + kJobCallId, ReadU32(call + kCallId));
    // The output array belongs to the test. The job holds only its address, so DeleteJob destroys
    // the array separately.
    on::core_runtime::ByteArrayInit(output);
    PlantU32(job + kJobOutput, output);
    PlantU32(job + kJobHasher, hasher);
    // The digest starts as a copy of the input and is replaced round by round, so zero rounds
    // yield the input itself. The second copy at kInput stays unchanged, to be the input the
    // result is cached under.
    PlantBuffer(job + kDigest, input);
    PlantU32(job + kRoundsDone, 0);
    PlantU32(job + kRounds, rounds);
    PlantBuffer(job + kInput, input);
    PlantU32(job + kJobCache, kCache);
    return job;
  }
  void DeleteJob(uint32_t job, uint32_t output) {
    cm::DeleteRepeatedHashJob(job, 1);
    on::core_runtime::ByteArrayDestroy(output);
  }

  // Counts over the whole test; a test that runs several jobs sets it back to zero between them.
  int rounds_hashed_ = 0;
};

TEST_F(OnlineHashResultCacheTest, StoresMakeOneEntryPerKeyAndCopyTheInput) {
  PlantBuffer(kBuffer, {1, 2, 3});
  PlantArray(kArray, {0xA1, 0xA2});
  cm::StoreHashResult(kCache, 7, kBuffer, kArray);
  EXPECT_EQ(ReadU32(kCache + kInputCount), 1u);
  EXPECT_EQ(ReadU32(kCache + kResultCount), 1u);
  const uint32_t slot = cm::CacheBufferSlot(kCache, 7);
  EXPECT_NE(slot, kBuffer);
  EXPECT_EQ(BufferBytes(slot), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Lookup(7, {1, 2, 3}), (std::vector<uint8_t>{0xA1, 0xA2}));

  // A longer input for the same key: the stored buffer grows, no second entry.
  std::vector<uint8_t> longer(1500);
  for (size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<uint8_t>(i * 7);
  so::PooledBufferDestroy(kBuffer);
  PlantBuffer(kBuffer, longer);
  PlantArray(kOut, {0xB1});
  cm::StoreHashResult(kCache, 7, kBuffer, kOut);
  on::core_runtime::ByteArrayDestroy(kOut);
  EXPECT_EQ(ReadU32(kCache + kInputCount), 1u);
  EXPECT_EQ(ReadU32(kCache + kResultCount), 1u);
  // Read through the address taken before the second store: the entry is updated in place and its
  // slot does not move.
  EXPECT_EQ(ReadU32(slot + 12), 1500u);
  EXPECT_GE(ReadU32(slot + 16), 1500u);
  EXPECT_EQ(BufferBytes(slot), longer);
  EXPECT_EQ(Lookup(7, longer), (std::vector<uint8_t>{0xB1}));

  // Storing the cached buffer itself: the input stays, the result is replaced.
  PlantArray(kOut, {0xC1, 0xC2, 0xC3});
  // Source and destination are the same buffer here. A store that emptied the destination before
  // copying would lose the input.
  cm::StoreHashResult(kCache, 7, slot, kOut);
  on::core_runtime::ByteArrayDestroy(kOut);
  EXPECT_EQ(BufferBytes(slot), longer);
  EXPECT_EQ(Lookup(7, longer), (std::vector<uint8_t>{0xC1, 0xC2, 0xC3}));
  so::PooledBufferDestroy(kBuffer);
  on::core_runtime::ByteArrayDestroy(kArray);
}

TEST_F(OnlineHashResultCacheTest, ALookupNeedsTheKeyAndTheSameInputBytes) {
  PlantBuffer(kBuffer, {9, 8, 7, 6});
  PlantArray(kArray, {0x55});
  cm::StoreHashResult(kCache, 100, kBuffer, kArray);
  struct Case {
    uint32_t key;
    std::vector<uint8_t> input;
    bool hit;
  };
  // The misses cover a changed last byte, a shorter input, a longer one with a zero added, and
  // another key. The last case asks for an empty input under a key that was not stored, which must
  // not count as a match.
  for (const Case& c : {Case{100, {9, 8, 7, 6}, true}, Case{100, {9, 8, 7, 5}, false},
                        Case{100, {9, 8, 7}, false}, Case{100, {9, 8, 7, 6, 0}, false},
                        Case{101, {9, 8, 7, 6}, false}, Case{0, {}, false}}) {
    EXPECT_EQ(Lookup(c.key, c.input).has_value(), c.hit) << c.key << " " << c.input.size();
  }
  // A text's characters without the terminator are the input.
  PlantBytes(kText, std::vector<uint8_t>{'p', 'w', 0, 'x'});
  cm::StoreHashResultText(kCache, 3, kText, kArray);
  EXPECT_EQ(Lookup(3, {'p', 'w'}), (std::vector<uint8_t>{0x55}));
  EXPECT_FALSE(Lookup(3, {'p', 'w', 0}).has_value());
  so::PooledBufferDestroy(kBuffer);
  on::core_runtime::ByteArrayDestroy(kArray);
}

TEST_F(OnlineHashResultCacheTest, AStoreThatCannotCopyItsResultForgetsTheKey) {
  PlantBuffer(kBuffer, {1, 1});
  PlantArray(kArray, {0x11});
  cm::StoreHashResult(kCache, 5, kBuffer, kArray);
  ASSERT_EQ(Lookup(5, {1, 1}), (std::vector<uint8_t>{0x11}));
  // A result array whose bytes lie outside guest memory: {table, count, first, last, end}.
  constexpr uint32_t kForged = 0x82790380;
  // The table and the count look valid; only the range 0x100 to 0x104 cannot be read, so the
  // failure comes while the four bytes are copied. These are planted words that own nothing, so
  // the array is not destroyed at the end.
  PlantU32(kForged, on::core_runtime::ByteArrayTable());
  PlantU32(kForged + 4, 1);
  PlantU32(kForged + 8, 0x100);
  PlantU32(kForged + 12, 0x104);
  PlantU32(kForged + 16, 0x104);
  so::PooledBufferDestroy(kBuffer);
  PlantBuffer(kBuffer, {2, 2});
  cm::StoreHashResult(kCache, 5, kBuffer, kForged);
  // Neither the new input with the old result nor the old pair is answered.
  EXPECT_FALSE(Lookup(5, {2, 2}).has_value());
  EXPECT_FALSE(Lookup(5, {1, 1}).has_value());
  // The entry is gone from both maps, not just from the result map, so the counts stay equal.
  EXPECT_EQ(ReadU32(kCache + kInputCount), 0u);
  EXPECT_EQ(ReadU32(kCache + kResultCount), 0u);
  so::PooledBufferDestroy(kBuffer);
  on::core_runtime::ByteArrayDestroy(kArray);
}

TEST_F(OnlineHashResultCacheTest, ZeroRoundsCompleteWithTheInputAndCacheIt) {
  const uint32_t call = BegunCall();
  const uint32_t job = NewJob(call, kOutput, {4, 5, 6}, 0);
  // One run is enough, as the rounds done already equal the rounds wanted.
  cm::RepeatedHashJobStep(job);
  EXPECT_EQ(rounds_hashed_, 0);
  EXPECT_EQ(ReadU32(job + kJobState), 5u);
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  EXPECT_EQ(ByteArrayContent(kOutput), (std::vector<uint8_t>{4, 5, 6}));
  // The round count is the key, so a job of zero rounds is cached under key 0 like any other.
  EXPECT_EQ(Lookup(0, {4, 5, 6}), (std::vector<uint8_t>{4, 5, 6}));
  DeleteJob(job, kOutput);
}

TEST_F(OnlineHashResultCacheTest, ASecondJobWithTheSameInputIsAnsweredFromTheCache) {
  const uint32_t first_call = BegunCall();
  const uint32_t first = NewJob(first_call, kOutput, {10, 20, 30, 40}, 3);
  // With no budget, all three rounds happen in this one run.
  cm::RepeatedHashJobStep(first);
  EXPECT_EQ(rounds_hashed_, 3);
  EXPECT_EQ(ReadU32(first + kRoundsDone), 3u);
  EXPECT_EQ(ByteArrayContent(kOutput), (std::vector<uint8_t>{13, 23, 33, 43}));
  EXPECT_EQ(ReadU32(first_call + kState), kSucceeded);
  // The first job and its output are gone before the second job starts, so a later answer has to
  // come from the cache's own copies.
  DeleteJob(first, kOutput);

  struct Case {
    std::vector<uint8_t> input;
    int rounds_hashed;
    std::vector<uint8_t> digest;
  };
  // The same input costs no rounds. Changing the last byte to 41 misses although the round count
  // is the same, so three rounds run and end in 44.
  for (const Case& c : {Case{{10, 20, 30, 40}, 0, {13, 23, 33, 43}},
                        Case{{10, 20, 30, 41}, 3, {13, 23, 33, 44}}}) {
    rounds_hashed_ = 0;
    const uint32_t call = BegunCall();
    const uint32_t job = NewJob(call, kOutput, c.input, 3);
    cm::RepeatedHashJobStep(job);
    EXPECT_EQ(rounds_hashed_, c.rounds_hashed);
    EXPECT_EQ(ReadU32(job + kJobState), 5u);
    EXPECT_EQ(ReadU32(call + kState), kSucceeded);
    EXPECT_EQ(ByteArrayContent(kOutput), c.digest);
    DeleteJob(job, kOutput);
  }
}

TEST_F(OnlineHashResultCacheTest, ABudgetAlreadyPastRunsOneRoundPerRun) {
  const uint32_t call = BegunCall();
  // Used as the budget, this time has been reached by the time the job first runs.
  const uint64_t now = on::strings::CurrentTime();
  const uint32_t job = NewJob(call, kOutput, {1, 1, 1, 1}, 3, kHasher, now);
  // Each run still does one round, so a spent budget slows the job but cannot stall it. Runs 1 and
  // 2 leave the job in state 1 with no delay and the call open; the run after the loop does the
  // third round and completes.
  for (uint32_t run = 1; run <= 2; ++run) {
    cm::RepeatedHashJobStep(job);
    EXPECT_EQ(ReadU32(job + kRoundsDone), run);
    EXPECT_EQ(ReadU32(job + kJobState), 1u);
    EXPECT_EQ(ReadU32(job + kJobDelay), 0u);
    EXPECT_EQ(ReadU32(call + kState), kInProgress);
  }
  cm::RepeatedHashJobStep(job);
  EXPECT_EQ(rounds_hashed_, 3);
  EXPECT_EQ(ReadU32(job + kJobState), 5u);
  EXPECT_EQ(ByteArrayContent(kOutput), (std::vector<uint8_t>{4, 4, 4, 4}));
  DeleteJob(job, kOutput);
}

TEST_F(OnlineHashResultCacheTest, TheJobMatchesHashingInOneGo) {
  on::serialisation::Md5HasherInit(kMd5);
  const std::vector<uint8_t> input{'s', 'e', 'c', 'r', 'e', 't'};
  PlantBuffer(kBuffer, input);
  // The reference digest, made by the direct function over the same input and the same five
  // rounds.
  on::serialisation::HashRepeatedly(kArray, kMd5, kBuffer, 5);
  const uint32_t call = BegunCall();
  const uint32_t job = NewJob(call, kOutput, input, 5, kMd5);
  cm::RepeatedHashJobStep(job);
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  // The input has six bytes and the digest 16, so the working buffer changes size after the first
  // round.
  EXPECT_EQ(ByteArrayContent(kOutput).size(), 16u);
  EXPECT_EQ(ByteArrayContent(kOutput), ByteArrayContent(kArray));
  DeleteJob(job, kOutput);
  so::PooledBufferDestroy(kBuffer);
  on::core_runtime::ByteArrayDestroy(kArray);
}

TEST_F(OnlineHashResultCacheTest, TheCacheKeepsTheInputWhenTheCompletionReleasesTheJob) {
  const uint32_t call = BegunCall();
  const uint32_t job = NewJob(call, kOutput, {7, 7, 7, 7}, 2);
  // The completion callback takes the job apart, as a last release would.
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(1), [](uint32_t op, uint32_t) {
    cm::DestroyRepeatedHashJob(op);
  });
  PlantU32(job + 16, DoubleAddress(1));
  cm::RepeatedHashJobStep(job);
  EXPECT_EQ(ByteArrayContent(kOutput), (std::vector<uint8_t>{9, 9, 9, 9}));
  EXPECT_EQ(Lookup(2, {7, 7, 7, 7}), (std::vector<uint8_t>{9, 9, 9, 9}));
  // The callback destroyed the contents but not the block, so only the memory is released here.
  // DeleteJob would take the contents apart a second time.
  on::core_runtime::FrameworkDelete(job);
  on::core_runtime::ByteArrayDestroy(kOutput);
}

TEST_F(OnlineHashResultCacheTest, ADamagedRoundCountEndsTheJobWithoutCaching) {
  const uint32_t call = BegunCall();
  const uint32_t job = NewJob(call, kOutput, {1, 2, 3, 4}, 2);
  // Five rounds done out of two. A loop that stopped only when the counts were equal would run
  // past this, so the job has to treat more than enough as finished.
  PlantU32(job + kRoundsDone, 5);
  cm::RepeatedHashJobStep(job);
  EXPECT_EQ(rounds_hashed_, 0);
  EXPECT_EQ(ReadU32(job + kJobState), 5u);
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  // The digest does not stand for two rounds of this input, so storing it under key 2 would give
  // later jobs a wrong answer.
  EXPECT_EQ(ReadU32(kCache + kResultCount), 0u);
  DeleteJob(job, kOutput);
}

TEST_F(OnlineHashResultCacheTest, AJobAlreadyUnderwayAsksTheCacheNoMore) {
  const uint32_t call = BegunCall();
  const uint64_t now = on::strings::CurrentTime();
  const uint32_t job = NewJob(call, kOutput, {1, 1, 1, 1}, 3, kHasher, now);
  // This run finds the cache empty and does the first round; later runs have a round done and skip
  // the lookup.
  cm::RepeatedHashJobStep(job);
  EXPECT_EQ(ReadU32(job + kRoundsDone), 1u);
  // A result for the same rounds and input arrives meanwhile: the job goes on hashing its own.
  PlantBuffer(kBuffer, {1, 1, 1, 1});
  // Deliberately not the true digest {4, 4, 4, 4}, so the output shows whether the job took it
  // from the cache.
  PlantArray(kArray, {9, 9, 9, 9});
  cm::StoreHashResult(kCache, 3, kBuffer, kArray);
  so::PooledBufferDestroy(kBuffer);
  on::core_runtime::ByteArrayDestroy(kArray);
  cm::RepeatedHashJobStep(job);
  EXPECT_EQ(ReadU32(job + kRoundsDone), 2u);
  EXPECT_EQ(ReadU32(call + kState), kInProgress);
  cm::RepeatedHashJobStep(job);
  EXPECT_EQ(rounds_hashed_, 3);
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  EXPECT_EQ(ByteArrayContent(kOutput), (std::vector<uint8_t>{4, 4, 4, 4}));
  // On completion the job's own digest replaces the entry stored meanwhile under the same key.
  EXPECT_EQ(Lookup(3, {1, 1, 1, 1}), (std::vector<uint8_t>{4, 4, 4, 4}));
  DeleteJob(job, kOutput);
}

}  // namespace
