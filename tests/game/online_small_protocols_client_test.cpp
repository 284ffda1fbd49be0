// The six small protocols' client side: every call wrapper's request (after the length header:
// the protocol header, the call id, the method number, the inputs in argument order) against its
// golden bytes with its out-parameters counted; each proxy class's reply reader (slot 22) reading
// the golden replies into the out-parameters, null ones read into scratch so the reply is read
// whole; reply numbers by their low 16 bits; a number a reader does not serve reads nothing more.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_protocol_host_fixture.h"
#include "game/online_service_proxy_clients.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/small_protocols/address_exchange_service.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/small_protocols/flag_service.h"
#include "online/client_proxies/small_protocols/name_list_service.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/client_proxies/small_protocols/post_services.h"
#include "online/client_proxies/small_protocols/posted_records.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
using Bytes = std::vector<uint8_t>;

// Caller-owned places (literal offsets): the posted record's fields at +4..+24 (text +20).
constexpr uint32_t kPlaces = 0x82A10000;
constexpr uint32_t kMessage = 0x82A11000;
constexpr uint32_t kText = 0x82A12000;
constexpr uint32_t kSentinel = 0xEEEEEEEE;

using online_wire::Concat;
using online_wire::Le32;
using online_wire::StringFieldBytes;

class OnlineSmallProtocolsClientTest : public WithServiceProxies<OnlineProtocolHostTest> {
 protected:
  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    connection_ = NewConnection(0x41, 0x42);
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kPlaces + 4 * i, 0);
  }
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    WithServiceProxies<OnlineProtocolHostTest>::TearDown();
  }
  // A proxy of the class with `id`, sending on the test connection.
  uint32_t Proxy(cp::ServiceProxyClass kind, uint16_t id) {
    return NewServiceProxy(kind, id, connection_);
  }
  uint32_t NewCall() {
    const uint32_t call = Allocate(96);
    cp::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }
  // The payload of the last request sent (after its length header).
  Bytes LastSent() const {
    if (sent_.empty()) return {};
    return Bytes(sent_.back().bytes.begin() + 4, sent_.back().bytes.end());
  }
  static uint32_t CallIdOf(uint32_t call) { return vdk::guest::At<vdk::be_u32>(call + 48); }
  uint32_t String(uint32_t place, const std::string& text) {
    PlantString(kText, text);
    on::strings::StringInitEmpty(place);
    on::strings::StringAssignCStr(place, kText);
    strings_.push_back(place);
    return place;
  }
  uint32_t Address(uint32_t place, const std::string& text) {
    PlantString(kText, text);
    on::connection_manager::ConstructEndpointAddressFromText(place, kText);
    return place;
  }
  void FreeStrings() {
    for (const uint32_t s : strings_) on::strings::StringDestroy(s);
    strings_.clear();
  }

  // The message `body` positioned at its start, read by the proxy's reply reader into `call`.
  // The bytes the reader left unread.
  uint32_t Read(uint32_t proxy, uint32_t call, const Bytes& body) {
    ser::CallMessageInit(kMessage);
    EXPECT_TRUE(ser::StreamWriteHostBytes(kMessage, body));
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(22, proxy, kMessage, call);
    const uint32_t left = 4 + static_cast<uint32_t>(body.size()) - pt::GetStreamPosition(kMessage);
    on::foundation::DetachAndReleaseHeld(kMessage);
    return left;
  }
  // The reply of `call` (status 1, its call id, then `body`) through the reply path on the test
  // connection. The bytes of `body` left unread.
  uint32_t Answer(uint32_t proxy, uint32_t call, const Bytes& body) {
    ser::CallMessageInit(kMessage);
    EXPECT_TRUE(ser::StreamWriteHostBytes(kMessage, Concat({{1}, Le32(CallIdOf(call)), body})));
    cp::HandleProxyReply(proxy, kMessage, connection_);
    const uint32_t left = 9 + static_cast<uint32_t>(body.size()) - pt::GetStreamPosition(kMessage);
    on::foundation::DetachAndReleaseHeld(kMessage);
    return left;
  }
  uint32_t ReaderCall(std::initializer_list<uint32_t> outs) {
    const uint32_t call = NewCall();
    for (const uint32_t out : outs) EXPECT_TRUE(cp::AddOutParameter(call, out));
    return call;
  }

  uint32_t connection_ = 0;
  std::vector<uint32_t> calls_;
  std::vector<uint32_t> strings_;
};

