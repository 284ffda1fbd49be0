// Sound locks: recursive critical sections in sound memory, the guard on a holder's address,
// and the holder member that tolerates a missing block.
#include <atomic>
#include <thread>

#include <vdkruntime/guest_thread_scope.h>

#include "sound/framework/memory/sound_locks_api.h"
#include "sound_memory_fixture.h"
#include "support/log_capture.h"

namespace tavo::sound::framework {
namespace {

using SoundLocksTest = SoundMemoryTest;

// The holder sits at the start of scratch and the guards begin 0x10 bytes above it, so writing a
// guard's word cannot disturb the holder's lock field.
constexpr uint32_t kHolder = SoundMemoryTest::kScratch;
constexpr uint32_t kGuard = SoundMemoryTest::kScratch + 0x10;

// The lock's try-enter answer on another guest thread.
uint32_t TryEnterElsewhere(uint32_t lock) {
  // 99 is neither answer of try-enter, so a guest scope that fails to open makes the caller's
  // comparison with 0 or 1 fail instead of passing by chance.
  uint32_t answer = 99;
  // The section is recursive for its owner, so a try on the test's own thread would succeed even
  // while the lock is held. Only a second thread can tell held from free.
  std::thread other([&] {
    vdk::runtime::GuestThreadScope guest;
    if (!guest.ok()) return;
    answer = kSoundLockTryEnter(lock);
    // A successful try must be undone on the same thread. Otherwise the lock would stay owned by a
    // thread that has ended, and the next probe would report it as held.
    if (answer != 0) kSoundLockLeave(lock);
  });
  // The thread writes the local answer by reference, so it has to finish before the value is read
  // and returned.
  other.join();
  return answer;
}

TEST_F(SoundLocksTest, ALockIsARecursiveCriticalSectionInSoundMemory) {
  const uint32_t lock = kCreateSoundLock();
  ASSERT_NE(lock, 0u);
  EXPECT_TRUE(IsLive(lock));
  EXPECT_EQ(ReadU32(lock + 16), 0xFFFFFFFFu);  // the section's lock count: free
  kSoundLockEnter(lock);
  // This is the second enter by the owner, so it takes two leaves to release the lock: the probe
  // still gets 0 after the first and gets 1 after the second.
  EXPECT_EQ(kSoundLockTryEnter(lock), 1u);  // the owner enters again
  EXPECT_EQ(TryEnterElsewhere(lock), 0u);
  kSoundLockLeave(lock);
  EXPECT_EQ(TryEnterElsewhere(lock), 0u);  // still held once
  kSoundLockLeave(lock);
  EXPECT_EQ(TryEnterElsewhere(lock), 1u);
  kFreeSoundLock(lock);
  EXPECT_FALSE(IsLive(lock));
}

TEST_F(SoundLocksTest, ARefusedBlockGivesNoLockAndEveryOperationToleratesIt) {
  RefuseSoundAlloc();
  const tavo::test::LogCapture log;
  EXPECT_EQ(kCreateSoundLock(), 0u);
  EXPECT_EQ(refused_size_, 28u);
  // A lock address of 0 stands for a lock that could not be created. Enter, leave and free return
  // quietly, while try-enter answers 0, the same answer a lock held by another thread gives.
  kSoundLockEnter(0);
  EXPECT_EQ(kSoundLockTryEnter(0), 0u);
  kSoundLockLeave(0);
  kFreeSoundLock(0);
  EXPECT_FALSE(log.Contains("no critical section"));  // nothing reached the kernel

  const vdk::GuestPtr<SoundLockHolder> holder(kHolder);
  SoundLockHolderCreate(holder);
  // Creation has no result to check; the refusal shows only as 0 in the holder's field, which is
  // what HasLock reports.
  EXPECT_EQ(holder->lock, 0u);
  EXPECT_EQ(SoundLockHolderHasLock(holder), 0u);
  SoundLockHolderEnter(holder);
  EXPECT_EQ(SoundLockHolderTryEnter(holder), 0u);
  SoundLockHolderLeave(holder);
  SoundLockHolderFree(holder);
}

TEST_F(SoundLocksTest, AHolderOwnsItsBlockAndForwardsToIt) {
  const vdk::GuestPtr<SoundLockHolder> holder(kHolder);
  SoundLockHolderCreate(holder);
  const uint32_t lock = holder->lock;
  ASSERT_NE(lock, 0u);
  EXPECT_EQ(SoundLockHolderHasLock(holder), 1u);
  EXPECT_EQ(SoundLockHolderTryEnter(holder), 1u);
  EXPECT_EQ(TryEnterElsewhere(lock), 0u);
  // The holder's try-enter above already counts as one entry, so this enter makes two. The first
  // leave keeps the lock held, and the second one frees it.
  SoundLockHolderEnter(holder);
  SoundLockHolderLeave(holder);
  EXPECT_EQ(TryEnterElsewhere(lock), 0u);
  SoundLockHolderLeave(holder);
  EXPECT_EQ(TryEnterElsewhere(lock), 1u);
  SoundLockHolderFree(holder);
  EXPECT_FALSE(IsLive(lock));
  // A nonzero field therefore does not prove that the lock is alive once the holder has been
  // freed.
  EXPECT_EQ(holder->lock, lock);  // the field keeps its value
}

TEST_F(SoundLocksTest, NestedGuardsEnterAndLeaveTheHoldersLock) {
  const vdk::GuestPtr<SoundLockHolder> holder(kHolder);
  SoundLockHolderCreate(holder);
  const uint32_t lock = holder->lock;
  const vdk::GuestPtr<SoundLockGuard> outer(kGuard);
  // A guard is one guest word holding the holder's address, so the second one fits 4 bytes after
  // the first.
  const vdk::GuestPtr<SoundLockGuard> inner(kGuard + 4);
  SoundLockGuardConstruct(outer, holder);
  EXPECT_EQ(outer->holder, kHolder);
  SoundLockGuardConstruct(inner, holder);
  EXPECT_EQ(TryEnterElsewhere(lock), 0u);
  SoundLockGuardDestruct(inner);
  EXPECT_EQ(TryEnterElsewhere(lock), 0u);
  SoundLockGuardDestruct(outer);
  EXPECT_EQ(TryEnterElsewhere(lock), 1u);
  // The holder is freed last, because a guard's destruction reaches the lock through the holder's
  // address.
  SoundLockHolderFree(holder);
}

TEST_F(SoundLocksTest, AGuardOnAHolderOfZeroOnlyStoresTheAddress) {
  PlantU32(kHolder, 0);
  const vdk::GuestPtr<SoundLockGuard> guard(kGuard);
  // Two cases without a lock are covered: a real holder whose lock field is 0, and a holder
  // address of 0. Both store the address as given, and destruction then has nothing to leave.
  SoundLockGuardConstruct(guard, vdk::GuestPtr<SoundLockHolder>(kHolder));
  EXPECT_EQ(guard->holder, kHolder);
  SoundLockGuardDestruct(guard);
  SoundLockGuardConstruct(guard, vdk::GuestPtr<SoundLockHolder>(0));
  EXPECT_EQ(guard->holder, 0u);
  SoundLockGuardDestruct(guard);
}

}  // namespace
}  // namespace tavo::sound::framework
