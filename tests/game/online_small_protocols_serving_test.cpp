// The six small protocols served: each request routed to a serving endpoint whose dispatcher is
// the protocol's and whose service operations are doubles, answered with the golden bytes of its
// reply (header, status, call id, reply number and values); method numbers read by their low 16
// bits; numbers a protocol does not serve record 0x80010002 as the incoming call's outcome and
// send nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_protocol_host_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/small_protocols/address_exchange_service.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/small_protocols/flag_service.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/small_protocols/name_list_service.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/client_proxies/prototypes/prototype_registry.h"
#include "online/client_proxies/small_protocols/post_services.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace ser = tavo::online::serialisation;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMessage = 0x82A00000;
constexpr uint32_t kRecord = 0x82A00100;  // the incoming call (outcome code at +20)
constexpr uint32_t kText = 0x82A00200;
constexpr uint32_t kCallId = 0x01020304;

using online_wire::Concat;
using online_wire::Le32;
using online_wire::StringFieldBytes;

// The service operations: doubles of the small protocols' test run.
constexpr uint32_t Op(uint32_t method) {
  return cp::kSmallProtocolMethods.Address(cp::kFirstSmallProtocolTestEntry + method);
}

class OnlineSmallProtocolsServingTest : public OnlineProtocolHostTest {
 protected:
  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    cp::ConstructIncomingCallRecord(kRecord);
    connection_ = NewConnection(0x31, 0x32);
  }

  // A serving endpoint of `id` with `dispatcher` in slot 22 and the doubles in slots 23 to 28.
  void Serve(uint16_t id, uint32_t dispatcher) {
    id_ = id;
    const uint32_t endpoint = NewEndpoint(id, 0, 1);
    const uint32_t table = ReadU32(endpoint);
    PlantU32(table + 4 * 22, dispatcher);
    for (uint32_t method = 1; method <= 6; ++method) PlantU32(table + 4 * (22 + method), Op(method));
    ASSERT_TRUE(cp::AddHostEndpoint(host_, endpoint));
  }
  // The reply to a request of method word `method` with `inputs` after it: the bytes sent after
  // the length header, or none.
  Bytes Call(uint32_t method, const Bytes& inputs) {
    ser::CallMessageInit(kMessage);
    const Bytes header = id_ <= 126 ? Bytes{static_cast<uint8_t>(0x80 | id_)}
                                    : Bytes{0xFF, static_cast<uint8_t>(id_),
                                            static_cast<uint8_t>(id_ >> 8)};
    EXPECT_TRUE(ser::StreamWriteHostBytes(kMessage, Concat({header, Le32(kCallId), Le32(method),
                                                          inputs})));
    const uint32_t buffer = ser::FinishMessage(kMessage);
    on::foundation::RefCountedAddRefCall(buffer);
    on::foundation::DetachAndReleaseHeld(kMessage);
    sent_.clear();
    cp::RouteReceivedMessage(host_, kRecord, connection_, buffer);
    on::foundation::RefCountedReleaseCall(buffer);
    if (sent_.empty()) return {};
    EXPECT_EQ(sent_.size(), 1u);
    return Bytes(sent_[0].bytes.begin() + 4, sent_[0].bytes.end());
  }
  // The reply a served call gets: the reply header, status 1, the call id, then `body`.
  Bytes Reply(const Bytes& body) const {
    const Bytes header = id_ <= 126 ? Bytes{static_cast<uint8_t>(id_)}
                                    : Bytes{0x7F, static_cast<uint8_t>(id_),
                                            static_cast<uint8_t>(id_ >> 8)};
    return Concat({header, {0x01}, Le32(kCallId), body});
  }
  uint32_t Outcome() const { return ReadU32(kRecord + 20); }
  // A method the protocol does not serve: no reply, 0x80010002 recorded.
  void ExpectNotServed(uint32_t method) {
    SCOPED_TRACE(method);
    EXPECT_TRUE(Call(method, {}).empty());
    EXPECT_EQ(Outcome(), 0x80010002u);
  }
  std::string Text(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string() : ReadString(chars);
  }

  // The default holder factory (the prototype registry) with an id record's prototype; the
  // tagged form of an id record holding 0x0102030405060708.
  void RegisterIdRecordPrototype() {
    on::protocol_types::InstallDefaultHolderFactory();
    const uint32_t prototype =
        on::core_runtime::FrameworkNew(16, on::core_runtime::kNoSourceFile, 0);
    on::protocol_types::ConstructIdValue(prototype);
    ASSERT_TRUE(cp::RegisterPrototype(cp::GetDefaultPrototypeRegistry(), prototype));
  }
  void UnregisterIdRecordPrototype() {
    PlantString(kText, "framework id record");
    on::strings::StringInitEmpty(kText + 64);
    on::strings::StringAssignCStr(kText + 64, kText);
    EXPECT_TRUE(cp::UnregisterPrototypeByName(cp::GetDefaultPrototypeRegistry(), kText + 64));
    on::strings::StringDestroy(kText + 64);
  }
  static Bytes TaggedIdRecord() {
    return Concat({StringFieldBytes("framework id record"), Le32(12), Le32(8),
                   {8, 7, 6, 5, 4, 3, 2, 1}});
  }
  // The id of the id record a holder holds (0 when it holds none).
  uint64_t HeldId(uint32_t holder) const {
    const uint32_t object = ReadU32(holder + 4);
    return object != 0 ? ReadU64(object + 8) : 0;
  }

  uint32_t connection_ = 0;
  uint16_t id_ = 0;
};

