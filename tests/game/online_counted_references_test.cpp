// Atomic words and counted references: wrap-around, compare-exchange, the reference pair's single
// self-destruction, the reference word's operations, and two threads exchanging one word against
// a host model of every object's references.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <vdk/trace.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/call_handlers/utilities/atomic_words.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/online_methods.h"

namespace {

namespace ch = tavo::online::call_handlers;

constexpr uint32_t kWord = 0x82600000;
constexpr uint32_t kRefA = 0x82600010;
constexpr uint32_t kRefB = 0x82600014;
constexpr uint32_t kTable = 0x82600100;    // slot 1: the self-destruction double
constexpr uint32_t kObjects = 0x82610000;  // counted objects, 8 bytes each: class, count
constexpr uint32_t kObjectCount = 4096;
constexpr uint32_t kSelfDestroy =
    tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(62);

// A taker held inside its acquisition, between its reading of the word and its counting (the
// compare-exchange's entry), until another thread has emptied the word or, when that thread
// cannot get on meanwhile, for a second.
struct HeldAcquisition {
  std::mutex mutex;
  std::condition_variable changed;
  bool taker_held = false;
  bool emptied = false;
};
HeldAcquisition* g_held = nullptr;
thread_local bool t_taker = false;

void HoldTheTaker(const char* name, vdk::PPCContext* /*ctx*/) {
  if (!t_taker || g_held == nullptr || std::strcmp(name, "AtomicCompareExchangeWord") != 0)
    return;
  t_taker = false;
  std::unique_lock lock(g_held->mutex);
  g_held->taker_held = true;
  g_held->changed.notify_all();
  g_held->changed.wait_for(lock, std::chrono::seconds(1), [] { return g_held->emptied; });
}

class CountedReferencesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kTable + 4, kSelfDestroy);
    RegisterDouble<void(uint32_t)>(kSelfDestroy, [this](uint32_t object) {
      const uint32_t index = (object - kObjects) / 8;
      // Destroyed only once its count is 0 (the word is read here by the destroying thread).
      if (ReadU32(object + 4) != 0) bad_destructions_.fetch_add(1);
      destructions_[index].fetch_add(1);
    });
  }
  uint32_t Object(uint32_t index, uint32_t count) {
    const uint32_t object = kObjects + 8 * index;
    PlantU32(object, kTable);
    PlantU32(object + 4, count);
    return object;
  }
  uint32_t Count(uint32_t object) { return ReadU32(object + 4); }
  uint32_t Destroyed(uint32_t object) { return destructions_[(object - kObjects) / 8].load(); }

  std::array<std::atomic<uint32_t>, kObjectCount> destructions_{};
  std::atomic<uint32_t> bad_destructions_{0};
};

TEST_F(CountedReferencesTest, AtomicWords) {
  PlantU32(kWord, 0x7FFFFFFF);
  EXPECT_EQ(ch::AtomicIncrementWord(kWord), static_cast<int32_t>(0x80000000));
  EXPECT_EQ(ReadU32(kWord), 0x80000000u);
  PlantU32(kWord, 0);
  EXPECT_EQ(ch::AtomicDecrementWord(kWord), -1);
  EXPECT_EQ(ReadU32(kWord), 0xFFFFFFFFu);

  PlantU32(kWord, 5);
  EXPECT_EQ(ch::AtomicCompareExchangeWord(kWord, 4, 9), 5);  // mismatch: unchanged
  EXPECT_EQ(ReadU32(kWord), 5u);
  EXPECT_EQ(ch::AtomicCompareExchangeWord(kWord, 5, 9), 5);
  EXPECT_EQ(ReadU32(kWord), 9u);
  EXPECT_EQ(ch::AtomicExchangeWord(kWord, 0x12345678), 9u);
  EXPECT_EQ(ReadU32(kWord), 0x12345678u);
}

