// Endpoint records: addresses grouped by peer id, the peer ids given before the records go to the
// probe service, the record built from another, and the records call with its job (the job's
// constructor and the probe service as doubles; a job that cannot be made).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_address_list_texts.h"
#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "game/online_refused_blocks.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/address_lists/endpoint_record_lists.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"

namespace {

namespace on = tavo::online;
namespace cm = tavo::online::connection_manager;

// An endpoint record: peer id, address list, representative address, selection, flag, word.
constexpr uint32_t kRecordSize = 100, kPeerId = 0, kAddresses = 4, kRepresentative = 12,
                   kSelection = 88, kFlag = 92, kWord = 96;
// An address: the value map's count, the text map's count, the text-current byte.
constexpr uint32_t kValueCount = 12, kTextCount = 32, kTextCurrent = 73;
// A list's first word points to its head node and each node's first word to the next one, with the
// element 8 bytes into the node. The chain is circular, so a walk ends when it is back at the
// head.
constexpr uint32_t kElement = 8;
// Counted from core_, not from a record, although the number is the same as kFlag's.
constexpr uint32_t kReadyCount = 92;

constexpr uint32_t kList = 0x82770000;
constexpr uint32_t kRecords = 0x82770010;
constexpr uint32_t kRecord = 0x82770100;
constexpr uint32_t kRecordB = 0x82770200;
constexpr uint32_t kAddress = 0x82770300;
constexpr uint32_t kTexts = 0x82771000;
constexpr uint32_t kService = 0x82772000;
constexpr auto kRun = cm::kEndpointListJobMethods;
constexpr uint32_t kAllocHook = kRun.Address(60);
constexpr uint32_t kReleaseHook = kRun.Address(61);

// Fixture whose probe service is a pair of doubles: service_ decides whether there is one, and
// probed_ keeps the ports of each address list handed to it, in call order.
class OnlineEndpointRecordsTest : public RefusedBlocks<OnlineCallsTest>, protected CallFields {
 protected:
  void SetUp() override {
    RefusedBlocks::SetUp();
    // service_ is read at the time of the call, so a test can set it after SetUp; left at 0, it
    // stands for no probe service.
    RegisterDouble(cm::kCurrentProbeServiceEntry, [this]() { return service_; });
    RegisterDouble(cm::kProbeAddressesEntry, [this](uint32_t service, uint32_t list) {
      EXPECT_EQ(service, kService);
      // The ports are copied out during the call because the tests compare them later, when the
      // list itself may have changed.
      probed_.push_back(Ports(list));
      return 1u;
    });
  }
  uint32_t Text(const std::string& text) { return texts_.Text(text); }
  void Fill(uint32_t list, const std::vector<std::string>& texts) { texts_.Fill(list, texts); }
  static std::vector<uint16_t> Ports(uint32_t list) { return AddressListTexts::Ports(list); }
  // The records of a list: each one's peer id and ports.
  std::vector<std::pair<uint32_t, std::vector<uint16_t>>> Records(uint32_t list) {
    std::vector<std::pair<uint32_t, std::vector<uint16_t>>> records;
    const uint32_t head = ReadU32(list);
    // An empty list's head points to itself, so the loop body never runs and the result is empty.
    for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node)) {
      const uint32_t record = node + kElement;
      records.emplace_back(ReadU32(record + kPeerId), Ports(record + kAddresses));
    }
    return records;
  }

  uint32_t service_ = 0;
  std::vector<std::vector<uint16_t>> probed_;
  AddressListTexts texts_{kTexts, kAddress};
};

using Grouped = std::vector<std::pair<uint32_t, std::vector<uint16_t>>>;

// Records come in the order in which their peer ids first appear, not sorted: ids 7, none, 7, 9
// give records 7, 0, 9. An address without an id counts as id 0 and shares a record with one that
// says peerid=0, as the second case shows.
TEST_F(OnlineEndpointRecordsTest, AddressesAreGroupedByPeerIdInOrder) {
  struct Case {
    std::vector<std::string> texts;
    Grouped expected;
  };
  const Case cases[] = {
      {{"udp://port=1;peerid=7", "udp://port=2", "udp://port=3;peerid=7", "udp://port=4;peerid=9"},
       {{7, {1, 3}}, {0, {2}}, {9, {4}}}},
      {{"udp://port=1", "udp://port=2;peerid=0"}, {{0, {1, 2}}}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    Fill(kList, c.texts);
    // kRecords is not initialised beforehand: the grouping sets up the list itself and returns its
    // address. That is why each case has to destroy it before the next one reuses the same words.
    EXPECT_EQ(cm::GroupAddressesByKey(kRecords, kList), kRecords);
    EXPECT_EQ(Records(kRecords), c.expected);
    // Each new record is empty but for its peer's addresses.
    const uint32_t head = ReadU32(kRecords);
    for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node)) {
      EXPECT_EQ(ReadU32(node + kElement + kSelection), 0xFFFFFFFFu);
      EXPECT_EQ(ReadU8(node + kElement + kFlag), 0);
      EXPECT_EQ(ReadU32(node + kElement + kWord), 0u);
    }
    // Clearing comes first because destroying the list does not destroy what its records hold; on
    // its own it would leave their address lists behind.
    cm::ClearEndpointRecordList(kRecords);
    on::collections::ContainerListDestroy(kRecords);
    cm::DestroyAddressList(kList);
  }
}