TEST_F(OnlineSmallProtocolsServingTest, TheFlagServiceAnswersEachMethodsBool) {
  Serve(18, cp::kDispatchFlagServiceCallEntry.kAddress);
  std::vector<uint32_t> asked;
  for (uint32_t method = 1; method <= 4; ++method) {
    RegisterDouble<uint32_t(uint32_t)>(Op(method), [&asked, method](uint32_t) {
      asked.push_back(method);
      return method % 2;  // methods 1 and 3 answer true
    });
  }
  struct Case {
    uint32_t word;
    uint32_t method;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{0x00010003, 3}, Case{4, 4}}) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Call(c.word, {}), Reply(Concat({Le32(0x8000 | c.method), {uint8_t(c.method % 2)}})));
    EXPECT_EQ(Outcome(), 0x00010001u);
  }
  EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2, 3, 4}));
  ExpectNotServed(0);
  ExpectNotServed(5);
  EXPECT_EQ(asked.size(), 4u);
}

TEST_F(OnlineSmallProtocolsServingTest, TheNameListServiceAnswersItsFlagAndItsList) {
  Serve(19, cp::kDispatchNameListCallEntry.kAddress);
  RegisterDouble<uint32_t(uint32_t)>(Op(1), [](uint32_t) { return 0u; });
  std::vector<std::string> listed;
  RegisterDouble<void(uint32_t, uint32_t)>(Op(2), [&](uint32_t, uint32_t list) {
    EXPECT_EQ(ReadU32(list + 4), 0u);  // handed over empty
    for (const std::string& name : listed) {
      PlantString(kText, name);
      on::strings::StringInitEmpty(kText + 64);
      on::strings::StringAssignCStr(kText + 64, kText);
      on::protocol_types::AppendStringToList(list, kText + 64);
      on::strings::StringDestroy(kText + 64);
    }
  });
  EXPECT_EQ(Call(1, {}), Reply(Concat({Le32(0x8001), {0x00}})));
  // An empty list: the number and a zero count.
  EXPECT_EQ(Call(2, {}), Reply(Concat({Le32(0x8002), Le32(0)})));
  listed = {"alpha", "b"};
  EXPECT_EQ(Call(0x00010002, {}), Reply(Concat({Le32(0x8002), Le32(2), StringFieldBytes("alpha"), StringFieldBytes("b")})));
  ExpectNotServed(0);
  ExpectNotServed(3);
}

