// Several services on the one connection of the end-to-end run: the serving instance serves the
// id-mapping service (1,000 known ids) beside the thirty-method service and protocol 10; the
// client maps the 1,000 ids both ways through the id-mapping proxy while a client task of the
// thirty-method service is under way, and both end as they should.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_end_to_end_fixture.h"
#include "game/online_id_mapping_thousand_ids.h"
#include "online/protocol_types/id_mapping/id_mapping_proxy.h"
#include "online/protocol_types/id_mapping/id_mapping_service.h"
#include "online/remote_calls/client_tasks/client_tasks.h"

namespace end_to_end {
namespace {

namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;

class OnlineEndToEndServicesTest
    : public online_thousand_ids::ThousandIdsServer<OnlineEndToEndTest> {
 protected:
  void SetUp() override {
    OnlineEndToEndTest::SetUp();
    if (HasFatalFailure()) return;
    ServeThousandIds(Double(kFirstCaseDouble), Double(kFirstCaseDouble + 1));
    In(kClient, [&] { id_proxy_ = pt::CreateIdMappingProxy(0); });
    ASSERT_NE(id_proxy_, 0u);
    RegisterClient(id_proxy_, pt::kIdMappingProtocolId);  // the registry owns it
    BindToPair(id_proxy_);
    ids_ = Allocate(8);
    result_ = Allocate(8);
  }
  void TearDown() override {
    In(kClient, [&] {
      for (const uint32_t call : id_calls_)
        cp::DeleteClientCall(call, 1);
    });
    id_calls_.clear();
    StopServingThousandIds();
    OnlineEndToEndTest::TearDown();
  }
  // An id-mapping call of `method` with the containers, driven to its end (0 when not sent or not
  // ended within the bound).
  uint32_t MapAndWait(uint32_t method) {
    uint32_t call = 0;
    bool sent = false;
    In(kClient, [&] {
      call = tavo::online::core_runtime::FrameworkNew(96, 0, 0);
      cp::ConstructClientCall(call, 0);
      id_calls_.push_back(call);
      sent = method == 1 ? pt::CallMapLongIdsToShortIds(id_proxy_, call, ids_, result_)
                         : pt::CallMapShortIdsToLongIds(id_proxy_, call, ids_, result_);
    });
    if (!sent || !Run([&] { return ReadU32(call + kCallState) != kInProgress; })) return 0;
    return call;
  }

  uint32_t id_proxy_ = 0;
  uint32_t ids_ = 0, result_ = 0;
  std::vector<uint32_t> id_calls_;
};

TEST_F(OnlineEndToEndServicesTest, IdsAreMappedBothWaysWhileAThirtyMethodTaskRuns) {
  OnlineEndToEndTest::service_.SetOut(26, {s30::U32(0xCAFE0026)});
  const uint32_t caller = Caller();
  const uint32_t word = Place(0);
  ASSERT_TRUE(StartTask26(caller, word));
  online_thousand_ids::MapThousandIdsBothWays(
      known_, ids_, result_, [&](std::function<void()> step) { In(kClient, step); },
      [&](uint32_t method) { return MapAndWait(method); },
      [&](uint32_t call) { return ReadU32(call + kCallState); });
  ASSERT_TRUE(Run([&] { return Ended(caller); }));
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(ReadU32(word), 0xCAFE0026u);
  EXPECT_EQ(OnlineEndToEndTest::service_.CallsOf(26), 1u);
}

}  // namespace
}  // namespace end_to_end