TEST_F(CountedReferencesTest, TheReleaseThatReachesZeroDestroysOnce) {
  const uint32_t object = Object(0, 2);
  EXPECT_EQ(ch::CountedAddRef(object), object);
  EXPECT_EQ(Count(object), 3u);
  ch::CountedRelease(object);
  ch::CountedRelease(object);
  EXPECT_EQ(Count(object), 1u);
  EXPECT_EQ(Destroyed(object), 0u);
  ch::CountedRelease(object);
  EXPECT_EQ(Count(object), 0u);
  EXPECT_EQ(Destroyed(object), 1u);
  EXPECT_EQ(bad_destructions_.load(), 0u);
}

TEST_F(CountedReferencesTest, InitAcquireAndExchange) {
  PlantU32(kRefA, 0xDEADBEEF);
  EXPECT_EQ(ch::InitCountedRef(kRefA, 0), kRefA);
  EXPECT_EQ(ReadU32(kRefA), 0u);
  EXPECT_EQ(ch::AcquireCountedRef(kRefA), 0u);
  ch::ExchangeCountedRef(kRefA);  // empty: nothing
  EXPECT_EQ(ReadU32(kRefA), 0u);

  const uint32_t object = Object(1, 1);
  ch::InitCountedRef(kRefA, object);
  EXPECT_EQ(ReadU32(kRefA), object);
  EXPECT_EQ(Count(object), 2u);
  EXPECT_EQ(ch::AcquireCountedRef(kRefA), object);
  EXPECT_EQ(Count(object), 3u);
  ch::CountedRelease(object);  // the acquired reference and the creator's
  ch::CountedRelease(object);
  EXPECT_EQ(Destroyed(object), 0u);
  ch::ExchangeCountedRef(kRefA);  // the only reference left
  EXPECT_EQ(ReadU32(kRefA), 0u);
  EXPECT_EQ(Destroyed(object), 1u);
}

TEST_F(CountedReferencesTest, Assignment) {
  const uint32_t first = Object(2, 1);
  const uint32_t second = Object(3, 1);
  ch::InitCountedRef(kRefA, first);   // first: 2
  ch::InitCountedRef(kRefB, first);   // first: 3
  EXPECT_EQ(ch::AssignCountedRef(kRefA, kRefA), kRefA);
  EXPECT_EQ(ch::AssignCountedRef(kRefA, kRefB), kRefA);  // same object: nothing moves
  EXPECT_EQ(Count(first), 3u);

  ch::InitCountedRef(kRefB, second);  // the word taken as fresh: first keeps kRefB's count
  EXPECT_EQ(Count(second), 2u);
  ch::AssignCountedRef(kRefA, kRefB);
  EXPECT_EQ(ReadU32(kRefA), second);
  EXPECT_EQ(Count(second), 3u);
  EXPECT_EQ(Count(first), 2u);

  PlantU32(kWord, 0);  // an empty source empties the destination
  ch::AssignCountedRef(kRefA, kWord);
  EXPECT_EQ(ReadU32(kRefA), 0u);
  EXPECT_EQ(Count(second), 2u);
  EXPECT_EQ(Destroyed(first) + Destroyed(second), 0u);
}

TEST_F(CountedReferencesTest, HandingOutAnEntrysObjectRaisesItsCountByOne) {
  const uint32_t object = Object(4, 1);
  PlantU32(kRefB, 0);                  // the caller's word
  ch::InitCountedRef(kRefA, object);   // the temporary
  ch::AssignCountedRef(kRefB, kRefA);
  ch::ExchangeCountedRef(kRefA);
  EXPECT_EQ(ReadU32(kRefB), object);
  EXPECT_EQ(Count(object), 2u);
}

