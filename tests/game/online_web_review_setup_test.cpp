// A transport's teardown closes only a multi handle: a record whose multi word names another
// libcurl handle (a transfer's, the process-wide share) leaves that handle open.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/strings/http/http_library_setup.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

// Transport records (the multi handle at +68), 0x100 apart.
constexpr uint32_t kTransports = 0x82600000;
constexpr uint32_t kMulti = 68;

class OnlineWebReviewSetupTest : public OnlineTest {
 protected:
  uint32_t Transport(uint32_t n) const { return kTransports + 0x100 * n; }
};

TEST_F(OnlineWebReviewSetupTest, ATeardownClosesNoHandleOfAnotherKind) {
  str::HttpTransportOpen(Transport(0));
  str::HttpTransportOpen(Transport(1));
  const uint32_t share = str::HttpShareHandle();
  ASSERT_NE(core::CurlShareOf(share), nullptr);
  const uint32_t easy = core::NewCurlEasyHandle();
  ASSERT_NE(easy, 0u);
  const uint32_t multis[] = {ReadU32(Transport(0) + kMulti), ReadU32(Transport(1) + kMulti)};

  // Transport 0's word names the share, transport 1's the transfer's easy handle.
  PlantU32(Transport(0) + kMulti, share);
  str::HttpTransportClose(Transport(0));
  EXPECT_EQ(ReadU32(Transport(0) + kMulti), 0u);
  EXPECT_EQ(str::HttpShareUsers(), 1);
  EXPECT_NE(core::CurlShareOf(share), nullptr);  // transport 1 still uses it
  PlantU32(Transport(1) + kMulti, easy);
  str::HttpTransportClose(Transport(1));  // the last user: the share goes as the count says
  EXPECT_EQ(ReadU32(Transport(1) + kMulti), 0u);
  EXPECT_NE(core::CurlEasyOf(easy), nullptr);
  EXPECT_EQ(str::HttpShareUsers(), 0);
  EXPECT_FALSE(str::HttpShareReady());

  EXPECT_TRUE(core::CloseCurlHandle(easy));
  for (const uint32_t multi : multis)
    EXPECT_TRUE(core::CloseCurlHandle(multi));  // still open: nothing closed them
}

}  // namespace