// In a record of id 5 each address ends up with id 5, even port 6, which came without one. In the
// record of id 0 the id is removed rather than written: port 3 arrives with peerid=0 and ends with
// both its maps empty.
TEST_F(OnlineEndpointRecordsTest, PreparingGivesEachAddressItsRecordsPeerId) {
  service_ = kService;
  Fill(kList, {"udp://port=1;peerid=5", "udp://port=2", "udp://port=3;peerid=0", "udp://port=4"});
  cm::GroupAddressesByKey(kRecords, kList);
  // Records: 5 {1}, 0 {2, 3, 4}; the first also takes an address without an id.
  const uint32_t first = ReadU32(ReadU32(kRecords)) + kElement;
  const uint32_t second = ReadU32(ReadU32(ReadU32(kRecords))) + kElement;
  cm::ConstructEndpointAddressFromText(kAddress, Text("udp://port=6"));
  ASSERT_TRUE(cm::AddAddressToGroup(first, kAddress));
  // The group keeps its own copy: the source address is destroyed before the records are prepared,
  // and port 6 is still handed over.
  cm::DestroyEndpointAddress(kAddress);
  ASSERT_TRUE(cm::PrepareEndpointRecords(0, kRecords));
  // The service is called once for each record, in list order, not once with all the addresses.
  EXPECT_EQ(probed_, (std::vector<std::vector<uint16_t>>{{1, 6}, {2, 3, 4}}));
  // The visitor answers false so that the search goes on past each address and checks the whole
  // list.
  cm::FindInAddressList(first + kAddresses, [&](uint32_t address) {
    EXPECT_EQ(cm::GetAddressPeerId(address), 5u);
    return false;
  });
  cm::FindInAddressList(second + kAddresses, [&](uint32_t address) {
    EXPECT_EQ(ReadU32(address + kValueCount) + ReadU32(address + kTextCount), 0u);
    return false;
  });
  cm::ClearEndpointRecordList(kRecords);
  on::collections::ContainerListDestroy(kRecords);
  cm::DestroyAddressList(kList);
}

TEST_F(OnlineEndpointRecordsTest, ARecordOfIdZeroTakesATextZeroOffItsAddress) {
  Fill(kList, {"udp://port=2;peerid=0"});
  ASSERT_TRUE(on::collections::ContainerListInit(kRecords));
  // A record of id 0 whose address holds its id only as the text "0" (nothing has read it yet).
  cm::ConstructEmptyEndpointRecord(kRecord);
  // The record is put together by hand because grouping has to read the peer id, and this case
  // needs an id that is still unread.
  ASSERT_TRUE(cm::AppendAddressCopy(kRecord + kAddresses, ReadU32(ReadU32(kList)) + kElement));
  // The insertion copies the record's 100 bytes as they are, so the element and kRecord refer to
  // one address list. The address found through kRecord on the next line is therefore the one that
  // preparing changes.
  on::collections::ContainerListInsert(kRecords, ReadU32(kRecords), kRecord, kRecordSize);
  const uint32_t address = ReadU32(ReadU32(kRecord + kAddresses)) + kElement;
  cm::EnsureAddressParsed(address);
  ASSERT_EQ(ReadU32(address + kTextCount), 1u);
  ASSERT_EQ(ReadU32(address + kValueCount), 0u);
  // Set to 1 so that the 0 expected after preparing shows a real change: removing the id also
  // marks the address's text as no longer current.
  PlantU8(address + kTextCurrent, 1);
  // service_ is still 0 here, yet the call answers true and the id is removed all the same.
  ASSERT_TRUE(cm::PrepareEndpointRecords(0, kRecords));
  EXPECT_EQ(ReadU32(address + kTextCount), 0u);
  EXPECT_EQ(ReadU32(address + kValueCount), 0u);
  EXPECT_EQ(ReadU8(address + kTextCurrent), 0);
  // Without a probe service nothing is handed over.
  EXPECT_TRUE(probed_.empty());
  // The list's element is the record's own words (its address list is the record's).
  on::collections::ContainerListDestroy(kRecords);
  // The shared address list is destroyed once, through kRecord. Clearing the record list as the
  // other tests do would destroy it a second time.
  cm::DestroyEndpointRecordInPlace(kRecord);
  cm::DestroyAddressList(kList);
}

