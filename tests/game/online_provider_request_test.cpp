// A request handed to a request provider and the call forwarded to the inner object, with doubles
// behind the provider's method slots.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/members/inner_forwarder.h"
#include "online/core_runtime/members/provider_request.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;

using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// The last entries of the collections-and-values run of the core runtime are not given to a
// method: free for the doubles here.
constexpr uint32_t kDouble(uint32_t i) {
  // Entry i sits at 56 + i of the run, so each index gives a double its own address; 0 to 2 serve
  // the fixture and 3 the forwarding test.
  return MethodRun(43, MethodGroup::kCollectionsAndValues).Address(56 + i);
}

class ProviderRequestTest : public OnlineTest {
 protected:
  static constexpr uint32_t kHolder = 0x82600200;
  static constexpr uint32_t kProvider = 0x82600300;
  static constexpr uint32_t kTable = 0x82600400;
  static constexpr uint32_t kRequest = 0x82650000;

  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kHolder, kProvider);
    PlantU32(kProvider, kTable);
    // Clears byte offsets 0 to 28, so of these eight slots only the ones planted next hold a
    // method address.
    for (uint32_t slot = 0; slot < 8; ++slot)
      PlantU32(kTable + 4 * slot, 0);
    // Offsets are four bytes a slot: 8 is slot 2, 20 is slot 5 and 24 is slot 6. The first double
    // logs itself as 0, while the other two log their slot numbers.
    PlantU32(kTable + 8, kDouble(0));
    PlantU32(kTable + 20, kDouble(1));
    PlantU32(kTable + 24, kDouble(2));
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDouble(0), [this](uint32_t provider, uint32_t source, uint32_t options, uint32_t owner) {
          calls.push_back({0, provider, source, options, owner, 0});
          return kRequest;
        });
    RegisterDouble<uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDouble(1), [this](uint32_t provider, uint32_t context, uint32_t request, uint32_t callback,
                           uint32_t holder) {
          calls.push_back({5, provider, context, request, callback, holder});
          return answer;
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kDouble(2),
                                             [this](uint32_t provider, uint32_t request) {
                                               calls.push_back({6, provider, request, 0, 0, 0});
                                             });
  }

  // Arguments a call does not have are logged as 0, so the defaulted comparison can check whole
  // records.
  struct Call {
    uint32_t slot, a, b, c, d, e;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  uint8_t answer = 1;
};

TEST_F(ProviderRequestTest, AnAcceptedRequestIsKeptAndAnyOtherAnswerDiscardsIt) {
  // The 2 shows that acceptance means exactly 1, not just any nonzero answer.
  for (const uint8_t answer_given : {uint8_t{1}, uint8_t{0}, uint8_t{2}}) {
    calls.clear();
    answer = answer_given;
    EXPECT_EQ(core::SubmitProviderRequest(kHolder, 0x11, 0x22, 0x33, 0x44, 0x55), answer_given);
    // The distinct arguments show the routing: 0x22, 0x55 and 0x44 go to the call that makes the
    // request, 0x11 and 0x33 to the one that submits it, which also gets the holder's own address.
    std::vector<Call> expected{{0, kProvider, 0x22, 0x55, 0x44, 0},
                               {5, kProvider, 0x11, kRequest, 0x33, kHolder}};
    if (answer_given != 1) expected.push_back({6, kProvider, kRequest, 0, 0, 0});
    EXPECT_EQ(calls, expected) << int{answer_given};
  }
}

TEST_F(ProviderRequestTest, ForwardingCallsSlotEightOfTheObjectTwoWordsAway) {
  constexpr uint32_t kCell = 0x82600500;
  // Replaces the fixture's direct link, so the path is now holder, cell, provider, then the
  // provider's table.
  PlantU32(kHolder, kCell);
  PlantU32(kCell, kProvider);
  // Slot 8 is at 4 * 8 = 32, just past the slots SetUp clears.
  PlantU32(kTable + 32, kDouble(3));
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kDouble(3), [](uint32_t object, uint32_t a, uint32_t b) { return object + a * b; });
  EXPECT_EQ((core::ForwardToInnerObject<uint32_t>(kHolder, 3u, 5u)), kProvider + 15);
}

}  // namespace
