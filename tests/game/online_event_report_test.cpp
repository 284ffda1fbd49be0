// The event-reporting service (protocol 36): the event and user records' wire forms read back,
// the string and event list fields against messages that end early or count more than they hold,
// the five requests' and replies' golden bytes, the serving dispatcher's unknown methods and low
// 16 bits, the reply reader with and without out-parameters and with an unknown reply number,
// calls through local delivery to a serving test implementation, and the client object.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>

#include "game/online_calls_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_reports/event_report_client.h"
#include "online/protocol_types/event_reports/event_report_methods.h"
#include "online/protocol_types/event_reports/event_report_service.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"
#include "support/log_capture.h"

namespace event_report_test {

namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;
namespace rt = tavo::online::core_runtime;
namespace rc = tavo::online::remote_calls;

using online_wire::Bytes;
using Strings = std::vector<std::string>;

// Planted places. Literal offsets: event kind +4, name +8, value +12, time +16, extra +20, call id
// +24, tag +28; user address +4, texts +8 to +20; a list's head node +0 and count +4, a node's
// next +0 and element +8; a message's error flag +0 and buffer +4 (its bytes +8, size +12); an
// endpoint's protocol id +24, bound connection +28, explicit target byte +44; a call's state +12,
// result code +36, call id +48; an incoming call's outcome +20.
constexpr uint32_t kMessage = 0x82800000;
constexpr uint32_t kReply = 0x82800100;
constexpr uint32_t kEventA = 0x82800200;
constexpr uint32_t kEventB = 0x82800240;
constexpr uint32_t kUserA = 0x82800280;
constexpr uint32_t kUserB = 0x828002C0;
constexpr uint32_t kListA = 0x82800300;
constexpr uint32_t kListB = 0x82800310;
constexpr uint32_t kText = 0x82800400;
constexpr uint32_t kWords = 0x82800500;
constexpr uint32_t kIncoming = 0x82800600;
constexpr uint32_t kFlag = 0x82800640;
constexpr uint32_t kHost = 0x82810000;
constexpr uint32_t kService = 0x82810100;
constexpr uint32_t kServiceTable = 0x82810200;
constexpr uint32_t kProxy = 0x82810300;
constexpr uint32_t kConnection = 0x82810400;
constexpr uint32_t kConnectionTable = 0x82810500;
constexpr uint32_t kClient = 0x82810600;
constexpr uint32_t kSentinel = 0xEEEEEEEE;

constexpr uint32_t Double(uint32_t n) { return pt::kEventReportMethods.Address(48 + n); }
enum : uint32_t { kOperation1 = 0, kOperation2, kOperation3, kOperation4, kOperation5, kSend };

using online_wire::Le32;
Bytes Field(const std::string& text) { return online_wire::StringFieldBytes(text); }
Bytes Cat(std::initializer_list<Bytes> chunks) { return online_wire::Concat(chunks); }

class OnlineEventReportTest : public OnlineCallsTest {
 protected:
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    OnlineCallsTest::TearDown();
  }
  // A new call message holding `payload` after its length header, read from its start.
  void Build(uint32_t message, const Bytes& payload = {}) {
    ASSERT_EQ(ser::CallMessageInit(message), message);
    if (!payload.empty()) { ASSERT_TRUE(ser::StreamWriteHostBytes(message, payload)); }
  }
  Bytes Payload(uint32_t message) const {
    const uint32_t buffer = ReadU32(message + 4);
    const Bytes all = ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
    return Bytes(all.begin() + 4, all.end());
  }
  // The bytes a reader has not taken yet.
  uint32_t Unread(uint32_t message) const {
    const uint32_t buffer = ReadU32(message + 4);
    return ReadU32(buffer + 12) - ReadU32(message + 8);
  }
  uint8_t Error(uint32_t message) const { return ReadU8(message); }
  // The text of a constructed string.
  void SetText(uint32_t string, const std::string& text) {
    PlantString(kText, text);
    str::StringAssignCStr(string, kText);
  }
  std::string Text(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string() : ReadString(chars);
  }
  // The strings of a string list, front to back by its literal links.
  Strings ListTexts(uint32_t list) const {
    Strings texts;
    const uint32_t head = ReadU32(list);
    uint32_t node = ReadU32(head);
    for (uint32_t i = 0; i < ReadU32(list + 4) && node != head; ++i, node = ReadU32(node))
      texts.push_back(Text(node + 8));
    return texts;
  }
  void PlantStringList(uint32_t list, const Strings& texts) {
    ASSERT_TRUE(pt::ConstructStringList(list));
    PlantU32(kWords + 60, 0);
    str::StringInitEmpty(kWords + 60);
    for (const std::string& text : texts) {
      SetText(kWords + 60, text);
      ASSERT_TRUE(pt::AppendStringToList(list, kWords + 60));
    }
    str::StringDestroy(kWords + 60);
  }
  void MakeEvent(uint32_t record, uint32_t kind, const std::string& name, const std::string& value,
                 uint32_t time, const std::string& extra) {
    pt::ConstructQueuedEventRecord(record);
    PlantU32(record + 4, kind);
    SetText(record + 8, name);
    SetText(record + 12, value);
    PlantU32(record + 16, time);
    SetText(record + 20, extra);
  }
  void MakeUser(uint32_t record, uint32_t address, const Strings& texts) {
    pt::ConstructUserRecord(record);
    PlantU32(record + 4, address);
    for (uint32_t i = 0; i < 4; ++i) SetText(record + 8 + 4 * i, texts[i]);
  }
  Strings UserTexts(uint32_t record) const {
    Strings texts;
    for (uint32_t i = 0; i < 4; ++i) texts.push_back(Text(record + 8 + 4 * i));
    return texts;
  }
  uint32_t NewCall() {
    const uint32_t call = rt::FrameworkAllocate(96, rt::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }

  std::vector<uint32_t> calls_;
};

TEST_F(OnlineEventReportTest, EventsAndUsersAreWrittenInFieldOrderAndReadBack) {
  // An event with kind 7, three empty texts and time 1000: 17 bytes.
  pt::ConstructEventRecord(kEventA);
  PlantU32(kEventA + 4, 7);
  PlantU32(kEventA + 16, 1000);
  Build(kMessage);
  EXPECT_TRUE(pt::WriteEventRecord(kMessage, kEventA));
  EXPECT_EQ(Payload(kMessage), (Bytes{7, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0xE8, 3, 0, 0, 1, 0, 0}));
  pt::DestroyEventRecord(kEventA);

  // With texts: read back into a default record, equal; a record differing in extra only is not.
  MakeEvent(kEventA, 3, "ab", "c", 0x01020304, "x");
  Build(kMessage);
  pt::WriteEventRecord(kMessage, kEventA);
  EXPECT_EQ(Payload(kMessage),
            Cat({Le32(3), Field("ab"), Field("c"), Le32(0x01020304), Field("x")}));
  pt::ConstructEventRecord(kEventB);
  EXPECT_TRUE(pt::ReadEventRecord(kMessage, kEventB));
  EXPECT_TRUE(pt::EventRecordsEqual(kEventA, kEventB));
  SetText(kEventB + 20, "y");
  EXPECT_FALSE(pt::EventRecordsEqual(kEventA, kEventB));
  pt::DestroyEventRecord(kEventB);

  // A queued copy keeps call id and tag; only the five event fields go on the wire.
  pt::DestroyQueuedEventRecord(kEventA);
  PlantString(kText, "name");
  PlantU32(kWords, 0);
  str::StringFromCString(kWords, kText);
  pt::ConstructQueuedEventRecordWith(kEventA, 9, kWords, kWords, 55, 0xFFFFFFFF);
  str::StringDestroy(kWords);
  pt::CopyQueuedEventRecord(kEventB, kEventA);
  EXPECT_EQ(ReadU32(kEventB + 24), 9u);
  EXPECT_EQ(ReadU32(kEventB + 28), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kEventB + 4), 0u);
  EXPECT_EQ(Text(pt::GetName(kEventB)), "name");
  Build(kMessage);
  pt::WriteEventRecord(kMessage, kEventB);
  EXPECT_EQ(Payload(kMessage), Cat({Le32(0), Field("name"), Field("name"), Le32(55), Field("")}));
  EXPECT_TRUE(pt::HasCallId(kEventB));
  pt::ClearCallId(kEventB);
  EXPECT_FALSE(pt::HasCallId(kEventB));
  EXPECT_EQ(pt::GetCallId(kEventB), 0u);
  EXPECT_EQ(pt::GetTag(kEventB), 0xFFFFFFFFu);
  pt::DestroyQueuedEventRecord(kEventA);
  pt::DestroyQueuedEventRecord(kEventB);