TEST_F(CountedReferencesTest, TwoThreadsExchangingOneWordLoseAndDoubleNoReference) {
  // One thread publishes new objects into the shared word; the other takes references out of it,
  // drops them and now and then empties the word. Model: every object starts with its creator's
  // reference, which the creator drops once the object is published; so every object ends
  // destroyed exactly once, and never while a reference is taken out of the word.
  constexpr uint32_t kRounds = kObjectCount - 8;
  const uint32_t shared = kRefA;
  PlantU32(shared, 0);
  std::atomic<bool> done{false};
  std::atomic<uint32_t> acquired_dead{0};
  std::atomic<uint32_t> taken{0};

  std::thread publisher([&] {
    vdk::runtime::GuestThreadScope guest;
    const uint32_t temporary = kRefB;
    for (uint32_t i = 0; i < kRounds; ++i) {
      const uint32_t object = Object(8 + i, 1);
      ch::InitCountedRef(temporary, object);
      ch::AssignCountedRef(shared, temporary);
      ch::ExchangeCountedRef(temporary);
      ch::CountedRelease(object);
    }
    done.store(true);
  });
  std::thread taker([&] {
    vdk::runtime::GuestThreadScope guest;
    for (uint32_t i = 0; !done.load() || i < 16 || taken.load() == 0; ++i) {
      const uint32_t object = ch::AcquireCountedRef(shared);
      if (object != 0) {
        taken.fetch_add(1);
        if (Destroyed(object) != 0 || Count(object) == 0) acquired_dead.fetch_add(1);
        ch::CountedRelease(object);
      }
      // The word is emptied only once something was taken: the publisher's last object stays
      // until the taker has had it, however the two threads are scheduled.
      if (i % 7 == 0 && taken.load() != 0) ch::ExchangeCountedRef(shared);
    }
  });
  publisher.join();
  taker.join();
  ch::ExchangeCountedRef(shared);

  EXPECT_EQ(acquired_dead.load(), 0u);
  EXPECT_EQ(bad_destructions_.load(), 0u);
  for (uint32_t i = 0; i < kRounds; ++i) {
    const uint32_t object = kObjects + 8 * (8 + i);
    ASSERT_EQ(Destroyed(object), 1u) << i;
    ASSERT_EQ(Count(object), 0u) << i;
  }
  EXPECT_GT(taken.load(), 0u);
}

