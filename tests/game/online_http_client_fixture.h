// OnlineHttpClientFixture: a framework test with libcurl's global state set up, which makes and
// deletes the framework's HTTP clients of either kind.
#pragma once

#include <cstdint>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/serialisation/serialisation_api.h"
#include "online/serialisation/serialisation_records.h"

class OnlineHttpClientFixture : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  }
  void TearDown() override {
    curl_global_cleanup();
    OnlineTest::TearDown();
  }

  // A new client of `kind` (polled or threaded) in a framework block.
  uint32_t NewClient(uint32_t kind) {
    namespace ser = tavo::online::serialisation;
    const bool polled = kind == ser::kPolledHttpClientKind;
    const uint32_t client = tavo::online::core_runtime::FrameworkNew(
        polled ? sizeof(ser::PolledHttpClientRecord) : sizeof(ser::ThreadedHttpClientRecord), 0, 0);
    if (polled) {
      ser::ConstructPolledHttpClient(client, 0);
    } else {
      ser::ConstructThreadedHttpClient(client, 0);
    }
    return client;
  }
  // The client's deleting destructor (slot 0 with flag 1).
  void Delete(uint32_t client) {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, client, 1);
  }
};
