// The name-list and named-buffer services served by one framework instance and called from the
// other over the loopback transport: the real proxies (registered in the calling instance's
// protocol registry, bound to the pair's connection), the protocols' dispatchers on the serving
// side with test implementations of the service operations, and the calls' out-parameters
// filled from the replies.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_loopback_pair.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/small_protocols/name_list_service.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/foundation/framework/class.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace fn = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace rt = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace st = tavo::online::strings;

// Literal offsets: a call's state (+12: 1 in progress, 2 succeeded) and result code (+36); a
// string list's count (+4).
constexpr uint32_t kCallState = 12, kCallCode = 36;
constexpr uint32_t kInProgress = 1, kSucceeded = 2;
constexpr uint32_t kPeerSize = 68, kProxySize = 60, kCallSize = 96;

constexpr uint32_t Op(uint32_t n) {
  return cp::kSmallProtocolMethods.Address(cp::kFirstSmallProtocolTestEntry + n);
}
enum : uint32_t {
  kGetFlag = 0,
  kListNames,
  kGetRecordForName,
  kGetIdForName,
  kGetNameForId,
};

// A serving endpoint's class: the peer client's base slots, the protocol's dispatcher in slot 22
// and the service operations after it.
template <size_t kCount>
constexpr auto ServingSlots(uint32_t dispatcher, std::array<uint32_t, kCount> operations) {
  return cp::ServingEndpointSlots(cp::kDeletePeerProtocolClientEntry.kAddress, dispatcher, operations);
}
constexpr auto kNameListSlots = ServingSlots<2>(cp::kDispatchNameListCallEntry.kAddress,
                                                {Op(kGetFlag), Op(kListNames)});
constexpr auto kNamedBufferSlots = ServingSlots<6>(
    cp::kDispatchNamedBufferCallEntry.kAddress,
    {Op(kGetRecordForName), 0, 0, Op(kGetIdForName), Op(kGetNameForId), 0});
constinit const fn::FrameworkClass kNameListServer{"TestNameListServer", kNameListSlots};
constinit const fn::FrameworkClass kNamedBufferServer{"TestNamedBufferServer",
                                                      kNamedBufferSlots};