TEST_F(OnlineSmallProtocolsServingTest, TheNamedBufferServiceReadsTheDataObjectAfterTheName) {
  Serve(10, cp::kDispatchNamedBufferCallEntry.kAddress);
  RegisterIdRecordPrototype();
  std::vector<uint64_t> ids;
  std::vector<std::string> names;
  auto object_id = [&](uint32_t holder) { ids.push_back(HeldId(holder)); };
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                      uint32_t)>(
      Op(2), [&](uint32_t result, uint32_t, uint32_t name, uint32_t, uint32_t, uint32_t, uint32_t,
                 uint32_t holder) {
        names.push_back(Text(name));
        object_id(holder);
        PlantU32(result, 0x00010001);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Op(6), [&](uint32_t result, uint32_t, uint32_t holder, uint32_t, uint32_t, uint32_t) {
        object_id(holder);
        PlantU32(result, 0x00010001);
      });
  const Bytes tagged = TaggedIdRecord();
  EXPECT_FALSE(Call(2, Concat({StringFieldBytes("nm"), tagged})).empty());
  EXPECT_FALSE(Call(6, tagged).empty());
  EXPECT_EQ(names, (std::vector<std::string>{"nm"}));
  EXPECT_EQ(ids, (std::vector<uint64_t>{0x0102030405060708, 0x0102030405060708}));
  UnregisterIdRecordPrototype();
}

TEST_F(OnlineSmallProtocolsServingTest, TheTextPostServiceTakesItsTextAndAnswersTheNumberAlone) {
  Serve(300, cp::kDispatchTextPostCallEntry.kAddress);
  std::vector<std::string> posted;
  RegisterDouble<void(uint32_t, uint32_t)>(Op(1), [&](uint32_t, uint32_t text) {
    posted.push_back(Text(text));
  });
  EXPECT_EQ(Call(1, StringFieldBytes("abc")), Reply(Le32(0x8001)));
  EXPECT_EQ(Call(0x00010001, StringFieldBytes("")), Reply(Le32(0x8001)));
  EXPECT_EQ(posted, (std::vector<std::string>{"abc", ""}));
  ExpectNotServed(2);
  EXPECT_EQ(posted.size(), 2u);
}

TEST_F(OnlineSmallProtocolsServingTest, ATextPostWhoseTextDoesNotReadWholeIsAnsweredWithTheDefaultFailure) {
  Serve(300, cp::kDispatchTextPostCallEntry.kAddress);
  int posted = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(Op(1), [&](uint32_t, uint32_t) { ++posted; });
  // Status 0, the code, the call id: no reply number, no body.
  const Bytes failed = Concat({{0x7F, 0x2C, 0x01, 0x00}, Le32(0x80010001), Le32(kCallId)});
  EXPECT_EQ(Call(1, StringFieldBytes("warm")), Reply(Le32(0x8001)));  // what serving keeps
  const size_t before = vdk::heap::ProcessHeap()->Stats().live_blocks;
  const std::vector<Bytes> cut = {
      {},                        // no count
      {0x05},                    // half a count
      {0x05, 0x00},              // a count and none of its bytes
      {0x05, 0x00, 'a', 'b'},    // a count beyond the bytes left
      {0xFF, 0xFF, 'a', 'b', 'c'},
  };
  for (const Bytes& inputs : cut) {
    SCOPED_TRACE(inputs.size());
    EXPECT_EQ(Call(1, inputs), failed);
    EXPECT_EQ(Outcome(), 0x80010001u);
  }
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, before);
}

TEST_F(OnlineSmallProtocolsServingTest, TheRecordPostServiceTakesItsRecordInWireOrder) {
  Serve(40, cp::kDispatchRecordPostCallEntry.kAddress);
  std::vector<std::vector<uint32_t>> numbers;
  std::vector<std::string> texts;
  RegisterDouble<void(uint32_t, uint32_t)>(Op(1), [&](uint32_t, uint32_t record) {
    // The posted record: first..fourth at +4..+16, the text at +20, fifth at +24.
    numbers.push_back({ReadU32(record + 4), ReadU32(record + 8), ReadU32(record + 12),
                       ReadU32(record + 16), ReadU32(record + 24)});
    texts.push_back(Text(record + 20));
  });
  EXPECT_EQ(Call(0x10001, Concat({Le32(1), Le32(2), Le32(3), Le32(4), StringFieldBytes("post"), Le32(5)})),
            Reply(Le32(0x8001)));
  EXPECT_EQ(numbers, (std::vector<std::vector<uint32_t>>{{1, 2, 3, 4, 5}}));
  EXPECT_EQ(texts, (std::vector<std::string>{"post"}));
  ExpectNotServed(2);
  EXPECT_EQ(numbers.size(), 1u);
}

