// The small protocols' stubs under the service layer's names: each call wrapper's golden request
// with the out-parameters it registers in order, each request builder's method and inputs at the
// end of its message, and the replies the service layer relies on: a dropped bool, a string list
// emptied by a count of 0, a list count beyond the strings the reply holds, a reply cut short;
// and the server protocol's factory.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_proxy_calls_fixture.h"
#include "game/online_service_proxy_clients.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/small_protocols/protocol_client_names.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/endpoints/server_protocol.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/serialisation/messages/call_message.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;

using online_wire::Concat;
using online_wire::Le32;
using online_wire::StringFieldBytes;

constexpr uint32_t kPlaces = 0x82A40000;
constexpr uint32_t kBuilt = 0x82A41000;
constexpr uint32_t kChars = 0x82A42000;

class OnlineProtocolClientNamesTest : public WithServiceProxies<OnlineProxyCallsTest> {
 protected:
  void SetUp() override {
    OnlineProxyCallsTest::SetUp();
    for (uint32_t i = 0; i < 256; ++i) PlantU32(kPlaces + 4 * i, 0);
  }
  uint32_t Proxy(cp::ServiceProxyClass kind, uint16_t id) {
    return NewServiceProxy(kind, id, connection_);
  }
  // What a builder wrote into a fresh message (after the message's length header).
  template <typename Build>
  Bytes Built(Build&& build) {
    ser::CallMessageInit(kBuilt);
    EXPECT_TRUE(build(kBuilt));
    const uint32_t buffer = ser::FinishMessage(kBuilt);
    const Bytes all = ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
    on::foundation::DetachAndReleaseHeld(kBuilt);
    return Bytes(all.begin() + 4, all.end());
  }
  static bool EndsWith(const Bytes& all, const Bytes& tail) {
    return all.size() >= tail.size() && std::equal(tail.begin(), tail.end(), all.end() - tail.size());
  }
};