TEST_F(OnlineEndpointRecordsTest, AnEmptyRecordListLeavesTheProbeServiceAlone) {
  // With a service present, an empty probed_ can only come from the empty list.
  service_ = kService;
  ASSERT_TRUE(on::collections::ContainerListInit(kRecords));
  EXPECT_TRUE(cm::PrepareEndpointRecords(0, kRecords));
  EXPECT_TRUE(probed_.empty());
  on::collections::ContainerListDestroy(kRecords);
}

TEST_F(OnlineEndpointRecordsTest, ARecordIsBuiltFromAnotherRecordsPeerAndAddresses) {
  Fill(kList, {"udp://port=1;peerid=3", "udp://port=2;peerid=3"});
  cm::ConstructEmptyEndpointRecord(kRecordB);
  cm::BuildAddressGroup(kRecordB, kList);
  // Selection and flag get values unlike a new record's, so the checks below show that they are
  // not carried over; only the peer id and the addresses are.
  PlantU32(kRecordB + kSelection, 1);
  PlantU8(kRecordB + kFlag, 1);
  cm::ConstructEndpointRecord(kRecord, kRecordB);
  EXPECT_EQ(ReadU32(kRecord + kPeerId), 3u);
  EXPECT_EQ(Ports(kRecord + kAddresses), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(ReadU32(kRecord + kSelection), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(kRecord + kFlag), 0);
  EXPECT_EQ(ReadU32(kRecord + kWord), 0u);
  // The representative address counts as unset if it is either invalid or has port 0.
  EXPECT_FALSE(cm::IsAddressValid(kRecord + kRepresentative) &&
               cm::GetAddressPort(kRecord + kRepresentative) != 0);
  // Both records and kList are destroyed separately, so each must hold its own copies of the
  // addresses.
  cm::DestroyEndpointRecordInPlace(kRecord);
  cm::DestroyAddressGroup(kRecordB);
  cm::DestroyEndpointAddress(kRecordB + kRepresentative);
  cm::DestroyAddressList(kList);
}

TEST_F(OnlineEndpointRecordsTest, TheRecordsCallSchedulesItsJobOrFailsWithoutOne) {
  service_ = kService;
  struct Made {
    uint32_t job, call_id, service, records, a, b;
  };
  std::vector<Made> made;
  RegisterDouble(cm::kConstructRecordsCallJobEntry,
                 [&](uint32_t job, uint32_t call_id, uint32_t service, uint32_t records,
                     uint32_t a, uint32_t b) {
                   made.push_back({job, call_id, service, records, a, b});
                   // An operation the scheduler can hold.
                   on::core_runtime::AsyncOperationInit(job, 0);
                   return job;
                 });
  Fill(kList, {"udp://port=1;peerid=5"});
  cm::GroupAddressesByKey(kRecords, kList);
  const uint32_t call = NewContext();
  // Taken before the call because only the difference matters: one job more after a successful
  // start, none after a refused one.
  const uint32_t ready = ReadU32(core_ + kReadyCount);
  // The two numbers differ so that swapping them on the way to the job's constructor would be
  // noticed.
  ASSERT_TRUE(cm::StartRecordsCall(0, call, kRecords, 3000, 250));
  EXPECT_EQ(ReadU32(call + kState), kInProgress);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].call_id, ReadU32(call + kCallId));
  EXPECT_EQ(made[0].service, kService);
  EXPECT_EQ(made[0].records, kRecords);
  EXPECT_EQ(made[0].a, 3000u);
  EXPECT_EQ(made[0].b, 250u);
  EXPECT_EQ(ReadU32(core_ + kReadyCount), ready + 1);
  // Starting the call also prepares the records: the list has one record, so the service is called
  // once.
  EXPECT_EQ(probed_.size(), 1u);
  // A job block the allocator refuses: the begun call fails and the answer is false.
  RefuseBlocksOf(cm::kRecordsCallJobSize, kAllocHook, kReleaseHook);
  const uint32_t refused = NewContext();
  // The constructor does not run without a block, so made stays at one entry. The context has
  // already begun by then and must end as Failed, not stay in progress.
  EXPECT_FALSE(cm::StartRecordsCall(0, refused, kRecords, 3000, 250));
  EXPECT_EQ(ReadU32(refused + kState), kFailed);
  EXPECT_EQ(ReadU32(refused + kResultCode), 0x80010001u);
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(ReadU32(core_ + kReadyCount), ready + 1);
}

}  // namespace
