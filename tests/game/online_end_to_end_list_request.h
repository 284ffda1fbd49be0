// The first step of a session's web request task run by the case itself, so that the list
// request trusts the test certificate (online_https_peer.h) before it is sent: the request
// task's HTTP client (+92), that client's newest request (its next id +88, minus one), the
// request's easy handle (+4). Called in the client instance.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_https_peer.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/serialisation/http/http_clients.h"

namespace end_to_end {

inline void StartTrustedListRequest(uint32_t task) {
  constexpr uint32_t kTaskClient = 92, kClientNextId = 88, kRequestEasy = 4;
  const auto word = [](uint32_t at) { return static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(at)); };
  tavo::online::remote_calls::StartWebRequestStep(task);
  const uint32_t client = word(task + kTaskClient);
  ASSERT_NE(client, 0u);
  const uint32_t request =
      tavo::online::serialisation::FindHttpRequest(client, word(client + kClientNextId) - 1);
  ASSERT_NE(request, 0u);
  HttpsTestCertificate::TrustOn(tavo::online::core_runtime::CurlEasyOf(word(request + kRequestEasy)));
}

}  // namespace end_to_end
