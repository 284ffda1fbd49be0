// The HTTP share locks: the DNS kind on element 1, every other kind on element 0, element 2 by
// index only, nothing while locking is disabled, and libcurl taking them through its share.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/strings/http/http_share_locks.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;

class HttpShareLocksTest : public OnlineTest {
 protected:
  // The recursion count of element i's critical section (lock objects of 20 bytes).
  uint32_t Held(uint32_t i) const {
    return ReadU32(ReadU32(strings::HttpShareLocks() + 20 * i) + 20);
  }
};

TEST_F(HttpShareLocksTest, TheThreeLocksAreLockObjectsMadeOnce) {
  const uint32_t locks = strings::HttpShareLocks();
  ASSERT_NE(locks, 0u);
  EXPECT_EQ(strings::HttpShareLocks(), locks);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_NE(ReadU32(locks + 20 * i), 0u);
    EXPECT_EQ(ReadU32(locks + 20 * i + 8), 0u);  // tag
  }
}

TEST_F(HttpShareLocksTest, TheDnsKindTakesElementOneAndEveryOtherKindElementZero) {
  struct Case {
    uint32_t kind;
    uint32_t element;
  };
  for (const Case c : {Case{3, 1}, Case{1, 0}, Case{2, 0}, Case{4, 0}, Case{5, 0}}) {
    for (uint32_t access : {1u, 2u}) {  // shared or single: the same
      strings::HttpShareLock(0, c.kind, access, 0x1234);
      EXPECT_EQ(Held(c.element), 1u) << c.kind;
      EXPECT_EQ(Held(1 - c.element), 0u) << c.kind;
      EXPECT_EQ(Held(2), 0u);
      strings::HttpShareUnlock(0, c.kind, 0x1234);
      EXPECT_EQ(Held(c.element), 0u) << c.kind;
    }
  }
}

TEST_F(HttpShareLocksTest, ElementTwoIsReachedByIndexAndIndexesPastTheThreeAreRefused) {
  strings::HttpShareLockByIndex(0, 2, 1);
  EXPECT_EQ(Held(2), 1u);
  strings::HttpShareLockByIndex(0, 2, 0x100);  // the low byte decides: a leave
  EXPECT_EQ(Held(2), 0u);
  strings::HttpShareLockByIndex(0, 3, 1);
  strings::HttpShareLockByIndex(0, 0xFFFFFFFF, 1);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(Held(i), 0u);
}

TEST_F(HttpShareLocksTest, WithLockingDisabledNoStepIsTaken) {
  core::DisableFrameworkLocking();
  strings::HttpShareLock(0, 3, 2, 0);
  strings::HttpShareLockByIndex(0, 0, 1);
  core::EnableFrameworkLocking();
  EXPECT_EQ(Held(0), 0u);
  EXPECT_EQ(Held(1), 0u);
}

TEST_F(HttpShareLocksTest, LibcurlTakesAndLeavesTheLocksThroughItsShare) {
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  CURLSH* share = curl_share_init();
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &strings::HttpShareLockCallback),
            CURLSHE_OK);
  EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &strings::HttpShareUnlockCallback),
            CURLSHE_OK);
  EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS), CURLSHE_OK);
  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_SHARE, share), CURLE_OK);  // takes the share's lock
  EXPECT_EQ(Held(0), 0u);
  EXPECT_EQ(Held(1), 0u);
  // Held by another thread, the share's lock keeps libcurl waiting until it is left.
  strings::HttpShareLockByKind(1, 0, 1);
  std::atomic<bool> detached{false};
  std::thread other([&] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    detached = curl_easy_setopt(easy, CURLOPT_SHARE, nullptr) == CURLE_OK;
  });
  // Element 0's lock count is 0 while this thread alone holds it and 1 once libcurl waits for it.
  const uint32_t section = ReadU32(strings::HttpShareLocks());
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!detached && static_cast<int32_t>(ReadU32(section + 16)) < 1 &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::yield();
  EXPECT_FALSE(detached);
  strings::HttpShareLockByKind(1, 0, 0);
  other.join();
  EXPECT_TRUE(detached);
  curl_easy_cleanup(easy);
  EXPECT_EQ(curl_share_cleanup(share), CURLSHE_OK);
  curl_global_cleanup();
}

}  // namespace
