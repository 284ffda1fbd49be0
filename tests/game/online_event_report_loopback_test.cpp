// The event-reporting service (protocol 36) between two framework instances over a loopback
// transport connection: the client instance registers a user, asks for the accepted names and
// reports a batch of 100 events through the proxy; the serving instance's test implementation
// (its operations in slots 25 to 27) answers, and the replies come back into the caller's
// records and lists.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_loopback_pair.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_reports/event_report_client.h"
#include "online/protocol_types/event_reports/event_report_methods.h"
#include "online/protocol_types/event_reports/event_report_service.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace pt = tavo::online::protocol_types;
namespace str = tavo::online::strings;
using Strings = std::vector<std::string>;

// Literal offsets: a call's state (+12: 2 succeeded); a user record's address (+4) and texts (+8
// to +20); an event's kind (+4), name (+8), value (+12); a list's head (+0) and count (+4), a
// node's next (+0) and element (+8).
constexpr uint32_t kCallState = 12, kInProgress = 1, kSucceeded = 2;
constexpr uint32_t kEvents = 100;

constexpr uint32_t Double(uint32_t n) { return pt::kEventReportMethods.Address(48 + n); }
enum : uint32_t { kRegisterUser = 0, kAcceptedNames, kReportEvents };

class OnlineEventReportLoopbackTest : public OnlineLoopbackPairTest {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kRegisterUser), [this](uint32_t, uint32_t user, uint32_t number, uint32_t time) {
          served_user_ = {Text(user + 8), Text(user + 12), std::to_string(ReadU32(time))};
          SetText(user + 16, "granted");
          PlantU32(number, 5);
        });
    RegisterDouble<void(uint32_t, uint32_t)>(Double(kAcceptedNames), [this](uint32_t,
                                                                            uint32_t names) {
      for (const char* name : {"jump", "land"}) {
        SetText(scratch_, name);
        pt::AppendStringToList(names, scratch_);
      }
    });
    RegisterDouble<void(uint32_t, uint32_t)>(Double(kReportEvents), [this](uint32_t,
                                                                           uint32_t events) {
      const uint32_t head = ReadU32(events);
      for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node))
        served_events_.push_back(Text(node + 8 + 8) + "=" + Text(node + 8 + 12));
    });
    ASSERT_NE(ConnectPair().first, 0u);
    // The serving side: the service's class with the test's operations.
    const uint32_t table = Allocate(4 * pt::kEventReportServiceSlotCount);
    const uint32_t service_table = pt::EventReportServiceTable();
    for (uint32_t slot = 0; slot < pt::kEventReportServiceSlotCount; ++slot)
      PlantU32(table + 4 * slot, ReadU32(service_table + 4 * slot));
    PlantU32(table + 4 * 25, Double(kRegisterUser));
    PlantU32(table + 4 * 26, Double(kAcceptedNames));
    PlantU32(table + 4 * 27, Double(kReportEvents));
    ASSERT_NE(ServeEndpoint(pt::kEventReportProtocolId, table), 0u);
    // The client side: the proxy of id 36 (its reply reader registered in the client's registry)
    // sending on the pair's connection.
    proxy_ = Allocate(kProxySize);
    scratch_ = Allocate(4);
    In(kClient, [&] {
      pt::ConstructEventReportProxy(proxy_, pt::kEventReportProtocolId);
      str::StringInitEmpty(scratch_);
    });
    BindToPair(proxy_);
  }
  void TearDown() override {
    In(kClient, [&] {
      pt::DestroyEventReportProxy(proxy_);
      str::StringDestroy(scratch_);
    });
    OnlineLoopbackPairTest::TearDown();
  }
  void SetText(uint32_t string, const std::string& text) {
    const uint32_t chars = Allocate(static_cast<uint32_t>(text.size()) + 1);
    PlantString(chars, text);
    str::StringAssignCStr(string, chars);
  }
  std::string Text(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string() : ReadString(chars);
  }

  uint32_t proxy_ = 0;
  uint32_t scratch_ = 0;
  Strings served_user_;
  Strings served_events_;
};

TEST_F(OnlineEventReportLoopbackTest, ARegistrationTheAcceptedNamesAndABatchOf100ComeBack) {
  const uint32_t user = Allocate(24);
  const uint32_t number = Allocate(4);
  const uint32_t names = Allocate(8);
  const uint32_t events = Allocate(8);
  const uint32_t event = Allocate(32);
  std::vector<uint32_t> calls;
  In(kClient, [&] {
    pt::ConstructUserRecord(user);
    PlantU32(user + 4, 0x0A000003);
    SetText(user + 8, "user-1");
    SetText(user + 12, "machine-1");
    PlantU32(number, 0xEEEEEEEE);
    ASSERT_TRUE(pt::ConstructStringList(names));
    SetText(scratch_, "stale");
    pt::AppendStringToList(names, scratch_);
    ASSERT_TRUE(pt::ConstructEventRecordList(events));
    for (uint32_t i = 0; i < kEvents; ++i) {
      pt::ConstructQueuedEventRecord(event);
      SetText(event + 8, "event" + std::to_string(i));
      SetText(event + 12, std::to_string(i * 7));
      ASSERT_TRUE(pt::AppendEventRecord(events, event));
      pt::DestroyQueuedEventRecord(event);
    }
  });
  for (uint32_t i = 0; i < 3; ++i) calls.push_back(NewClientCall());
  In(kClient, [&] {
    EXPECT_TRUE(pt::CallRegisterUser(proxy_, calls[0], user, number, 7));
    EXPECT_TRUE(pt::CallGetAcceptedNames(proxy_, calls[1], names));
    EXPECT_TRUE(pt::CallReportEvents(proxy_, calls[2], events));
  });
  ASSERT_TRUE(Drive([&] {
    for (const uint32_t call : calls)
      if (ReadU32(call + kCallState) == kInProgress) return false;
    return true;
  }));
  for (const uint32_t call : calls) EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);

  // The registration: the record as the service left it, and the user number.
  EXPECT_EQ(served_user_, (Strings{"user-1", "machine-1", "7"}));
  EXPECT_EQ(Text(user + 16), "granted");
  EXPECT_EQ(Text(user + 8), "user-1");
  EXPECT_EQ(ReadU32(user + 4), 0x0A000003u);
  EXPECT_EQ(ReadU32(number), 5u);
  // The accepted names replace what the list held.
  Strings got;
  const uint32_t head = ReadU32(names);
  for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node))
    got.push_back(Text(node + 8));
  EXPECT_EQ(got, (Strings{"jump", "land"}));
  // The batch arrived whole and in order.
  ASSERT_EQ(served_events_.size(), kEvents);
  for (uint32_t i = 0; i < kEvents; ++i)
    EXPECT_EQ(served_events_[i], "event" + std::to_string(i) + "=" + std::to_string(i * 7));

  In(kClient, [&] {
    pt::DestroyUserRecord(user);
    pt::DestroyStringList(names);
    pt::DestroyEventRecordList(events);
  });
}

}  // namespace