  // A user read back over other texts equals the written one.
  MakeUser(kUserA, 0x0A000001, {"u1", "m1", "", "i2"});
  Build(kMessage);
  EXPECT_TRUE(pt::WriteUserRecord(kMessage, kUserA));
  EXPECT_EQ(Payload(kMessage),
            Cat({Bytes{1, 0, 0, 0x0A}, Field("u1"), Field("m1"), Field(""), Field("i2")}));
  MakeUser(kUserB, 5, {"old", "old", "old", "old"});
  EXPECT_TRUE(pt::ReadUserRecord(kMessage, kUserB));
  EXPECT_TRUE(pt::UserRecordsEqual(kUserA, kUserB));
  // A third field of count 0 keeps the machine id text; the fourth and fifth are still read.
  Build(kMessage, Cat({Le32(8), Field("u"), Bytes{0, 0}, Field("p"), Field("q")}));
  SetText(kUserB + 12, "keep");
  EXPECT_TRUE(pt::ReadUserRecord(kMessage, kUserB));
  EXPECT_EQ(UserTexts(kUserB), (Strings{"u", "keep", "p", "q"}));
  EXPECT_EQ(ReadU32(kUserB + 4), 8u);
  EXPECT_EQ(Error(kMessage), 0u);
  pt::DestroyUserRecord(kUserA);
  pt::DestroyUserRecord(kUserB);
}