class OnlineSmallProtocolsLoopbackTest : public OnlineLoopbackPairTest {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    RegisterDouble<uint32_t(uint32_t)>(Op(kGetFlag), [](uint32_t) { return 1u; });
    RegisterDouble<void(uint32_t, uint32_t)>(Op(kListNames), [this](uint32_t, uint32_t list) {
      for (const char* name : {"alpha", "beta", "gamma"}) AppendText(list, name);
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Op(kGetIdForName), [this](uint32_t,
                                                                           uint32_t name) {
      return 100u + static_cast<uint32_t>(TextOf(name).size());
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        Op(kGetNameForId), [this](uint32_t out, uint32_t, uint32_t id) {
          SetText(out, "name" + std::to_string(id));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Op(kGetRecordForName), [this](uint32_t result, uint32_t, uint32_t name, uint32_t value,
                                      uint32_t buffer, uint32_t, uint32_t text) {
          PlantU32(result, 0x00010001);
          PlantU32(result + 8, 27);
          PlantU32(value, 7);
          const std::string bytes = "buffer of " + TextOf(name);
          PlantString(scratch_, bytes);
          so::PooledBufferWrite(buffer, scratch_, static_cast<uint32_t>(bytes.size()), 0xFFFFFFFF);
          SetText(text, "text of " + TextOf(name));
        });
    ASSERT_NE(ConnectPair().first, 0u);
    scratch_ = Allocate(256);
    places_ = Allocate(512);
  }
  void TearDown() override {
    In(kClient, [&] {
      for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    });
    In(kServer, [&] {
      for (const uint32_t endpoint : serving_) {
        cp::RemoveHostEndpoint(sides_[kServer].host, endpoint);
        cp::DeletePeerProtocolClient(endpoint, 1);
      }
    });
    OnlineLoopbackPairTest::TearDown();
  }

  std::string TextOf(uint32_t string) {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string() : ReadString(chars);
  }
  void SetText(uint32_t string, const std::string& text) {
    PlantString(scratch_, text);
    st::StringAssignCStr(string, scratch_);
  }
  void AppendText(uint32_t list, const std::string& text) {
    const uint32_t string = scratch_ + 128;
    st::StringInitEmpty(string);
    SetText(string, text);
    pt::AppendStringToList(list, string);
    st::StringDestroy(string);
  }
  // A serving endpoint of `id` with the class given, served by the serving side's host.
  void ServeProtocol(uint16_t id, const fn::FrameworkClass& server) {
    In(kServer, [&] {
      const uint32_t endpoint = rt::FrameworkAllocate(kPeerSize, rt::AllocationCategory::kObject);
      cp::ConstructPeerProtocolClient(endpoint, 1);
      PlantU32(endpoint, server.Table());
      cp::SetProtocolId(endpoint, id);
      serving_.push_back(endpoint);
    });
    ASSERT_TRUE(Serve(serving_.back()));
  }
  // A proxy of the class, registered under `id` on the calling side and bound to the pair.
  uint32_t Proxy(cp::ServiceProxyClass kind, uint16_t id) {
    uint32_t proxy = 0;
    In(kClient, [&] {
      proxy = rt::FrameworkNew(kProxySize, rt::kNoSourceFile, 0);
      cp::ConstructServiceProxy(proxy, 0, kind);
    });
    RegisterClient(proxy, id);
    BindToPair(proxy);
    return proxy;
  }
  uint32_t NewCall() {
    const uint32_t call = rt::FrameworkAllocate(kCallSize, rt::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }
  bool AllEnded() {
    for (const uint32_t call : calls_)
      if (ReadU32(call + kCallState) == kInProgress) return false;
    return true;
  }

  uint32_t scratch_ = 0;
  uint32_t places_ = 0;
  std::vector<uint32_t> calls_;
  std::vector<uint32_t> serving_;
};

TEST_F(OnlineSmallProtocolsLoopbackTest, TheNameListAndNamedBufferServicesAnswerTheOtherInstance) {
  ServeProtocol(19, kNameListServer);
  ServeProtocol(10, kNamedBufferServer);
  const uint32_t names = Proxy(cp::ServiceProxyClass::kNameListService, 19);
  const uint32_t buffers = Proxy(cp::ServiceProxyClass::kNamedBufferService, 10);
  // Places: the flag +0, the id +4, the input id +8 (42), the result +12, the value +24, the
  // name list +32, three strings +40..+48, the buffer +64, the record +96.
  const uint32_t p = places_;
  PlantU32(p + 8, 42);
  In(kClient, [&] {
    pt::ConstructStringList(p + 32);
    for (uint32_t s = p + 40; s <= p + 48; s += 4) st::StringInitEmpty(s);
    SetText(p + 48, "ab");
    so::PooledBufferCreate(p + 64, 1024);
    cp::ConstructAddressPairRecord(p + 96);
    EXPECT_TRUE(cp::CallGetFlag(names, NewCall(), p + 3));
    EXPECT_TRUE(cp::CallListNames(names, NewCall(), p + 32));
    EXPECT_TRUE(cp::CallGetIdForName(buffers, NewCall(), p + 4, p + 48));
    EXPECT_TRUE(cp::CallGetNameForId(buffers, NewCall(), p + 40, p + 8));
    EXPECT_TRUE(cp::CallGetRecordForName(buffers, NewCall(), p + 12, p + 48, p + 24, p + 64,
                                         p + 96, p + 44));
  });
  ASSERT_TRUE(Drive([&] { return AllEnded(); }));
  for (const uint32_t call : calls_) {
    EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
    EXPECT_EQ(ReadU32(call + kCallCode), 0x00010001u);
  }
  EXPECT_EQ(ReadU8(p + 3), 1u);
  // The name list: {head node, count}; a node {next, prev, string}.
  ASSERT_EQ(ReadU32(p + 32 + 4), 3u);
  std::vector<std::string> listed;
  for (uint32_t node = ReadU32(ReadU32(p + 32)), i = 0; i < 3; node = ReadU32(node), ++i)
    listed.push_back(TextOf(node + 8));
  EXPECT_EQ(listed, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(ReadU32(p + 4), 102u);
  EXPECT_EQ(TextOf(p + 40), "name42");
  EXPECT_EQ(ReadU32(p + 12), 0x00010001u);
  EXPECT_EQ(ReadU32(p + 24), 7u);
  EXPECT_EQ(ReadString(ReadU32(p + 64 + 8), ReadU32(p + 64 + 12)), "buffer of ab");
  EXPECT_EQ(TextOf(p + 44), "text of ab");
  In(kClient, [&] {
    pt::DestroyStringList(p + 32);
    for (uint32_t s = p + 40; s <= p + 48; s += 4) st::StringDestroy(s);
    so::PooledBufferDestroy(p + 64);
    cp::DestroyAddressPairRecord(p + 96);
  });
}

}  // namespace