TEST_F(OnlineProtocolClientNamesTest, TheWrappersSendTheirGoldenRequestsAndRegisterTheirPlacesInOrder) {
  const uint32_t p19 = Proxy(cp::ServiceProxyClass::kNameListService, 19);
  const uint32_t p10 = Proxy(cp::ServiceProxyClass::kNamedBufferService, 10);
  const uint32_t p11 = Proxy(cp::ServiceProxyClass::kAddressExchangeService, 11);
  const uint32_t text_post = Proxy(cp::ServiceProxyClass::kTextPostService, 40);
  const uint32_t p = kPlaces;
  PlantU32(p + 0x10, 0x01020304);
  PlantString(kChars, "hi");
  on::strings::StringInitEmpty(p + 0x20);
  on::strings::StringAssignCStr(p + 0x20, kChars);
  const uint32_t list = p + 0x40;
  ASSERT_TRUE(on::connection_manager::ConstructAddressList(list));
  const uint32_t holder = p + 0x60;  // an owning pointer holding nothing: nothing written

  struct Case {
    const char* name;
    std::function<bool(uint32_t call)> send;
    Bytes request;  // after the header, the call id and the method number
    uint8_t id;
    uint32_t method;
    std::vector<uint32_t> outs;
  };
  const std::vector<Case> cases{
      {"protocol 19 method 1, bool dropped", [&](uint32_t c) { return cp::CallProtocol19Method1(p19, c, 0); },
       {}, 19, 1, {0}},
      {"one-method client B", [&](uint32_t c) { return cp::CallOneMethodClientB(text_post, c, p + 0x20); },
       StringFieldBytes("hi"), 40, 1, {}},
      {"protocol 10 method 5", [&](uint32_t c) { return cp::CallProtocol10Method5(p10, c, p + 0x30, p + 0x10); },
       Le32(0x01020304), 10, 5, {p + 0x30}},
      {"protocol 11 method 4", [&](uint32_t c) {
         return cp::CallProtocol11Method4(p11, c, p + 0x70, list, p + 0x74, p + 0x78, holder);
       },
       Le32(0), 11, 4, {p + 0x70, p + 0x74, p + 0x78}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t call = NewCall();
    ASSERT_TRUE(c.send(call));
    EXPECT_EQ(LastSent(), Request(c.id, CallIdOf(call), c.method, c.request));
    EXPECT_EQ(OutParameters(call), c.outs);
  }
  on::connection_manager::DestroyAddressList(list);
  on::strings::StringDestroy(p + 0x20);
}

TEST_F(OnlineProtocolClientNamesTest, TheBuildersEndTheirMessageWithTheMethodAndInputs) {
  const uint32_t p = kPlaces;
  PlantU32(p + 0x10, 7);
  PlantU32(p + 0x14, 0xA0B0C0D0);
  struct Case {
    const char* name;
    std::function<bool(uint32_t call, uint32_t message)> build;
    Bytes tail;
    std::vector<uint32_t> outs;
  };
  const std::vector<Case> cases{
      {"protocol 18 method 1", [&](uint32_t c, uint32_t m) { return cp::BuildProtocol18Method1(c, m, p); },
       Le32(1), {p}},
      {"protocol 19 method 2", [&](uint32_t c, uint32_t m) { return cp::BuildProtocol19Method2(c, m, p + 4); },
       Le32(2), {p + 4}},
      {"protocol 10 method 5", [&](uint32_t c, uint32_t m) { return cp::BuildProtocol10Method5(c, m, p + 8, p + 0x10); },
       Concat({Le32(5), Le32(7)}), {p + 8}},
      {"protocol 11 method 3",
       [&](uint32_t c, uint32_t m) { return cp::BuildProtocol11Method3(c, m, p + 12, p + 0x10, p + 0x14, p + 0x18); },
       Concat({Le32(3), Le32(7), Le32(0xA0B0C0D0)}), {p + 12, p + 0x18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t call = NewCall();
    const Bytes built = Built([&](uint32_t message) { return c.build(call, message); });
    EXPECT_TRUE(EndsWith(built, c.tail)) << built.size();
    EXPECT_EQ(OutParameters(call), c.outs);
  }
}

TEST_F(OnlineProtocolClientNamesTest, Protocol19RepliesDropABoolEmptyTheListAndStopAtTheReplysEnd) {
  const uint32_t p19 = Proxy(cp::ServiceProxyClass::kNameListService, 19);
  // Method 1 with no place: succeeds, nothing stored.
  const uint32_t flag = NewCall();
  ASSERT_TRUE(cp::CallProtocol19Method1(p19, flag, 0));
  EXPECT_EQ(Answer(p19, flag, Concat({Le32(0x8001), {0x01}})), 0u);
  EXPECT_EQ(StateOf(flag), 2u);

  const uint32_t list = kPlaces + 0x100;
  ASSERT_TRUE(pt::ConstructStringList(list));
  auto add = [&](const std::string& name) {
    PlantString(kChars, name);
    on::strings::StringInitEmpty(kPlaces + 0x80);
    on::strings::StringAssignCStr(kPlaces + 0x80, kChars);
    pt::AppendStringToList(list, kPlaces + 0x80);
    on::strings::StringDestroy(kPlaces + 0x80);
  };
  struct Case {
    const char* name;
    Bytes body;
    uint32_t count;
  };
  const std::vector<Case> cases{
      {"count 0 empties the list", Concat({Le32(0x8002), Le32(0)}), 0},
      {"two names", Concat({Le32(0x8002), Le32(2), StringFieldBytes("a"), StringFieldBytes("bc")}), 2},
      // A count the bytes left cannot hold is refused whole: the list stays emptied.
      {"a count beyond the strings held", Concat({Le32(0x8002), Le32(0x40000000), StringFieldBytes("a")}), 0},
      {"a string cut short", Concat({Le32(0x8002), Le32(2), StringFieldBytes("a"), {0x09, 0x00, 'x'}}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    add("old");
    const uint32_t call = NewCall();
    ASSERT_TRUE(cp::CallListNames(p19, call, list));
    Answer(p19, call, c.body);
    EXPECT_EQ(pt::StringListCount(list), c.count);
  }
  pt::DestroyStringList(list);
}

TEST_F(OnlineProtocolClientNamesTest, Protocol10Method1WithAnEmptyBlockAnswersTheCountZeroAndNoBytes) {
  const uint32_t op1 = cp::kSmallProtocolMethods.Address(cp::kFirstSmallProtocolTestEntry + 1);
  std::vector<std::string> names;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      op1, [&](uint32_t result, uint32_t, uint32_t name, uint32_t, uint32_t, uint32_t, uint32_t) {
        names.push_back(ReadString(ReadU32(name)));
        PlantU32(result, 0x80010004);  // the method's own failure travels as its code
      });
  ServeWith(10, cp::kDispatchNamedBufferCallEntry.kAddress, {op1});
  const Bytes reply = Served(10, 1, StringFieldBytes("nm"));
  // 0x8001, the code, the value 0, the block's count 0, then at once the record's first address.
  const Bytes head = ServedReply(10, Concat({Le32(0x8001), Le32(0x80010004), Le32(0), Le32(0)}));
  ASSERT_GT(reply.size(), head.size());
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + static_cast<long>(head.size())), head);
  EXPECT_EQ(names, (std::vector<std::string>{"nm"}));
}

TEST_F(OnlineProtocolClientNamesTest, TheServerProtocolFactoryBuildsOneForItsOwner) {
  const uint32_t protocol = cp::CreateServerProtocol(0x82A43000);
  ASSERT_NE(protocol, 0u);
  EXPECT_EQ(ReadU32(protocol), cp::ServerProtocolTable());
  EXPECT_EQ(ReadU32(protocol + 36), 1u);  // flags
  EXPECT_EQ(cp::DeleteServerProtocol(protocol, 1), protocol);
}

}  // namespace