TEST_F(OnlineSmallProtocolsClientTest, EveryWrapperSendsItsGoldenRequest) {
  const uint32_t flag = Proxy(cp::ServiceProxyClass::kFlagService, 18);
  const uint32_t names = Proxy(cp::ServiceProxyClass::kNameListService, 19);
  const uint32_t records = Proxy(cp::ServiceProxyClass::kRecordPostService, 40);
  const uint32_t texts = Proxy(cp::ServiceProxyClass::kTextPostService, 300);
  const uint32_t buffers = Proxy(cp::ServiceProxyClass::kNamedBufferService, 10);
  const uint32_t exchange = Proxy(cp::ServiceProxyClass::kAddressExchangeService, 11);
  const uint32_t p = kPlaces;
  const uint32_t name = String(p + 0x100, "abc");
  PlantU32(p + 0x110, 7);
  PlantU32(p + 0x114, 9);
  // The posted record: 1, 2, 3, 4, "post", 5.
  cp::ConstructPostedRecord(p + 0x120);
  for (uint32_t i = 0; i < 4; ++i) PlantU32(p + 0x120 + 4 + 4 * i, i + 1);
  PlantU32(p + 0x120 + 24, 5);
  PlantString(kText, "post");
  on::strings::StringAssignCStr(p + 0x120 + 20, kText);
  // A holder of an id record (id 0x0102030405060708) and its tagged form.
  pt::InstallDefaultHolderFactory();
  const uint32_t object = on::core_runtime::FrameworkNew(16, on::core_runtime::kNoSourceFile, 0);
  pt::ConstructIdValue(object);
  PlantU64(object + 8, 0x0102030405060708);
  pt::ConstructOwningPointer(p + 0x160, object);
  const Bytes tagged = Concat({StringFieldBytes("framework id record"), Le32(12), Le32(8),
                             {8, 7, 6, 5, 4, 3, 2, 1}});
  // Address lists: empty, and one address.
  on::connection_manager::ConstructAddressList(p + 0x170);
  on::connection_manager::ConstructAddressList(p + 0x178);
  const std::string text = "udp://address=10.0.0.1;port=5";
  on::connection_manager::AppendAddressCopy(p + 0x178, Address(p + 0x180, text));

  struct Case {
    const char* name;
    std::function<bool(uint32_t call)> send;
    Bytes header;
    Bytes after;  // after the call id
    uint32_t outs;
  };
  const Case cases[] = {
      {"flag 3", [&](uint32_t c) { return cp::CallFlagServiceMethod(flag, c, 3, p); }, {0x92},
       Le32(3), 1},
      {"get flag", [&](uint32_t c) { return cp::CallGetFlag(names, c, 0); }, {0x93}, Le32(1), 1},
      {"list names", [&](uint32_t c) { return cp::CallListNames(names, c, p + 0x20); }, {0x93},
       Le32(2), 1},
      {"post record", [&](uint32_t c) { return cp::CallPostRecord(records, c, p + 0x120); },
       {0xA8}, Concat({Le32(1), Le32(1), Le32(2), Le32(3), Le32(4), StringFieldBytes("post"), Le32(5)}), 0},
      {"post text", [&](uint32_t c) { return cp::CallPostText(texts, c, name); },
       {0xFF, 0x2C, 0x01}, Concat({Le32(1), StringFieldBytes("abc")}), 0},
      {"record for name",
       [&](uint32_t c) { return cp::CallGetRecordForName(buffers, c, p, name, 0, p + 8, 0, p + 12); },
       {0x8A}, Concat({Le32(1), StringFieldBytes("abc")}), 5},
      {"record for name with holder",
       [&](uint32_t c) {
         return cp::CallGetRecordForNameWithHolder(buffers, c, 0, name, 0, 0, 0, 0, p + 0x160);
       },
       {0x8A}, Concat({Le32(2), StringFieldBytes("abc"), tagged}), 5},
      {"buffer for pair",
       [&](uint32_t c) { return cp::CallGetBufferForPair(buffers, c, 0, p + 0x110, p + 0x114, 0); },
       {0x8A}, Concat({Le32(3), Le32(7), Le32(9)}), 2},
      {"id for name", [&](uint32_t c) { return cp::CallGetIdForName(buffers, c, p, name); },
       {0x8A}, Concat({Le32(4), StringFieldBytes("abc")}), 1},
      {"name for id", [&](uint32_t c) { return cp::CallGetNameForId(buffers, c, 0, p + 0x110); },
       {0x8A}, Concat({Le32(5), Le32(7)}), 1},
      {"record with holder",
       [&](uint32_t c) { return cp::CallGetRecordWithHolder(buffers, c, 0, p + 0x160, 0, 0, 0); },
       {0x8A}, Concat({Le32(6), tagged}), 4},
      {"resolve addresses",
       [&](uint32_t c) { return cp::CallResolveAddresses(exchange, c, 0, p + 0x170, 0, 0); },
       {0x8B}, Concat({Le32(1), Le32(0)}), 3},
      {"list address values",
       [&](uint32_t c) { return cp::CallTwoOutputMethod2(exchange, c, 0, p + 0x110, p + 0x114, 0); },
       {0x8B}, Concat({Le32(2), Le32(7), Le32(9)}), 2},
      {"list addresses",
       [&](uint32_t c) { return cp::CallTwoOutputMethod3(exchange, c, 0, p + 0x114, p + 0x110, 0); },
       {0x8B}, Concat({Le32(3), Le32(9), Le32(7)}), 2},
      {"resolve addresses with holder",
       [&](uint32_t c) {
         return cp::CallResolveAddressesWithHolder(exchange, c, 0, p + 0x178, 0, 0, p + 0x160);
       },
       {0x8B}, Concat({Le32(4), Le32(1), StringFieldBytes(text), tagged}), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    const uint32_t call = NewCall();
    ASSERT_TRUE(c.send(call));
    EXPECT_EQ(LastSent(), Concat({c.header, Le32(CallIdOf(call)), c.after}));
    EXPECT_EQ(cp::OutParameterCount(call), c.outs);
  }
  // The places registered in reply order: result, value, buffer, record, text.
  const uint32_t call = NewCall();
  ASSERT_TRUE(cp::CallGetRecordForName(buffers, call, p, name, 0, p + 8, 0, p + 12));
  EXPECT_EQ((std::vector<uint32_t>{cp::GetOutParameterPointer(call, 0),
                                   cp::GetOutParameterPointer(call, 1),
                                   cp::GetOutParameterPointer(call, 2),
                                   cp::GetOutParameterPointer(call, 3),
                                   cp::GetOutParameterPointer(call, 4)}),
            (std::vector<uint32_t>{p, 0, p + 8, 0, p + 12}));
  // A flag method other than 1 to 4 sends nothing.
  sent_.clear();
  EXPECT_FALSE(cp::CallFlagServiceMethod(flag, NewCall(), 5, p));
  EXPECT_TRUE(sent_.empty());

  for (const uint32_t call_done : calls_) cp::DeleteClientCall(call_done, 1);
  calls_.clear();
  pt::DestroyOwningPointer(p + 0x160);
  on::connection_manager::DestroyAddressList(p + 0x170);
  on::connection_manager::DestroyAddressList(p + 0x178);
  on::connection_manager::DestroyEndpointAddress(p + 0x180);
  cp::DestroyPostedRecord(p + 0x120);
  FreeStrings();
}

// A posted record delivered to a serving endpoint of the same host: the call registers no
// out-parameter and ends Succeeded on a reply that carries the reply number alone.
TEST_F(OnlineSmallProtocolsClientTest, APostedRecordCallEndsOnTheReplyNumberAlone) {
  const uint32_t serving = NewEndpoint(40, 0, 1);
  PlantU32(ReadU32(serving) + 4 * 22, cp::kDispatchRecordPostCallEntry.kAddress);
  constexpr uint32_t kPost = cp::kSmallProtocolMethods.Address(cp::kFirstSmallProtocolTestEntry);
  PlantU32(ReadU32(serving) + 4 * 23, kPost);
  std::vector<uint32_t> posted;
  RegisterDouble<void(uint32_t, uint32_t)>(kPost, [&](uint32_t, uint32_t record) {
    posted.push_back(ReadU32(record + 24));
  });
  ASSERT_TRUE(cp::AddHostEndpoint(host_, serving));
  const uint32_t proxy = Proxy(cp::ServiceProxyClass::kRecordPostService, 40);
  cp::SetBoundCall(proxy, 0);
  cp::SetHost(proxy, host_);
  cp::SetExplicitTarget(proxy, 0, 0);
  cp::ConstructPostedRecord(kPlaces);
  PlantU32(kPlaces + 24, 9);
  const uint32_t call = NewCall();
  EXPECT_TRUE(cp::CallPostRecord(proxy, call, kPlaces));
  EXPECT_EQ(cp::OutParameterCount(call), 0u);
  EXPECT_EQ(ReadU32(call + 12), 2u);  // Succeeded
  EXPECT_EQ(posted, (std::vector<uint32_t>{9}));
  cp::DestroyPostedRecord(kPlaces);
}

TEST_F(OnlineSmallProtocolsClientTest, TheFlagAndNameListReadersReadTheirValues) {
  const uint32_t flag = Proxy(cp::ServiceProxyClass::kFlagService, 18);
  const uint32_t names = Proxy(cp::ServiceProxyClass::kNameListService, 19);
  struct Case {
    uint32_t number;
    uint32_t left;   // bytes unread of the body {number, 01, 02}
    uint32_t value;  // the bool place afterwards
  };
  for (const Case& c : {Case{0x8001, 1, 1}, Case{0x8003, 1, 1}, Case{0x18004, 1, 1},
                        Case{0x0003, 2, kSentinel}, Case{0x8005, 2, kSentinel}}) {
    SCOPED_TRACE(c.number);
    PlantU32(kPlaces, kSentinel);
    EXPECT_EQ(Read(flag, ReaderCall({kPlaces + 3}), Concat({Le32(c.number), {0x01, 0x02}})), c.left);
    EXPECT_EQ(ReadU32(kPlaces), c.value == 1 ? 0xEEEEEE01u : kSentinel);
  }
  // A null out-parameter: the bool is read and dropped.
  EXPECT_EQ(Read(flag, ReaderCall({0}), Concat({Le32(0x8002), {0x01}})), 0u);

  // The name list: 0x8001 a bool, 0x8002 the list (replacing what it held).
  PlantU32(kPlaces, kSentinel);
  EXPECT_EQ(Read(names, ReaderCall({kPlaces + 3}), Concat({Le32(0x8001), {0x00}})), 0u);
  EXPECT_EQ(ReadU32(kPlaces), 0xEEEEEE00u);
  const uint32_t list = kPlaces + 0x40;
  pt::ConstructStringList(list);
  pt::AppendStringToList(list, String(kPlaces + 0x80, "old"));
  const Bytes two = Concat({Le32(0x8002), Le32(2), StringFieldBytes("ab"), StringFieldBytes("c")});
  EXPECT_EQ(Read(names, ReaderCall({list}), two), 0u);
  EXPECT_EQ(pt::StringListCount(list), 2u);
  EXPECT_EQ(Read(names, ReaderCall({0}), two), 0u);
  EXPECT_EQ(Read(names, ReaderCall({list}), Concat({Le32(0x8003), Le32(0)})), 4u);
  EXPECT_EQ(pt::StringListCount(list), 2u);
  pt::DestroyStringList(list);
  FreeStrings();
}

TEST_F(OnlineSmallProtocolsClientTest, TheEmptyReplyReaderAcceptsOnlyTheFirstMethodsNumber) {
  for (const auto kind : {cp::ServiceProxyClass::kTextPostService,
                          cp::ServiceProxyClass::kRecordPostService}) {
    const uint32_t proxy = Proxy(kind, 40);
    EXPECT_EQ(Read(proxy, ReaderCall({}), Concat({{0x01, 0x80, 0x00, 0x00}, {9}})), 1u);
    EXPECT_EQ(Read(proxy, ReaderCall({}), Concat({{0x02, 0x80, 0x00, 0x00}, {9}})), 1u);
  }
}

TEST_F(OnlineSmallProtocolsClientTest, TheNamedBufferReaderFillsEachPlaceOrReadsIntoScratch) {
  const uint32_t proxy = Proxy(cp::ServiceProxyClass::kNamedBufferService, 10);
  const uint32_t p = kPlaces;
  const std::string a = "udp://address=10.0.0.1;port=5";
  const std::string b = "udp://address=10.0.0.2;port=6";
  const Bytes record = Concat({StringFieldBytes(a), Le32(2), {0x0A, 0x0B}, StringFieldBytes(b)});
  const Bytes body = Concat({Le32(0x00010001), Le32(5), Le32(3), {9, 8, 7}, record, StringFieldBytes("xy")});
  // Places: result +0, value +12, buffer +16 (holding 01 already), record +40, text +204.
  on::foundation::InitResultFailure(p);
  PlantU32(p + 12, kSentinel);
  on::shared_objects::PooledBufferCreate(p + 16, 1024);
  PlantU8(kText, 1);
  on::shared_objects::PooledBufferWrite(p + 16, kText, 1, 0xFFFFFFFF);
  cp::ConstructAddressPairRecord(p + 40);
  on::strings::StringInitEmpty(p + 204);
  for (const uint32_t number : {0x8001u, 0x8002u}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(Read(proxy, ReaderCall({p, p + 12, p + 16, p + 40, p + 204}),
                   Concat({Le32(number), body})),
              0u);
  }
  EXPECT_EQ(ReadU32(p), 0x00010001u);
  EXPECT_EQ(ReadU32(p + 12), 5u);
  const uint32_t data = ReadU32(p + 16 + 8);
  EXPECT_EQ(ReadBytes(data, ReadU32(p + 16 + 12)), (Bytes{1, 9, 8, 7, 9, 8, 7}));
  EXPECT_EQ(ReadString(ReadU32(p + 204)), "xy");
  EXPECT_EQ(cp::ByteListCount(p + 40 + 80), 2u);
  // Every place null: the whole body read into scratch.
  EXPECT_EQ(Read(proxy, ReaderCall({0, 0, 0, 0, 0}), Concat({Le32(0x8001), body})), 0u);
  EXPECT_EQ(Read(proxy, ReaderCall({}), Concat({Le32(0x8006), Le32(1), Le32(2), Le32(0), record})), 0u);
  // Method 3: the code and the buffer; a count past the bytes copies nothing and stops after it.
  EXPECT_EQ(Read(proxy, ReaderCall({p, 0}), Concat({Le32(0x8003), Le32(0x80010004), Le32(2), {4, 4}})),
            0u);
  EXPECT_EQ(ReadU32(p), 0x80010004u);
  EXPECT_EQ(Read(proxy, ReaderCall({p, p + 16}), Concat({Le32(0x8003), Le32(1), Le32(9), {4}})), 1u);
  EXPECT_EQ(ReadU32(p + 16 + 12), 7u);
  // Method 4 by its low 16 bits: a null place still takes exactly the four bytes.
  EXPECT_EQ(Read(proxy, ReaderCall({0}), Concat({Le32(0x18004), Le32(0x44), {1, 2}})), 2u);
  PlantU32(p + 12, 0);
  EXPECT_EQ(Read(proxy, ReaderCall({p + 12}), Concat({Le32(0x8004), Le32(0x44)})), 0u);
  EXPECT_EQ(ReadU32(p + 12), 0x44u);
  // Method 5: the name.
  EXPECT_EQ(Read(proxy, ReaderCall({p + 204}), Concat({Le32(0x8005), StringFieldBytes("n12")})), 0u);
  EXPECT_EQ(ReadString(ReadU32(p + 204)), "n12");
  // Not served: nothing more read.
  EXPECT_EQ(Read(proxy, ReaderCall({p + 12}), Concat({Le32(0x8007), Le32(1)})), 4u);
  on::strings::StringDestroy(p + 204);
  cp::DestroyAddressPairRecord(p + 40);
  on::shared_objects::PooledBufferDestroy(p + 16);
}

TEST_F(OnlineSmallProtocolsClientTest, TheAddressExchangeReaderFillsEachPlaceOrReadsIntoScratch) {
  const uint32_t proxy = Proxy(cp::ServiceProxyClass::kAddressExchangeService, 11);
  const uint32_t p = kPlaces;
  const std::string a = "udp://address=10.0.0.1;port=5";
  const std::string b = "udp://address=10.0.0.2;port=6";
  on::foundation::InitResultFailure(p);
  on::connection_manager::ConstructEndpointAddress(p + 16);
  for (const uint32_t number : {0x8001u, 0x18004u}) {
    SCOPED_TRACE(number);
    PlantU32(p + 12, 0);
    EXPECT_EQ(Read(proxy, ReaderCall({p, p + 12, p + 16}),
                   Concat({Le32(number), Le32(0x00010001), Le32(77), StringFieldBytes(b)})),
              0u);
    EXPECT_EQ(ReadU32(p), 0x00010001u);
    EXPECT_EQ(ReadU32(p + 12), 77u);
    EXPECT_EQ(on::shared_objects::EndpointAddressEquals(p + 16, Address(p + 0x200, b)), 1u);
    on::connection_manager::DestroyEndpointAddress(p + 0x200);
  }
  EXPECT_EQ(Read(proxy, ReaderCall({0, 0, 0}), Concat({Le32(0x8001), Le32(1), Le32(2), StringFieldBytes(b)})), 0u);
  // The two lists: read into lists holding elements (replaced), or into scratch.
  const uint32_t values = p + 0x100;
  const uint32_t addresses = p + 0x108;
  cp::ConstructAddressValueList(values);
  on::connection_manager::ConstructAddressList(addresses);
  on::connection_manager::AppendAddressCopy(addresses, p + 16);
  const Bytes value_list = Concat({Le32(2), StringFieldBytes(a), Le32(1), StringFieldBytes(b), Le32(2)});
  const Bytes address_list = Concat({Le32(2), StringFieldBytes(a), StringFieldBytes(b)});
  PlantU32(p + 12, kSentinel);
  EXPECT_EQ(Read(proxy, ReaderCall({p + 15, values}), Concat({Le32(0x8002), {1}, value_list})), 0u);
  EXPECT_EQ(cp::AddressValueListCount(values), 2u);
  EXPECT_EQ(Read(proxy, ReaderCall({p + 15, addresses}), Concat({Le32(0x8003), {0}, address_list})),
            0u);
  EXPECT_EQ(on::connection_manager::AddressListCount(addresses), 2u);
  EXPECT_EQ(ReadU32(p + 12), 0xEEEEEE00u);
  EXPECT_EQ(Read(proxy, ReaderCall({0, 0}), Concat({Le32(0x8002), {1}, value_list})), 0u);
  EXPECT_EQ(Read(proxy, ReaderCall({0, 0}), Concat({Le32(0x8003), {1}, address_list})), 0u);
  EXPECT_EQ(Read(proxy, ReaderCall({0, addresses}), Concat({Le32(0x8003), {1}, Le32(0)})), 0u);
  EXPECT_EQ(on::connection_manager::AddressListCount(addresses), 0u);
  // Not served: nothing more read.
  EXPECT_EQ(Read(proxy, ReaderCall({p}), Concat({Le32(0x8005), Le32(1)})), 4u);
  cp::DestroyAddressValueList(values);
  on::connection_manager::DestroyAddressList(addresses);
  on::connection_manager::DestroyEndpointAddress(p + 16);
}

// A hostile server answering a call with the reply of another method: the values of that method
// would go into places of other types (a peer's u32 into a string's text pointer, a string list
// into a bool byte). The reply path hands a reader only a reply of the method the call's request
// carried: another is left unread (its number too), the call Failed with the default failure, the
// places keep what they held.
TEST_F(OnlineSmallProtocolsClientTest, AReplyOfAnotherMethodIsNotReadIntoTheCallsPlaces) {
  const uint32_t names = Proxy(cp::ServiceProxyClass::kNameListService, 19);
  const uint32_t buffers = Proxy(cp::ServiceProxyClass::kNamedBufferService, 10);
  const uint32_t exchange = Proxy(cp::ServiceProxyClass::kAddressExchangeService, 11);
  const uint32_t p = kPlaces;
  const uint32_t text = String(p + 0x100, "kept");
  const uint32_t list = p + 0x140;
  on::connection_manager::ConstructAddressList(list);
  PlantU32(p + 0x110, 7);
  const std::string a = "udp://address=10.0.0.1;port=5";
  struct Case {
    const char* name;
    uint32_t proxy;
    std::function<bool(uint32_t call)> send;
    Bytes body;
  };
  const Case cases[] = {
      // Out-parameter 0 a bool byte; the reply of method 2 carries a string list.
      {"get flag answered as list names", names, [&](uint32_t c) { return cp::CallGetFlag(names, c, p + 3); },
       Concat({Le32(0x8002), Le32(1), StringFieldBytes("x")})},
      // Out-parameter 0 a string; the reply of method 4 carries a u32.
      {"name for id answered as id for name", buffers,
       [&](uint32_t c) { return cp::CallGetNameForId(buffers, c, text, p + 0x110); },
       Concat({Le32(0x8004), Le32(0x82000010)})},
      // Out-parameter 1 an address list; the reply of method 2 carries an address-value list.
      {"list addresses answered as list address values", exchange,
       [&](uint32_t c) { return cp::CallListAddresses(exchange, c, p + 3, p + 0x110, p + 0x110, list); },
       Concat({Le32(0x8002), {1}, Le32(1), StringFieldBytes(a), Le32(9)})},
      // Out-parameter 0 a u32; the replies of methods 5 and 3 carry a text and a buffer.
      {"id for name answered as name for id", buffers,
       [&](uint32_t c) { return cp::CallGetIdForName(buffers, c, p, text); },
       Concat({Le32(0x8005), StringFieldBytes("n12")})},
      {"id for name answered as buffer for pair", buffers,
       [&](uint32_t c) { return cp::CallGetIdForName(buffers, c, p, text); },
       Concat({Le32(0x8003), Le32(1), Le32(2), {7, 7}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(p, kSentinel);
    const uint32_t call = NewCall();
    ASSERT_TRUE(c.send(call));
    EXPECT_EQ(Answer(c.proxy, call, c.body), c.body.size());
    EXPECT_EQ(ReadU32(call + 12), 3u);  // Failed
    EXPECT_EQ(ReadU32(call + 36), 0x80010001u);
    EXPECT_EQ(ReadU32(p), kSentinel);
    EXPECT_EQ(ReadString(ReadU32(text)), "kept");
    EXPECT_EQ(on::connection_manager::AddressListCount(list), 0u);
  }
  // The reply of the method sent is read, by its low 16 bits.
  PlantU32(p + 0x120, 0);
  const uint32_t call = NewCall();
  ASSERT_TRUE(cp::CallGetIdForName(buffers, call, p + 0x120, text));
  EXPECT_EQ(Answer(buffers, call, Concat({Le32(0x18004), Le32(0x44)})), 0u);
  EXPECT_EQ(ReadU32(call + 12), 2u);  // Succeeded
  EXPECT_EQ(ReadU32(p + 0x120), 0x44u);
  on::connection_manager::DestroyAddressList(list);
  FreeStrings();
}

}  // namespace