TEST_F(OnlineEventReportTest, AStringListReadsOnlyTheStringsTheMessageHolds) {
  // Writing: the count, then the strings in order, duplicates kept; an empty list is 4 bytes.
  PlantStringList(kListA, {});
  Build(kMessage);
  EXPECT_TRUE(pt::WriteStringListField(kMessage, kListA));
  EXPECT_EQ(Payload(kMessage), Le32(0));
  pt::DestroyStringList(kListA);
  PlantStringList(kListA, {"ab", "c", "ab"});
  Build(kMessage);
  EXPECT_TRUE(pt::WriteStringListField(kMessage, kListA));
  EXPECT_EQ(Payload(kMessage), Cat({Le32(3), Field("ab"), Field("c"), Field("ab")}));
  pt::DestroyStringList(kListA);

  struct Case {
    const char* what;
    Bytes bytes;
    Strings texts;
    uint8_t error;
  };
  const std::vector<Case> cases = {
      {"count 0 empties the list", Le32(0), {}, 0},
      {"two strings in wire order", Cat({Le32(2), Field("b"), Field("a")}), {"b", "a"}, 0},
      {"no count at all", {}, {}, 1},
      // A count the bytes left cannot hold (2 per string) reads no string.
      {"count 7 over three strings", Cat({Le32(7), Field("a"), Field("b"), Field("c")}), {}, 1},
      {"count 0xFFFFFFFF over nothing", Le32(0xFFFFFFFF), {}, 1},
      // The reading stops at the first string that does not read.
      {"second string cut", Cat({Le32(2), Field("a"), Bytes{10, 0, 'x', 'y'}}), {"a"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantStringList(kListA, {"old", "older"});
    Build(kMessage, c.bytes);
    // True only when every string the count gives was read.
    EXPECT_EQ(pt::ReadStringListField(kMessage, kListA), c.error == 0);
    EXPECT_EQ(ListTexts(kListA), c.texts);
    EXPECT_EQ(ReadU32(kListA + 4), c.texts.size());
    EXPECT_EQ(Error(kMessage), c.error);
    pt::DestroyStringList(kListA);
  }
}

TEST_F(OnlineEventReportTest, AnEventListCarriesTheFiveFieldsOfEachEventAndReadsWithinItsBytes) {
  ASSERT_TRUE(pt::ConstructEventRecordList(kListA));
  MakeEvent(kEventA, 1, "n1", "v1", 10, "");
  PlantU32(kEventA + 24, 77);  // call id and tag stay on the client
  PlantU32(kEventA + 28, 2);
  ASSERT_TRUE(pt::AppendEventRecord(kListA, kEventA));
  pt::DestroyQueuedEventRecord(kEventA);
  MakeEvent(kEventA, 2, "n2", "", 20, "e");
  ASSERT_TRUE(pt::AppendEventRecord(kListA, kEventA));
  pt::DestroyQueuedEventRecord(kEventA);
  EXPECT_EQ(pt::EventRecordListCount(kListA), 2u);
  const Bytes wire = Cat({Le32(2), Le32(1), Field("n1"), Field("v1"), Le32(10), Field(""),
                          Le32(2), Field("n2"), Field(""), Le32(20), Field("e")});
  Build(kMessage);
  EXPECT_TRUE(pt::WriteEventListField(kMessage, kListA));
  EXPECT_EQ(Payload(kMessage), wire);

  // Read back: the same events in order, call id and tag 0.
  ASSERT_TRUE(pt::ConstructEventRecordList(kListB));
  EXPECT_TRUE(pt::ReadEventListField(kMessage, kListB));
  ASSERT_EQ(ReadU32(kListB + 4), 2u);
  const uint32_t first = ReadU32(ReadU32(kListB)) + 8;
  EXPECT_EQ(ReadU32(first + 4), 1u);
  EXPECT_EQ(Text(first + 8), "n1");
  EXPECT_EQ(Text(first + 12), "v1");
  EXPECT_EQ(ReadU32(first + 16), 10u);
  EXPECT_EQ(ReadU32(first + 24), 0u);
  EXPECT_EQ(ReadU32(first + 28), 0u);
  const uint32_t second = ReadU32(first - 8) + 8;
  EXPECT_EQ(Text(second + 8), "n2");
  EXPECT_EQ(Text(second + 20), "e");

  // A count beyond the bytes (14 per event) reads nothing; a cut second event keeps the first;
  // a count of 0 empties the list.
  struct Case {
    Bytes bytes;
    uint32_t count;
    uint8_t error;
  };
  const std::vector<Case> cases = {
      {Cat({Le32(3), Bytes(wire.begin() + 4, wire.end())}), 0, 1},
      {Bytes(wire.begin(), wire.end() - 2), 1, 1},
      {Le32(0), 0, 0},
  };
  for (const Case& c : cases) {
    Build(kMessage, c.bytes);
    pt::ReadEventListField(kMessage, kListB);
    EXPECT_EQ(ReadU32(kListB + 4), c.count) << c.bytes.size();
    EXPECT_EQ(Error(kMessage), c.error) << c.bytes.size();
  }
  pt::DestroyEventRecordList(kListA);
  pt::DestroyEventRecordList(kListB);
}

// The serving endpoint of protocol 36 on a host, with test operations in slots 23 to 27, and a
// proxy of the protocol: bound to local delivery, or sending on a connection double.
class OnlineEventReportCallsTest : public OnlineEventReportTest {
 protected:
  void SetUp() override {
    OnlineEventReportTest::SetUp();
    cp::ConstructFrameworkProtocolHost(kHost, 0);
    pt::ConstructEventReportService(kService, pt::kEventReportProtocolId);
    PlantTableCopy(kServiceTable, ReadU32(kService), pt::kEventReportServiceSlotCount);
    for (uint32_t n = 1; n <= 5; ++n)
      PlantU32(kServiceTable + 4 * (22 + n), Double(kOperation1 + n - 1));
    PlantU32(kService, kServiceTable);
    EXPECT_TRUE(cp::AddHostEndpoint(kHost, kService));
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kOperation1), [this](uint32_t, uint32_t kind, uint32_t name, uint32_t value,
                                    uint32_t time) {
          seen_ = {std::to_string(ReadU32(kind)), Text(name), Text(value),
                   std::to_string(ReadU32(time))};
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kOperation2), [this](uint32_t, uint32_t kind, uint32_t name, uint32_t value,
                                    uint32_t time, uint32_t extra) {
          seen_ = {std::to_string(ReadU32(kind)), Text(name), Text(value),
                   std::to_string(ReadU32(time)), Text(extra)};
        });
    // Registration: the service fills in the info texts and answers user number 5.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kOperation3), [this](uint32_t, uint32_t user, uint32_t number, uint32_t time) {
          seen_ = UserTexts(user);
          seen_.push_back(std::to_string(ReadU32(time)));
          SetText(user + 16, "granted");
          PlantU32(number, 5);
        });
    RegisterDouble<void(uint32_t, uint32_t)>(Double(kOperation4), [this](uint32_t,
                                                                         uint32_t names) {
      seen_ = ListTexts(names);
      for (const std::string& name : accepted_) {
        SetText(kWords + 56, name);
        pt::AppendStringToList(names, kWords + 56);
      }
    });
    RegisterDouble<void(uint32_t, uint32_t)>(Double(kOperation5), [this](uint32_t,
                                                                         uint32_t events) {
      seen_.clear();
      const uint32_t head = ReadU32(events);
      for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node))
        seen_.push_back(Text(node + 8 + 8));
    });
    PlantU32(kWords + 56, 0);
    str::StringInitEmpty(kWords + 56);

    pt::ConstructEventReportProxy(kProxy, 0);
    cp::SetProtocolId(kProxy, pt::kEventReportProtocolId);
    cp::SetHost(kProxy, kHost);
    cp::SetExplicitTarget(kProxy, 0, 0);
    PlantU32(kConnection, kConnectionTable);
    PlantU32(kConnectionTable + 4 * 23, Double(kSend));
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kSend), [this](uint32_t out, uint32_t, uint32_t buffer, uint32_t) {
          const Bytes all = ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
          sent_.push_back(Bytes(all.begin() + 4, all.end()));
          PlantU32(out, 0x00010001);
        });
  }
  void TearDown() override {
    str::StringDestroy(kWords + 56);
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    calls_.clear();
    cp::DestroyFrameworkProtocolHost(kHost);
    PlantU32(kService, cp::PeerProtocolClientTable());
    cp::DestroyPeerProtocolClient(kService);
    pt::DestroyEventReportProxy(kProxy);
    OnlineEventReportTest::TearDown();
  }
  void SendOnConnection() {
    PlantU32(kProxy + 28, kConnection);
    PlantU8(kProxy + 44, 0);
  }
  // Runs the serving dispatcher on a request body (after the call id) under an incoming call of
  // the host; the reply's payload, the reply flag and the call's outcome.
  Bytes Serve(const Bytes& request, uint8_t& flag, uint32_t& outcome) {
    Build(kMessage, request);
    Build(kReply);
    cp::ConstructIncomingCallRecord(kIncoming);
    PlantU8(kFlag, 0);
    {
      const cp::IncomingCallScope scope(kHost, kIncoming);
      vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          cp::kEndpointDispatchSlot, kService, kMessage, kReply, kFlag, 0);
      outcome = ReadU32(kIncoming + 20);
    }
    flag = ReadU8(kFlag);
    return Payload(kReply);
  }

  Strings seen_;
  Strings accepted_;
  std::vector<Bytes> sent_;
};

