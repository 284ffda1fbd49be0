// libcurl handles in the handle table and the HTTP transfer group's locked
// multi operations (nothing is transferred: the easy handle has no address, so
// libcurl finishes it at once).
#include <cstdint>
#include <memory>
#include <string_view>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdkruntime/kernel/handles.h>

#include "game/online_fixture.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/core_runtime/http/transfer_group.h"
#include "online/core_runtime/locks/framework_lock.h"

namespace {

namespace core = tavo::online::core_runtime;

// Checks that numeric handles stand for libcurl easy, multi and share objects, and that the group
// operations find their multi handle through a planted memory block. The group cases run in a
// fixed order: build the lock, store the multi handle, add, perform, read the message, remove,
// then close. Each operation takes the group's address, so the words planted there are the state
// the calls share.
constexpr uint32_t kGroup = 0x82600000;  // lock at +48, multi handle at +68, running at +72
constexpr uint32_t kQueued = 0x82600100;

// A valid table entry that holds no libcurl object, so a refusal must come from its kind and not
// from a missing handle.
class OtherObject final : public vdk::kernel::KernelObject {
 public:
  std::string_view KindName() const override { return "other"; }
};

class HttpTransferGroupTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // An explicit initialisation, balanced in TearDown, so that no implicit one
    // outlives the case.
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  }
  void TearDown() override {
    curl_global_cleanup();
    OnlineTest::TearDown();
  }
};

TEST_F(HttpTransferGroupTest, HandlesNameTheirLibcurlHandlesUntilClosed) {
  const uint32_t easy = core::NewCurlEasyHandle();
  const uint32_t multi = core::NewCurlMultiHandle();
  const uint32_t share = core::NewCurlShareHandle();
  ASSERT_NE(easy, 0u);
  ASSERT_NE(multi, 0u);
  ASSERT_NE(share, 0u);
  EXPECT_NE(core::CurlEasyOf(easy), nullptr);
  EXPECT_EQ(core::CurlMultiOf(easy), nullptr);  // another kind
  EXPECT_NE(core::CurlMultiOf(multi), nullptr);
  EXPECT_NE(core::CurlShareOf(share), nullptr);
  EXPECT_EQ(core::CurlEasyOf(0x12345678), nullptr);

  EXPECT_TRUE(core::CloseCurlHandle(easy));
  // The first close took the number out of the table, so a repeat reports false and the lookup
  // below gives null.
  EXPECT_FALSE(core::CloseCurlHandle(easy));
  EXPECT_EQ(core::CurlEasyOf(easy), nullptr);
  EXPECT_TRUE(core::CloseCurlHandle(multi));
  EXPECT_TRUE(core::CloseCurlHandle(share));
}

TEST_F(HttpTransferGroupTest, TheGroupAddsPerformsReadsAndRemovesUnderItsLock) {
  core::CriticalSectionHolderInit(kGroup + 48);
  const uint32_t multi = core::NewCurlMultiHandle();
  const uint32_t easy = core::NewCurlEasyHandle();
  PlantU32(kGroup + 68, multi);
  // A nonzero start value, so that the 0 read after the perform call proves the running count was
  // written.
  PlantU32(kGroup + 72, 0xFFFFFFFF);

  EXPECT_EQ(core::HttpMultiAdd(kGroup, easy), CURLM_OK);
  EXPECT_EQ(core::HttpMultiAdd(kGroup, easy), CURLM_ADDED_ALREADY);
  long response = -1;
  EXPECT_EQ(core::HttpMultiGetInfo(kGroup, easy, CURLINFO_RESPONSE_CODE, &response), CURLE_OK);
  EXPECT_EQ(response, 0);

  EXPECT_EQ(core::HttpMultiPerform(kGroup), CURLM_OK);
  EXPECT_EQ(ReadU32(kGroup + 72),
            0u);  // the transfer without an address is over
  PlantU32(kQueued, 0xFFFFFFFF);
  // The message belongs to libcurl and lasts only until the easy handle is removed, so its fields
  // are read before HttpMultiRemove.
  const CURLMsg* message = core::HttpMultiInfoRead(kGroup, kQueued);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->msg, CURLMSG_DONE);
  EXPECT_NE(message->data.result, CURLE_OK);
  EXPECT_EQ(ReadU32(kQueued), 0u);
  // The one message is already taken, and a count address of 0 is accepted.
  EXPECT_EQ(core::HttpMultiInfoRead(kGroup, 0), nullptr);

  EXPECT_EQ(core::HttpMultiRemove(kGroup, easy), CURLM_OK);
  EXPECT_EQ(ReadU32(ReadU32(kGroup + 48) + 16),
            0xFFFFFFFFu);  // the lock left free

  // Unknown handles are refused without libcurl.
  EXPECT_EQ(core::HttpMultiAdd(kGroup, 0x12345678), CURLM_BAD_EASY_HANDLE);
  EXPECT_EQ(core::HttpMultiGetInfo(kGroup, 0x12345678, CURLINFO_RESPONSE_CODE, &response),
            CURLE_BAD_FUNCTION_ARGUMENT);
  EXPECT_TRUE(core::CloseCurlHandle(easy));
  EXPECT_TRUE(core::CloseCurlHandle(multi));
  // The group still stores the closed multi handle's number, which no longer resolves.
  EXPECT_EQ(core::HttpMultiPerform(kGroup), CURLM_BAD_HANDLE);
  // Both handles are closed here, and the multi handle's error is the one reported.
  EXPECT_EQ(core::HttpMultiRemove(kGroup, easy), CURLM_BAD_HANDLE);
  EXPECT_EQ(core::HttpMultiInfoRead(kGroup, 0), nullptr);
}

TEST_F(HttpTransferGroupTest, ClosingAHandleOfAnotherKindIsRefused) {
  const uint32_t other = vdk::kernel::HandleTable::Get().Insert(std::make_shared<OtherObject>());
  EXPECT_FALSE(core::CloseCurlHandle(other));
  // Succeeds only if the refused close left the entry in place.
  EXPECT_TRUE(vdk::kernel::HandleTable::Get().Close(other));
}

}  // namespace