TEST_F(OnlineSmallProtocolsServingTest, TheNamedBufferServiceAnswersItsSixMethods) {
  Serve(10, cp::kDispatchNamedBufferCallEntry.kAddress);
  std::vector<std::string> names;
  // Methods 1 and 2 answer code 0x00010001, value 5, buffer 09 08 07, the default record, "xy";
  // method 2's data object is none (no factory installed) and its holder empty.
  auto fill = [&](uint32_t result, uint32_t name, uint32_t value, uint32_t buffer, uint32_t text) {
    names.push_back(Text(name));
    PlantU32(result, 0x00010001);
    PlantU32(value, 5);
    const Bytes bytes{9, 8, 7};
    PlantBytes(kText + 64, bytes);
    on::shared_objects::PooledBufferWrite(buffer, kText + 64, 3, 0xFFFFFFFF);
    PlantString(kText, "xy");
    on::strings::StringAssignCStr(text, kText);
  };
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Op(1), [&](uint32_t result, uint32_t, uint32_t name, uint32_t value, uint32_t buffer,
                 uint32_t, uint32_t text) { fill(result, name, value, buffer, text); });
  std::vector<uint32_t> holders;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                      uint32_t)>(
      Op(2), [&](uint32_t result, uint32_t, uint32_t name, uint32_t value, uint32_t buffer,
                 uint32_t, uint32_t text, uint32_t holder) {
        fill(result, name, value, buffer, text);
        holders.push_back(ReadU32(holder + 4));
      });
  std::vector<uint32_t> pairs;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Op(3), [&](uint32_t result, uint32_t, uint32_t first, uint32_t second, uint32_t) {
        pairs.insert(pairs.end(), {first, second});
        PlantU32(result, 0x80010004);  // a failure: the shape stays, the buffer goes out empty
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(Op(4), [&](uint32_t, uint32_t name) {
    names.push_back(Text(name));
    return 0x44u;
  });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(Op(5), [&](uint32_t out, uint32_t,
                                                                uint32_t id) {
    PlantString(kText, "n" + std::to_string(id));
    on::strings::StringAssignCStr(out, kText);
  });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Op(6), [&](uint32_t result, uint32_t, uint32_t holder, uint32_t, uint32_t, uint32_t) {
        holders.push_back(ReadU32(holder + 4));
        PlantU32(result, 0x80010001);  // the value is sent as it stands: 0
      });
  // The default record: two default addresses (no items: the scheme alone) around an empty
  // byte list.
  const Bytes address = StringFieldBytes("udp://");
  const Bytes record = Concat({address, Le32(0), address});
  const Bytes served =
      Concat({Le32(0x00010001), Le32(5), Le32(3), {9, 8, 7}, record, StringFieldBytes("xy")});
  EXPECT_EQ(Call(1, StringFieldBytes("ab")), Reply(Concat({Le32(0x8001), served})));
  // No holder factory: the data object reads as none and nothing after the name is taken.
  EXPECT_EQ(Call(2, StringFieldBytes("cd")), Reply(Concat({Le32(0x8002), served})));
  EXPECT_EQ(Call(3, Concat({Le32(7), Le32(9)})),
            Reply(Concat({Le32(0x8003), Le32(0x80010004), Le32(0)})));
  EXPECT_EQ(Call(0x10004, StringFieldBytes("id")), Reply(Concat({Le32(0x8004), Le32(0x44)})));
  EXPECT_EQ(Call(5, Le32(12)), Reply(Concat({Le32(0x8005), StringFieldBytes("n12")})));
  EXPECT_EQ(Call(6, {}), Reply(Concat({Le32(0x8006), Le32(0x80010001), Le32(0), Le32(0), record})));
  EXPECT_EQ(names, (std::vector<std::string>{"ab", "cd", "id"}));
  EXPECT_EQ(pairs, (std::vector<uint32_t>{7, 9}));
  EXPECT_EQ(holders, (std::vector<uint32_t>{0, 0}));
  ExpectNotServed(0);
  ExpectNotServed(7);
}