TEST_F(OnlineEventReportCallsTest, TheFiveRequestsAreTheGoldenBytes) {
  SendOnConnection();
  MakeUser(kUserA, 0xC0A80002, {"user", "machine", "", ""});
  MakeEvent(kEventA, 4, "evt", "val", 300, "");
  ASSERT_TRUE(pt::ConstructEventRecordList(kListA));
  ASSERT_TRUE(pt::AppendEventRecord(kListA, kEventA));
  PlantStringList(kListB, {"stale"});
  const uint32_t name = kEventA + 8;
  const uint32_t value = kEventA + 12;
  struct Case {
    uint32_t method;
    std::function<bool(uint32_t call)> run;
    Bytes parameters;
  };
  const std::vector<Case> cases = {
      {1, [&](uint32_t call) { return pt::CallReportEvent(kProxy, call, 4, name, value, 300); },
       Cat({Le32(4), Field("evt"), Field("val"), Le32(300)})},
      {2,
       [&](uint32_t call) {
         return pt::CallReportEventWithExtra(kProxy, call, 4, name, value, 300, value);
       },
       Cat({Le32(4), Field("evt"), Field("val"), Le32(300), Field("val")})},
      {3, [&](uint32_t call) { return pt::CallRegisterUser(kProxy, call, kUserA, kWords, 12); },
       Cat({Bytes{2, 0, 0xA8, 0xC0}, Field("user"), Field("machine"), Field(""), Field(""),
            Le32(12)})},
      {4, [&](uint32_t call) { return pt::CallGetAcceptedNames(kProxy, call, kListB); }, {}},
      {5, [&](uint32_t call) { return pt::CallReportEvents(kProxy, call, kListA); },
       Cat({Le32(1), Le32(4), Field("evt"), Field("val"), Le32(300), Field("")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    sent_.clear();
    const uint32_t call = NewCall();
    ASSERT_TRUE(c.run(call));
    ASSERT_EQ(sent_.size(), 1u);
    // Header 0x80 | 36, the call's id, the method number, the parameters.
    EXPECT_EQ(sent_[0], Cat({Bytes{0xA4}, Le32(ReadU32(call + 48)), Le32(c.method), c.parameters}));
    // The call is InProgress: a second start is refused and sends nothing.
    EXPECT_FALSE(c.run(call));
    EXPECT_EQ(sent_.size(), 1u);
  }
  // No call: nothing.
  EXPECT_FALSE(pt::CallReportEvents(kProxy, 0, kListA));
  EXPECT_FALSE(pt::BuildReportEventsRequest(0, kMessage, kListA));
  EXPECT_EQ(sent_.size(), 1u);

  // A builder writes the same after the header the caller wrote.
  Build(kMessage);
  cp::WriteProtocolHeader(kMessage, 36, 1);
  const uint32_t built = NewCall();
  ASSERT_TRUE(pt::BuildReportEventRequest(built, kMessage, 4, name, value, 300));
  EXPECT_EQ(Payload(kMessage), Cat({Bytes{0xA4}, Le32(ReadU32(built + 48)), Le32(1), Le32(4),
                                    Field("evt"),
                                    Field("val"), Le32(300)}));
  pt::DestroyUserRecord(kUserA);
  pt::DestroyQueuedEventRecord(kEventA);
  pt::DestroyEventRecordList(kListA);
  pt::DestroyStringList(kListB);
}

TEST_F(OnlineEventReportCallsTest, TheServingSideAnswersTheGoldenRepliesAndOnlyItsFiveMethods) {
  accepted_ = {"jump", "land"};
  struct Case {
    uint32_t number;
    Bytes parameters;
    Bytes reply;
    Strings seen;
  };
  const std::vector<Case> cases = {
      {1, Cat({Le32(4), Field("evt"), Field("val"), Le32(300)}), Le32(0x8001),
       {"4", "evt", "val", "300"}},
      {2, Cat({Le32(4), Field("evt"), Field("val"), Le32(300), Field("x")}), Le32(0x8002),
       {"4", "evt", "val", "300", "x"}},
      // The record goes back as the service left it, then the user number.
      {3, Cat({Le32(7), Field("u"), Field("m"), Field(""), Field(""), Le32(12)}),
       Cat({Le32(0x8003), Le32(7), Field("u"), Field("m"), Field("granted"), Field(""), Le32(5)}),
       {"u", "m", "", "", "12"}},
      {4, {}, Cat({Le32(0x8004), Le32(2), Field("jump"), Field("land")}), {}},
      {5, Cat({Le32(1), Le32(4), Field("evt"), Field("val"), Le32(300), Field("")}),
       Le32(0x8005), {"evt"}},
      // Only the low 16 bits of the method number count.
      {0x10005, Cat({Le32(0)}), Le32(0x8005), {}},
      {0x10003, Cat({Le32(1), Field(""), Field(""), Field(""), Field(""), Le32(0)}),
       Cat({Le32(0x8003), Le32(1), Field(""), Field(""), Field("granted"), Field(""), Le32(5)}),
       {"", "", "", "", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    seen_ = {"untouched"};
    uint8_t flag = 0;
    uint32_t outcome = 0;
    EXPECT_EQ(Serve(Cat({Le32(c.number), c.parameters}), flag, outcome), c.reply);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(outcome, 0x00010001u);
    EXPECT_EQ(seen_, c.seen);
  }
  // Methods 0 and 6: 0x80010002 recorded, nothing written, the flag left clear, no operation run.
  for (const uint32_t number : {0u, 6u, 0x10000u}) {
    SCOPED_TRACE(number);
    seen_ = {"untouched"};
    uint8_t flag = 0;
    uint32_t outcome = 0;
    EXPECT_EQ(Serve(Cat({Le32(number), Le32(1)}), flag, outcome), Bytes{});
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(outcome, 0x80010002u);
    EXPECT_EQ(seen_, Strings{"untouched"});
  }
  // A method 4 service that adds nothing answers the count 0.
  accepted_.clear();
  uint8_t flag = 0;
  uint32_t outcome = 0;
  EXPECT_EQ(Serve(Le32(4), flag, outcome), Cat({Le32(0x8004), Le32(0)}));
}

TEST_F(OnlineEventReportCallsTest, RepliesFillTheOutParametersAndAnUnknownNumberIsLeftUnread) {
  const Bytes user_reply =
      Cat({Le32(0x8003), Le32(3), Field("u"), Field("m"), Field("i1"), Field("i2"), Le32(5)});
  const Bytes names_reply = Cat({Le32(0x8004), Le32(2), Field("b"), Field("a")});
  MakeUser(kUserA, 0, {"x", "x", "x", "x"});
  PlantStringList(kListA, {"stale", "stale"});

  // Registered out-parameters are filled in place.
  uint32_t call = NewCall();
  cp::AddOutParameter(call, kUserA);
  cp::AddOutParameter(call, kWords);
  PlantU32(kWords, kSentinel);
  Build(kReply, user_reply);
  pt::DispatchEventReportReply(kProxy, kReply, call);
  EXPECT_EQ(ReadU32(kUserA + 4), 3u);
  EXPECT_EQ(UserTexts(kUserA), (Strings{"u", "m", "i1", "i2"}));
  EXPECT_EQ(ReadU32(kWords), 5u);
  EXPECT_EQ(Unread(kReply), 0u);
  call = NewCall();
  cp::AddOutParameter(call, kListA);
  Build(kReply, names_reply);
  pt::DispatchEventReportReply(kProxy, kReply, call);
  EXPECT_EQ(ListTexts(kListA), (Strings{"b", "a"}));
  EXPECT_EQ(Unread(kReply), 0u);

  // Without out-parameters the values are read into temporaries: the reply is consumed whole.
  for (const Bytes& reply : {user_reply, names_reply, Le32(0x8005), Le32(0x18001)}) {
    Build(kReply, reply);
    pt::DispatchEventReportReply(kProxy, kReply, NewCall());
    EXPECT_EQ(Unread(kReply), 0u) << reply.size();
    EXPECT_EQ(Error(kReply), 0u);
  }

  // An unknown reply number: logged, nothing more read, no out-parameter touched.
  const tavo::test::LogCapture log;
  call = NewCall();
  cp::AddOutParameter(call, kUserA);
  cp::AddOutParameter(call, kWords);
  PlantU32(kWords, kSentinel);
  Build(kReply, Cat({Le32(0x8006), Bytes(user_reply.begin() + 4, user_reply.end())}));
  pt::DispatchEventReportReply(kProxy, kReply, call);
  EXPECT_EQ(Unread(kReply), user_reply.size() - 4);
  EXPECT_EQ(ReadU32(kWords), kSentinel);
  EXPECT_EQ(UserTexts(kUserA), (Strings{"u", "m", "i1", "i2"}));
  EXPECT_TRUE(log.Contains("0x8006"));
  pt::DestroyUserRecord(kUserA);
  pt::DestroyStringList(kListA);
}

TEST_F(OnlineEventReportCallsTest, CallsThroughLocalDeliveryEndWithTheServicesAnswers) {
  accepted_ = {"jump", "land"};
  MakeUser(kUserA, 0x0A000002, {"user", "machine", "", ""});
  PlantU32(kWords, kSentinel);
  uint32_t call = NewCall();
  ASSERT_TRUE(pt::CallRegisterUser(kProxy, call, kUserA, kWords, 40));
  EXPECT_EQ(ReadU32(call + 12), 2u);  // Succeeded
  EXPECT_EQ(seen_, (Strings{"user", "machine", "", "", "40"}));
  EXPECT_EQ(UserTexts(kUserA), (Strings{"user", "machine", "granted", ""}));
  EXPECT_EQ(ReadU32(kWords), 5u);

  PlantStringList(kListA, {"stale"});
  call = NewCall();
  ASSERT_TRUE(pt::CallGetAcceptedNames(kProxy, call, kListA));
  EXPECT_EQ(ReadU32(call + 12), 2u);
  EXPECT_EQ(ListTexts(kListA), (Strings{"jump", "land"}));

  // A method the service does not serve ends the call Failed with 0x80010002.
  call = NewCall();
  cp::RunCallWrapper(kProxy, call, 6, {}, [](uint32_t) {});
  EXPECT_EQ(ReadU32(call + 12), 3u);
  EXPECT_EQ(ReadU32(call + 36), 0x80010002u);
  pt::DestroyUserRecord(kUserA);
  pt::DestroyStringList(kListA);
}

TEST_F(OnlineEventReportCallsTest, TheClientObjectRegistersItsReplyReaderAndSendsBatches) {
  // The registry holds a reference on the root while it exists.
  constexpr uint32_t kRootTable = 0x82810700;
  RegisterDouble<void(uint32_t)>(Double(10), [this](uint32_t root) {
    PlantU32(root + 4, ReadU32(root + 4) - 1);
  });
  PlantU32(kRootTable + 4, tavo::online::foundation::kRefCountedAddRefEntry.kAddress);
  PlantU32(kRootTable + 8, Double(10));
  PlantU32(kRoot, kRootTable);
  const uint32_t registry = rc::AcquireProtocolRegistry();
  ASSERT_NE(registry, 0u);
  pt::ConstructEventReportClient(kClient);
  EXPECT_EQ(rc::GetProtocolRegistry(), registry);
  EXPECT_EQ(ReadU32(kClient + 4), 22u);  // the extension base's kind
  const uint32_t proxy = pt::EventReportClientProxy(kClient);
  EXPECT_EQ(proxy, kClient + 16);
  EXPECT_EQ(ReadU16(proxy + 24), 36u);
  EXPECT_EQ(ReadU32(proxy), pt::EventReportProxyTable());
  const uint32_t reader = rc::FindProtocolInRegistry(registry, 36, 0);
  ASSERT_NE(reader, 0u);
  EXPECT_NE(reader, proxy);
  EXPECT_EQ(ReadU32(reader), pt::EventReportProxyTable());

  // The client's calls go out on its proxy: a batch is the queued events' five fields each, and an
  // empty batch the count 0 alone.
  PlantU32(proxy + 28, kConnection);
  MakeEvent(kEventA, 0, "a", "b", 1, "");
  MakeEvent(kEventB, 0, "c", "d", 2, "");
  const std::vector<uint32_t> batch = {kEventA, kEventB};
  const uint32_t first = NewCall();
  const uint32_t second = NewCall();
  ASSERT_TRUE(pt::SendEventBatch(kClient, first, batch));
  ASSERT_TRUE(pt::SendEventBatch(kClient, second, {}));
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0], Cat({Bytes{0xA4}, Le32(ReadU32(first + 48)), Le32(5), Le32(2), Le32(0), Field("a"),
                           Field("b"), Le32(1), Field(""), Le32(0), Field("c"), Field("d"),
                           Le32(2), Field("")}));
  EXPECT_EQ(sent_[1], Cat({Bytes{0xA4}, Le32(ReadU32(second + 48)), Le32(5), Le32(0)}));
  // Null calls and users are refused with nothing sent.
  EXPECT_FALSE(pt::SendEventBatch(kClient, 0, batch));
  EXPECT_FALSE(pt::RequestAcceptedNames(kClient, 0, kListA));
  EXPECT_FALSE(pt::ClientRegisterUser(kClient, NewCall(), 0, kWords, 0));
  EXPECT_EQ(sent_.size(), 2u);

  // Deleted through slot 0 with flag 0 (placed storage): the registry's reference goes back.
  const uint32_t count = ReadU32(registry + 4);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kClient, 0);
  EXPECT_EQ(ReadU32(registry + 4), count - 1);
  tavo::online::foundation::RefCountedReleaseCall(registry);
  pt::DestroyQueuedEventRecord(kEventA);
  pt::DestroyQueuedEventRecord(kEventB);
}

}  // namespace event_report_test