TEST_F(CountedReferencesTest, TwoThreadsAssigningBothWaysKeepEveryCountEqualToItsHolders) {
  // Each thread keeps a word of its own; every round it makes an object, holds it in its word
  // (the creator's reference dropped at once), publishes it into the shared word, takes a
  // reference out of the shared word and drops it, copies the shared word back into its own and
  // now and then empties the shared word. Model: an object's count is the number of words that
  // hold it; so at the end the objects held have exactly that count and every other object was
  // destroyed once, never while a taken reference was out.
  constexpr uint32_t kRounds = 2000;
  constexpr uint32_t kShared = 0x82600020;
  constexpr uint32_t kOwn[2] = {0x82600024, 0x82600028};
  constexpr uint32_t kFirstIndex[2] = {8, 8 + kRounds + 16};
  PlantU32(kShared, 0);
  PlantU32(kOwn[0], 0);
  PlantU32(kOwn[1], 0);
  std::atomic<uint32_t> taken_dead{0};
  std::atomic<uint32_t> started{0};

  const auto work = [&](uint32_t side) {
    vdk::runtime::GuestThreadScope guest;
    started.fetch_add(1);
    while (started.load() < 2) {
    }
    const uint32_t own = kOwn[side];
    for (uint32_t i = 0; i < kRounds; ++i) {
      const uint32_t object = Object(kFirstIndex[side] + i, 1);
      ch::ExchangeCountedRef(own);
      ch::InitCountedRef(own, object);
      ch::CountedRelease(object);
      ch::AssignCountedRef(kShared, own);
      if (const uint32_t got = ch::AcquireCountedRef(kShared); got != 0) {
        if (Destroyed(got) != 0 || Count(got) == 0) taken_dead.fetch_add(1);
        ch::CountedRelease(got);
      }
      ch::AssignCountedRef(own, kShared);
      if (i % 5 == side) ch::ExchangeCountedRef(kShared);
    }
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  first.join();
  second.join();

  EXPECT_EQ(taken_dead.load(), 0u);
  EXPECT_EQ(bad_destructions_.load(), 0u);
  const uint32_t words[] = {kShared, kOwn[0], kOwn[1]};
  const auto holders = [&](uint32_t object) {
    uint32_t n = 0;
    for (const uint32_t word : words) n += ReadU32(word) == object ? 1 : 0;
    return n;
  };
  for (const uint32_t side : {0u, 1u}) {
    for (uint32_t i = 0; i < kRounds; ++i) {
      const uint32_t object = kObjects + 8 * (kFirstIndex[side] + i);
      const uint32_t held = holders(object);
      ASSERT_EQ(Count(object), held) << side << " " << i;
      ASSERT_EQ(Destroyed(object), held == 0 ? 1u : 0u) << side << " " << i;
    }
  }
  for (const uint32_t word : words) ch::ExchangeCountedRef(word);
  for (const uint32_t side : {0u, 1u}) {
    for (uint32_t i = 0; i < kRounds; ++i) {
      const uint32_t object = kObjects + 8 * (kFirstIndex[side] + i);
      ASSERT_EQ(Destroyed(object), 1u) << side << " " << i;
      ASSERT_EQ(Count(object), 0u) << side << " " << i;
    }
  }
}

TEST_F(CountedReferencesTest, AnAcquisitionNeverCountsAnObjectTheWordGaveUpMeanwhile) {
  // The word holds the object's only reference. The taker reads the word and the count (1) and is
  // held before it counts; another thread empties the word, which drops the last reference, and
  // the destruction hands the block to a new object of count 1 (what the taker read). The taker
  // must answer the object while the word still held it (the emptier waiting), never the block's
  // new object.
  constexpr uint32_t kReusingTable = 0x82600180;
  constexpr uint32_t kReusingDestroy =
      tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(60);
  std::atomic<uint32_t> destroyed{0};
  PlantU32(kReusingTable + 4, kReusingDestroy);
  RegisterDouble<void(uint32_t)>(kReusingDestroy, [&](uint32_t object) {
    destroyed.fetch_add(1);
    PlantU32(object + 4, 1);  // the block's next object
  });
  const uint32_t object = kObjects;
  PlantU32(object, kReusingTable);
  PlantU32(object + 4, 1);
  ch::InitCountedRef(kRefA, object);
  ch::CountedRelease(object);
  ASSERT_EQ(Count(object), 1u);

  HeldAcquisition held;
  g_held = &held;
  vdk::trace::SetProbeHook(&HoldTheTaker);
  uint32_t got = 0;
  uint32_t destroyed_when_got = 0;
  std::thread taker([&] {
    vdk::runtime::GuestThreadScope guest;
    t_taker = true;
    got = ch::AcquireCountedRef(kRefA);
    destroyed_when_got = destroyed.load();
  });
  std::thread emptier([&] {
    vdk::runtime::GuestThreadScope guest;
    {
      std::unique_lock lock(held.mutex);
      ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(30),
                                        [&] { return held.taker_held; }));
    }
    ch::ExchangeCountedRef(kRefA);
    const std::lock_guard lock(held.mutex);
    held.emptied = true;
    held.changed.notify_all();
  });
  taker.join();
  emptier.join();
  vdk::trace::SetProbeHook(nullptr);
  g_held = nullptr;

  EXPECT_EQ(got, object);
  EXPECT_EQ(destroyed_when_got, 0u);
  EXPECT_EQ(destroyed.load(), 0u);  // the taker's reference outlived the word's
  EXPECT_EQ(ReadU32(kRefA), 0u);
  EXPECT_EQ(Count(object), 1u);
  ch::CountedRelease(object);
  EXPECT_EQ(destroyed.load(), 1u);
}

}  // namespace
