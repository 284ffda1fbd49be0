// libcurl's set-up for the framework: the once-made global set-up with the framework's memory,
// the memory functions' blocks, and the one share handle the open transports use.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/library_memory.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/strings/http/http_library_setup.h"
#include "online/strings/http/http_share_locks.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

// Transport records (the multi handle at +68), 0x100 apart.
constexpr uint32_t kTransports = 0x82600000;
constexpr uint32_t kMulti = 68;

class OnlineWebLibrarySetupTest : public OnlineTest {
 protected:
  uint32_t Transport(uint32_t n) const { return kTransports + 0x100 * n; }
  uint32_t MultiOf(uint32_t n) const { return ReadU32(Transport(n) + kMulti); }
};

TEST_F(OnlineWebLibrarySetupTest, TheFirstOpenMakesTheShareAndTheLastCloseTakesItDown) {
  EXPECT_FALSE(str::HttpShareReady());
  EXPECT_EQ(str::HttpShareHandle(), 0u);
  ASSERT_NE(str::HttpSetupLock(), 0u);
  EXPECT_NE(str::HttpSetupLock(), str::HttpShareLocks());

  str::HttpTransportOpen(Transport(0));
  EXPECT_TRUE(core::CurlMemoryFunctionsInstalled());
  EXPECT_TRUE(str::HttpShareReady());
  EXPECT_EQ(str::HttpShareUsers(), 1);
  const uint32_t share = str::HttpShareHandle();
  EXPECT_NE(core::CurlShareOf(share), nullptr);
  EXPECT_NE(core::CurlMultiOf(MultiOf(0)), nullptr);

  // A second open reuses the share and gets a multi handle of its own.
  str::HttpTransportOpen(Transport(1));
  EXPECT_EQ(str::HttpShareHandle(), share);
  EXPECT_EQ(str::HttpShareUsers(), 2);
  EXPECT_NE(core::CurlMultiOf(MultiOf(1)), nullptr);
  EXPECT_NE(MultiOf(1), MultiOf(0));

  // Closing one of two keeps the share.
  const uint32_t first_multi = MultiOf(0);
  str::HttpTransportClose(Transport(0));
  EXPECT_EQ(MultiOf(0), 0u);
  EXPECT_EQ(core::CurlMultiOf(first_multi), nullptr);
  EXPECT_TRUE(str::HttpShareReady());
  EXPECT_EQ(str::HttpShareUsers(), 1);
  EXPECT_NE(core::CurlShareOf(share), nullptr);

  // Closing the last takes it down; a later open makes a new one.
  str::HttpTransportClose(Transport(1));
  EXPECT_FALSE(str::HttpShareReady());
  EXPECT_EQ(str::HttpShareUsers(), 0);
  EXPECT_EQ(str::HttpShareHandle(), 0u);
  EXPECT_EQ(core::CurlShareOf(share), nullptr);
  str::HttpTransportOpen(Transport(2));
  EXPECT_TRUE(str::HttpShareReady());
  EXPECT_EQ(str::HttpShareUsers(), 1);
  EXPECT_NE(core::CurlShareOf(str::HttpShareHandle()), nullptr);
  str::HttpTransportClose(Transport(2));

  // A close too many never counts below 0.
  PlantU32(Transport(3) + kMulti, 0);
  str::HttpTransportClose(Transport(3));
  EXPECT_EQ(str::HttpShareUsers(), 0);
}

TEST_F(OnlineWebLibrarySetupTest, OpensAndClosesFromTwoThreadsKeepTheCount) {
  // One transport stays open throughout, so the share lives; each thread opens and closes its
  // own transport many times.
  str::HttpTransportOpen(Transport(0));
  const uint32_t share = str::HttpShareHandle();
  std::thread threads[2];
  for (uint32_t t = 0; t < 2; ++t) {
    threads[t] = std::thread([this, t, share] {
      vdk::runtime::GuestThreadScope guest;
      ASSERT_TRUE(guest.ok());
      for (int i = 0; i < 50; ++i) {
        str::HttpTransportOpen(Transport(1 + t));
        EXPECT_EQ(str::HttpShareHandle(), share);
        str::HttpTransportClose(Transport(1 + t));
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(str::HttpShareUsers(), 1);
  EXPECT_EQ(str::HttpShareHandle(), share);
  str::HttpTransportClose(Transport(0));
  EXPECT_EQ(str::HttpShareUsers(), 0);
  EXPECT_FALSE(str::HttpShareReady());
}

TEST_F(OnlineWebLibrarySetupTest, TheGlobalSetUpIsMadeOnceAndChecked) {
  EXPECT_TRUE(str::HttpLibraryInitOnce());
  EXPECT_TRUE(core::CurlMemoryFunctionsInstalled());
  EXPECT_TRUE(str::HttpLibraryInitOnce());  // made already: nothing further
  str::HttpLibraryExitCleanup();
  EXPECT_FALSE(core::CurlMemoryFunctionsInstalled());
  // Made once in this generation: a call after the clean-up does not make it again and answers
  // that libcurl is not set up.
  EXPECT_FALSE(str::HttpLibraryInitOnce());
  EXPECT_FALSE(core::CurlMemoryFunctionsInstalled());
}

TEST_F(OnlineWebLibrarySetupTest, TheMemoryFunctionsKeepTheSizeInFrontOfTheBytes) {
  EXPECT_EQ(str::HttpLibraryMalloc, &core::CurlMalloc);
  EXPECT_EQ(str::HttpLibraryFree, &core::CurlFree);
  EXPECT_EQ(str::HttpShareLockControl, &str::HttpShareLockByKind);
  const uint32_t block = str::HttpLibraryMalloc(10);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(ReadU32(block - 4), 10u);
  const uint32_t zeroed = str::HttpLibraryCalloc(3, 4);
  ASSERT_NE(zeroed, 0u);
  EXPECT_EQ(ReadU32(zeroed - 4), 12u);
  EXPECT_EQ(ReadBytes(zeroed, 12), std::vector<uint8_t>(12, 0));
  str::HttpLibraryFree(0);  // nothing
  str::HttpLibraryFree(block);
  str::HttpLibraryFree(zeroed);
}

}  // namespace
