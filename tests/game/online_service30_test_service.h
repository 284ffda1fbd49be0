// The test implementation of the thirty-method service: a guest service object whose thirty
// operations are host doubles that record every argument value (read through the pointers the
// handler passes, by the method table's forms), check them against what a test expects, and
// answer with scripted results and out-values; and a holder factory double whose objects are id
// records carrying a tag (on the wire: the u32 tag, 0 for no object).
//
//   Service30TestService service;
//   service.Install([this](uint32_t a, GuestTest::RawHandler h) { RegisterRawDouble(a, h); }, 5);
//   service.SetBool(4, true);
//   service.SetOut(6, {s30::Str("abc")});
//   service.Expect(4, {s30::Str("name")});
//   ... serve a request on service.service() ...
//   EXPECT_EQ(service.calls().size(), 1u);
//   service.Destroy();   // before the test's heap checks (the fixture's TearDown)
//
// Values on the host (s30::Value and its makers) are online_service30_test_values.h's.
//
// The doubles take the addresses the serving side leaves to tests
// (remote_calls/service30_methods.h: entries 32 to 63 of its run). Objects the factory makes,
// the service object and its table come from the framework's allocator; Destroy gives back the
// service and its table (objects belong to the holders that own them).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "game/online_service30_test_values.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/remote_calls/service30_dispatcher.h"
#include "online/remote_calls/service30_method_table.h"
#include "online/remote_calls/service30_methods.h"
#include "online/serialisation/streams/message_stream.h"
#include "support/guest_test.h"

namespace s30 {

class Service30TestService {
 public:
  using Register = std::function<void(uint32_t address, GuestTest::RawHandler handler)>;

  // The doubles registered through `reg`, the holder factory double installed in the framework's
  // cell, and a service object of protocol id `id` made: a peer-shaped endpoint whose class is a
  // copy of the default service class with every operation replaced by its double.
  void Install(const Register& reg, uint32_t id) {
    namespace on = tavo::online;
    namespace rc = on::remote_calls;
    for (uint32_t n = 1; n <= rc::kService30MethodCount; ++n) {
      reg(rc::Service30TestOperationAddress(n),
          [this, n](vdk::PPCContext& ctx, uint8_t*) { Serve(n, ctx); });
    }
    reg(rc::kService30TestFactoryWriteAddress, [](vdk::PPCContext& ctx, uint8_t*) {
      vdk::guest::StackLocal<vdk::be_u32> tag;
      *tag = detail::TagOf(ctx.r5.u32);
      on::serialisation::StreamWrite(ctx.r4.u32, tag.address(), 4, 1);
    });
    reg(rc::kService30TestFactoryReadAddress, [this](vdk::PPCContext& ctx, uint8_t*) {
      const uint32_t out = ctx.r5.u32;
      vdk::guest::At<vdk::be_u32>(out) = 0;
      vdk::guest::StackLocal<vdk::be_u32> tag;
      if (!on::serialisation::StreamRead(ctx.r4.u32, tag.address(), 4, 1) || *tag == 0) return;
      vdk::guest::At<vdk::be_u32>(out) = detail::MakeObject(*tag);
      ++objects_read_;
    });
    factory_ = on::core_runtime::FrameworkAllocate(16, on::core_runtime::AllocationCategory::kObject);
    ASSERT_NE(factory_, 0u);
    vdk::guest::At<vdk::be_u32>(factory_) = factory_ + 4;
    vdk::guest::At<vdk::be_u32>(factory_ + 4) = 0;
    vdk::guest::At<vdk::be_u32>(factory_ + 8) = rc::kService30TestFactoryWriteAddress;
    vdk::guest::At<vdk::be_u32>(factory_ + 12) = rc::kService30TestFactoryReadAddress;
    const uint32_t cell = on::protocol_types::InstallDefaultHolderFactory();
    ASSERT_NE(cell, 0u);
    vdk::guest::At<vdk::be_u32>(cell) = factory_;

    table_ = on::core_runtime::FrameworkAllocate(4 * rc::kService30SlotCount,
                                                 on::core_runtime::AllocationCategory::kObject);
    ASSERT_NE(table_, 0u);
    const uint32_t defaults = rc::Service30Table();
    ASSERT_NE(defaults, 0u);
    for (uint32_t slot = 0; slot < rc::kService30SlotCount; ++slot)
      vdk::guest::At<vdk::be_u32>(table_ + 4 * slot) = vdk::guest::At<vdk::be_u32>(defaults + 4 * slot);
    for (uint32_t n = 1; n <= rc::kService30MethodCount; ++n)
      vdk::guest::At<vdk::be_u32>(table_ + 4 * rc::Service30OperationSlot(n)) =
          rc::Service30TestOperationAddress(n);
    service_ = on::core_runtime::FrameworkNew(rc::kService30ObjectSize, 0, 0);
    ASSERT_NE(service_, 0u);
    on::client_proxies::ConstructPeerProtocolClient(service_, on::client_proxies::kEndpointDefaultFlags);
    vdk::guest::At<vdk::be_u32>(service_) = table_;
    if (id != 0) on::client_proxies::SetProtocolId(service_, id);
  }