TEST_F(OnlineSmallProtocolsServingTest, TheAddressExchangeServiceAnswersItsFourMethods) {
  Serve(11, cp::kDispatchAddressExchangeCallEntry.kAddress);
  const std::string a = "udp://address=10.0.0.1;port=5";
  const std::string b = "udp://address=10.0.0.2;port=6";
  std::vector<uint32_t> counts;
  auto resolve = [&](uint32_t result, uint32_t list, uint32_t value, uint32_t address) {
    counts.push_back(on::connection_manager::AddressListCount(list));
    PlantU32(result, 0x00010001);
    PlantU32(value, 77);
    PlantString(kText, b);
    on::connection_manager::DestroyEndpointAddress(address);
    on::connection_manager::ConstructEndpointAddressFromText(address, kText);
  };
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Op(1), [&](uint32_t result, uint32_t, uint32_t list, uint32_t value, uint32_t address) {
        resolve(result, list, value, address);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Op(4), [&](uint32_t result, uint32_t, uint32_t list, uint32_t value, uint32_t address,
                 uint32_t) { resolve(result, list, value, address); });
  std::vector<uint32_t> pairs;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      Op(2), [&](uint32_t, uint32_t first, uint32_t second, uint32_t) {
        pairs.insert(pairs.end(), {first, second});
        return 0u;  // false, the list sent as it stands: empty
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      Op(3), [&](uint32_t, uint32_t first, uint32_t second, uint32_t list) {
        pairs.insert(pairs.end(), {first, second});
        PlantString(kText, a);
        on::connection_manager::ConstructEndpointAddressFromText(kText + 64, kText);
        on::connection_manager::AppendAddressCopy(list, kText + 64);
        on::connection_manager::DestroyEndpointAddress(kText + 64);
        return 1u;
      });
  const Bytes resolved = Concat({Le32(0x00010001), Le32(77), StringFieldBytes(b)});
  EXPECT_EQ(Call(1, Concat({Le32(2), StringFieldBytes(a), StringFieldBytes(b)})), Reply(Concat({Le32(0x8001), resolved})));
  EXPECT_EQ(Call(1, Le32(0)), Reply(Concat({Le32(0x8001), resolved})));
  EXPECT_EQ(Call(4, Le32(1)), Reply(Concat({Le32(0x8004), resolved})));  // list short: empty
  EXPECT_EQ(Call(2, Concat({Le32(3), Le32(4)})), Reply(Concat({Le32(0x8002), {0x00}, Le32(0)})));
  EXPECT_EQ(Call(0x10003, Concat({Le32(5), Le32(6)})),
            Reply(Concat({Le32(0x8003), {0x01}, Le32(1), StringFieldBytes(a)})));
  EXPECT_EQ(counts, (std::vector<uint32_t>{2, 0, 0}));
  EXPECT_EQ(pairs, (std::vector<uint32_t>{3, 4, 5, 6}));
  ExpectNotServed(0);
  ExpectNotServed(5);
}

// Method 4 reads the address list first and the data object after it, and passes the object last.
TEST_F(OnlineSmallProtocolsServingTest, TheAddressExchangeServiceReadsTheDataObjectAfterTheList) {
  Serve(11, cp::kDispatchAddressExchangeCallEntry.kAddress);
  RegisterIdRecordPrototype();
  std::vector<uint32_t> counts;
  std::vector<uint64_t> ids;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Op(4), [&](uint32_t result, uint32_t, uint32_t list, uint32_t value, uint32_t,
                 uint32_t holder) {
        counts.push_back(on::connection_manager::AddressListCount(list));
        ids.push_back(HeldId(holder));
        PlantU32(result, 0x00010001);
        PlantU32(value, 5);
      });
  const Bytes list = Concat({Le32(1), StringFieldBytes("udp://address=10.0.0.1;port=5")});
  EXPECT_EQ(Call(4, Concat({list, TaggedIdRecord()})),
            Reply(Concat({Le32(0x8004), Le32(0x00010001), Le32(5), StringFieldBytes("udp://")})));
  EXPECT_EQ(counts, (std::vector<uint32_t>{1}));
  EXPECT_EQ(ids, (std::vector<uint64_t>{0x0102030405060708}));
  UnregisterIdRecordPrototype();
}

}  // namespace