  // The service object and its table given back, the factory cell emptied (call before the
  // fixture's heap checks). A test that handed the service to an owner that deletes it calls
  // Forget() first.
  void Destroy() {
    namespace on = tavo::online;
    if (service_ != 0) {
      vdk::guest::At<vdk::be_u32>(service_) = on::client_proxies::PeerProtocolClientTable();
      on::client_proxies::DeletePeerProtocolClient(service_, 1);
      service_ = 0;
    }
    if (table_ != 0) on::core_runtime::FrameworkRelease(table_, on::core_runtime::AllocationCategory::kObject);
    table_ = 0;
    if (factory_ != 0) {
      const uint32_t cell = on::protocol_types::InstallDefaultHolderFactory();
      if (cell != 0) vdk::guest::At<vdk::be_u32>(cell) = 0;
      on::core_runtime::FrameworkRelease(factory_, on::core_runtime::AllocationCategory::kObject);
    }
    factory_ = 0;
  }
  void Forget() { service_ = 0; }

  uint32_t service() const { return service_; }
  uint32_t factory() const { return factory_; }

  // Scripted answers: the result code of a kind-R method (default 0x00010001), the bool of a
  // kind-B method (default true), and the out-values the operation writes (default: none
  // written, the values stay as the handler built them).
  void SetResult(uint32_t method, uint32_t code) { results_[method] = code; }
  void SetBool(uint32_t method, bool value) { bools_[method] = value; }
  void SetOut(uint32_t method, std::vector<Value> out) { outs_[method] = std::move(out); }
  // The in-values the next call of `method` must carry (checked with EXPECT_EQ in the double).
  void Expect(uint32_t method, std::vector<Value> in) { expected_[method] = std::move(in); }

  const std::vector<Call>& calls() const { return calls_; }
  size_t CallsOf(uint32_t method) const {
    size_t count = 0;
    for (const Call& call : calls_) count += call.method == method ? 1 : 0;
    return count;
  }
  void ClearCalls() { calls_.clear(); }
  // Objects the factory double made while reading.
  uint32_t objects_read() const { return objects_read_; }
  // The service object each call ran on (it must be service()).
  const std::vector<uint32_t>& services_seen() const { return services_seen_; }

 private:
  void Serve(uint32_t n, vdk::PPCContext& ctx) {
    namespace rc = tavo::online::remote_calls;
    const rc::Service30Method& row = rc::kService30Methods[n - 1];
    const bool result_kind = row.returns == rc::ReturnForm::kResult;
    std::vector<uint32_t> words;
    for (unsigned r = 3; r <= 10; ++r) words.push_back(ctx.Gpr(r).u32);
    size_t next = result_kind ? 1 : 0;
    services_seen_.push_back(words[next++]);
    Call call{n, {}, {}};
    for (uint32_t i = 0; i < row.in_count; ++i)
      call.in.push_back(detail::ReadValue(row.in[i], words[next++]));
    std::vector<uint32_t> out_places;
    for (uint32_t i = 0; i < row.out_count; ++i) {
      out_places.push_back(words[next]);
      call.out_before.push_back(detail::ReadValue(row.out[i], words[next++]));
    }
    if (auto expected = expected_.find(n); expected != expected_.end()) {
      EXPECT_EQ(call.in, expected->second) << "method " << n;
      expected_.erase(expected);
    }
    calls_.push_back(call);
    if (auto out = outs_.find(n); out != outs_.end()) {
      for (uint32_t i = 0; i < row.out_count && i < out->second.size(); ++i)
        EXPECT_TRUE(detail::WriteValue(row.out[i], out_places[i], out->second[i]))
            << "method " << n << " out-value " << i;
    }
    if (result_kind) {
      const auto code = results_.find(n);
      tavo::online::foundation::StoreResult(words[0],
                                            code != results_.end() ? code->second : 0x00010001u);
    } else if (row.returns == rc::ReturnForm::kBool) {
      const auto value = bools_.find(n);
      ctx.r3.u64 = (value == bools_.end() || value->second) ? 1 : 0;
    }
  }

  uint32_t service_ = 0;
  uint32_t table_ = 0;
  uint32_t factory_ = 0;
  uint32_t objects_read_ = 0;
  std::map<uint32_t, uint32_t> results_;
  std::map<uint32_t, bool> bools_;
  std::map<uint32_t, std::vector<Value>> outs_;
  std::map<uint32_t, std::vector<Value>> expected_;
  std::vector<Call> calls_;
  std::vector<uint32_t> services_seen_;
};

}  // namespace s30
