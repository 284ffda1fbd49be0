// Address groups and candidate ordering: the reduction of a candidate list to one peer's
// addresses and the flag order (a table of address groups), the admission rule, the in-place
// conversion of a text parameter, copies and assignment, the endpoint record's empty form, copy
// and teardown, the locked address list, and a looping list that ends the walk.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_net_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"

namespace {

namespace cm = tavo::online::connection_manager;

// The list, both groups and the address places are used again within a test, so whatever stands at
// one is destroyed before something new is built there. The spacing keeps them apart: the group at
// 0x20 takes 12 bytes and ends at 0x2C, before the next at 0x30.
constexpr uint32_t kList = 0x82600000;  // 8-byte linked lists
constexpr uint32_t kOther = 0x82600010;
constexpr uint32_t kGroup = 0x82600020;  // 12-byte groups: peer id, list
constexpr uint32_t kGroupB = 0x82600030;
constexpr uint32_t kAddress = 0x82600100;  // 76-byte addresses
// A record opens with a 12-byte group, which is why the group functions accept a record's address
// as it stands. The 76-byte representative address begins at 12 and ends at 88, where the
// selection word starts.
constexpr uint32_t kRecord = 0x82600200;   // 100-byte endpoint records
constexpr uint32_t kRecordB = 0x82600300;
constexpr uint32_t kLocked = 0x82600400;  // 12 bytes: lock word, list
constexpr uint32_t kTexts = 0x82601000;
// Address record fields: the value map's count at 12, the main text map's at 32, the text at 68.
constexpr uint32_t kValueCount = 12, kTextParameterCount = 32, kText = 68;
// Endpoint record fields.
constexpr uint32_t kRecordSize = 100, kGroupId = 0, kRecordList = 4, kRepresentative = 12,
                   kSelection = 88, kFlag = 92, kWord = 96;

// A candidate: the port names it in the results; 0 leaves the id or flags out.
struct Candidate {
  uint16_t port;
  uint32_t peer_id;
  uint32_t flags;
};

class OnlineAddressGroupsTest : public OnlineNetTest {
 protected:
  uint32_t Text(const std::string& text) {
    const uint32_t at = kTexts + next_text_;
    PlantString(at, text);
    next_text_ += static_cast<uint32_t>(text.size()) + 1;
    return at;
  }
  static std::string TextOf(const Candidate& c) {
    std::string text = "udp://port=" + std::to_string(c.port);
    if (c.peer_id != 0) text += ";peerid=" + std::to_string(c.peer_id);
    if (c.flags != 0) text += ";flags=" + std::to_string(c.flags);
    return text;
  }
  // Appends a copy of the address of `text` (unparsed, as candidates come) to `list`.
  void Append(uint32_t list, const std::string& text) {
    // kAddress is only a scratch place. The list keeps a copy of its own, so the scratch address
    // is destroyed at once and the place is free for the next text.
    cm::ConstructEndpointAddressFromText(kAddress, Text(text));
    ASSERT_TRUE(cm::AppendAddressCopy(list, kAddress));
    cm::DestroyEndpointAddress(kAddress);
  }
  // Constructs the list before filling it, so a list already standing at this place must be
  // destroyed first. The helper returns void because a failing ASSERT_TRUE leaves the function
  // with a plain return.
  void Fill(uint32_t list, const std::vector<Candidate>& candidates) {
    ASSERT_TRUE(cm::ConstructAddressList(list));
    for (const Candidate& c : candidates)
      Append(list, TextOf(c));
  }
  static std::vector<uint16_t> Ports(uint32_t list) {
    std::vector<uint16_t> ports;
    // Returning false asks for the next address, so the walk reaches the end and collects the
    // ports in list order. A callback that returns true stops at that address, which is how the
    // tests below fetch the first one.
    cm::FindInAddressList(list, [&](uint32_t address) {
      ports.push_back(cm::GetAddressPort(address));
      return false;
    });
    return ports;
  }

  // Offset of the next free byte behind kTexts. It starts at 0 for each test because the framework
  // creates a new fixture object for each.
  uint32_t next_text_ = 0;
};

TEST_F(OnlineAddressGroupsTest, CandidatesReduceToOnePeerAndFlaggedAddressesGoLast) {
  struct Case {
    const char* name;
    std::vector<Candidate> candidates;
    // True drops the addresses without flag bit 2; false keeps them and puts them in front of the
    // flagged ones.
    bool flagged_only;
    std::vector<uint16_t> expected;
  };
  // In the first row port 1 sets the peer to 7, port 2 has no id and stays, and port 3 with id 9
  // is dropped. Flags 2, 3 and 6 contain bit 2, while 1 and 4 do not, so {1, 2, 3, 4} with flags
  // {2, 0, 3, 1} becomes {2, 4} followed by {1, 3}. In the row that combines both rules, peer 4
  // removes port 2 first, and the flags then move port 3 ahead of 1 and 4.
  const Case cases[] = {
      {"the first id fixes the peer",
       {{1, 7, 0}, {2, 0, 0}, {3, 9, 0}, {4, 7, 0}},
       false,
       {1, 2, 4}},
      {"addresses without an id are kept",
       {{1, 0, 0}, {2, 0, 0}, {3, 5, 0}, {4, 6, 0}},
       false,
       {1, 2, 3}},
      {"flag bit 2 goes last, order kept",
       {{1, 0, 2}, {2, 0, 0}, {3, 0, 3}, {4, 0, 1}},
       false,
       {2, 4, 1, 3}},
      {"only the flagged remain", {{1, 0, 2}, {2, 0, 0}, {3, 0, 3}, {4, 0, 1}}, true, {1, 3}},
      {"no flagged address keeps the order", {{3, 0, 1}, {1, 0, 0}, {2, 0, 4}}, false, {3, 1, 2}},
      {"no flagged address, flagged only", {{3, 0, 1}, {1, 0, 0}, {2, 0, 4}}, true, {}},
      {"peer first, then the flag order",
       {{1, 4, 2}, {2, 8, 0}, {3, 4, 0}, {4, 0, 6}},
       false,
       {3, 1, 4}},
      {"an empty list", {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting is not an argument of the filter call and stays in force between calls, so every
    // row sets it, also when it is false. The last row leaves it off.
    cm::SetFlaggedAddressesOnly(c.flagged_only);
    Fill(kList, c.candidates);
    // Through the address policy's method-table address, as the policy's callers reach it.
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(
        cm::kFilterAndOrderCandidatesEntry.kAddress, 0x1234u, 0x5678u, kList);
    // The filter changes the caller's list in place, so the result is read from the same list that
    // was passed in.
    EXPECT_EQ(Ports(kList), c.expected);
    EXPECT_EQ(cm::AddressListCount(kList), c.expected.size());
    cm::DestroyAddressList(kList);
  }
}

TEST_F(OnlineAddressGroupsTest, BuildingAGroupFixesItsPeerIdAndConvertsTextIdsInTheCallersList) {
  Fill(kList, {{1, 7, 0}, {2, 0, 0}, {3, 9, 0}, {4, 7, 0}});
  // Every candidate's id is still a text parameter.
  uint32_t first = cm::FindInAddressList(kList, [](uint32_t) { return true; });
  // The address arrives as plain text, and its parameter maps are filled by parsing, so this must
  // come before the count is read. The text names a port and a peer id but the count is 1: the
  // port is not counted among the text parameters.
  cm::EnsureAddressParsed(first);
  EXPECT_EQ(ReadU32(first + kTextParameterCount), 1u);
  // Builds the group in raw memory, id and list together. Reading the ids converts them inside
  // kList's own addresses, so the source list is changed although its addresses stay in it.
  cm::BuildAddressGroup(kGroup, kList);
  EXPECT_EQ(ReadU32(kGroup), 7u);
  EXPECT_EQ(Ports(kGroup + 4), (std::vector<uint16_t>{1, 2, 4}));
  // The caller's first address now holds the id as a number and no longer as text.
  first = cm::FindInAddressList(kList, [](uint32_t) { return true; });
  EXPECT_EQ(ReadU32(first + kTextParameterCount), 0u);
  EXPECT_EQ(ReadU32(first + kValueCount), 1u);
  EXPECT_EQ(cm::GetAddressPeerId(first), 7u);
  cm::DestroyAddressGroup(kGroup);
  cm::DestroyAddressList(kList);

  // Here the address is not parsed beforehand. Building the group has to parse the text itself and
  // then turn "12" into a number, and the end state is the same as above.
  Fill(kList, {{5, 12, 0}});
  cm::BuildAddressGroup(kGroup, kList);
  first = cm::FindInAddressList(kList, [](uint32_t) { return true; });
  EXPECT_EQ(ReadU32(first + kTextParameterCount), 0u);
  EXPECT_EQ(ReadU32(first + kValueCount), 1u);
  EXPECT_EQ(cm::GetAddressPeerId(first), 12u);
  EXPECT_EQ(ReadU32(kGroup), 12u);
  cm::DestroyAddressGroup(kGroup);
  cm::DestroyAddressList(kList);
}

TEST_F(OnlineAddressGroupsTest, AGroupAdmitsItsOwnPeerAndAddressesWithoutAnId) {
  cm::ConstructAddressGroup(kGroup);
  EXPECT_EQ(ReadU32(kGroup), 0u);
  // Sets the peer id directly, so the group has an owner while its list is still empty. The
  // admission rule can then be tried without a first address that fixes the id.
  PlantU32(kGroup, 5);
  struct Case {
    Candidate candidate;
    bool admitted;
  };
  const Case cases[] = {{{1, 5, 0}, true}, {{2, 0, 0}, true}, {{3, 6, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidate.port);
    cm::ConstructEndpointAddressFromText(kAddress, Text(TextOf(c.candidate)));
    // The group stores a copy of what it admits, and the caller still owns kAddress. It is
    // therefore destroyed after a refusal as well as after an admission.
    EXPECT_EQ(cm::AddAddressToGroup(kGroup, kAddress), c.admitted);
    cm::DestroyEndpointAddress(kAddress);
  }
  EXPECT_EQ(ReadU32(kGroup), 5u);
  EXPECT_EQ(Ports(kGroup + 4), (std::vector<uint16_t>{1, 2}));
  // An empty group takes the first non-zero id.
  cm::ConstructAddressGroup(kGroupB);
  // An address without an id is admitted but leaves the group's id at 0, so the group stays open.
  // The following address with id 3 then fixes it.
  cm::ConstructEndpointAddressFromText(kAddress, Text(TextOf({4, 0, 0})));
  EXPECT_TRUE(cm::AddAddressToGroup(kGroupB, kAddress));
  EXPECT_EQ(ReadU32(kGroupB), 0u);
  cm::DestroyEndpointAddress(kAddress);
  cm::ConstructEndpointAddressFromText(kAddress, Text(TextOf({5, 3, 0})));
  EXPECT_TRUE(cm::AddAddressToGroup(kGroupB, kAddress));
  EXPECT_EQ(ReadU32(kGroupB), 3u);
  cm::DestroyEndpointAddress(kAddress);
  cm::DestroyAddressGroup(kGroupB);
  cm::DestroyAddressGroup(kGroup);
}

TEST_F(OnlineAddressGroupsTest, GroupsCopyAndAssignTheirAddressesAndSelfAssignmentChangesNothing) {
  Fill(kList, {{1, 7, 0}, {2, 0, 0}});
  cm::BuildAddressGroup(kGroup, kList);
  cm::CopyAddressGroup(kGroupB, kGroup);
  EXPECT_EQ(ReadU32(kGroupB), 7u);
  EXPECT_EQ(Ports(kGroupB + 4), (std::vector<uint16_t>{1, 2}));
  // The copy's addresses are its own.
  EXPECT_NE(ReadU32(kGroupB + 4), ReadU32(kGroup + 4));
  // Source and destination are the same group here. An assignment that cleared the destination
  // before copying would lose both addresses, so the ports are compared again afterwards.
  EXPECT_EQ(cm::AssignAddressGroup(kGroup, kGroup), kGroup);
  EXPECT_EQ(Ports(kGroup + 4), (std::vector<uint16_t>{1, 2}));
  cm::DestroyAddressList(kList);
  Fill(kList, {{9, 4, 0}});
  // BuildAddressGroup constructs its group anew, so the copy made above must release its addresses
  // before the place is used again.
  cm::DestroyAddressGroup(kGroupB);
  cm::BuildAddressGroup(kGroupB, kList);
  // Assignment replaces the old content instead of adding to it: id 7 becomes 4, and ports {1, 2}
  // become {9}.
  EXPECT_EQ(cm::AssignAddressGroup(kGroup, kGroupB), kGroup);
  EXPECT_EQ(ReadU32(kGroup), 4u);
  EXPECT_EQ(Ports(kGroup + 4), (std::vector<uint16_t>{9}));
  cm::DestroyAddressGroup(kGroupB);
  cm::DestroyAddressGroup(kGroup);
  cm::DestroyAddressList(kList);
}

TEST_F(OnlineAddressGroupsTest, ListRangesInsertAndAssignCopies) {
  Fill(kList, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  // The search returns the address inside a node, behind the 4-byte next and prev links. Taking
  // off 8 gives the node itself, which the range functions expect.
  const uint32_t second =
      cm::FindInAddressList(kList,
                            [](uint32_t address) { return cm::GetAddressPort(address) == 2; }) -
      8;
  const uint32_t head = ReadU32(kList);
  ASSERT_TRUE(cm::ConstructAddressList(kOther));
  // Ranges include the first node and stop before the last, so second up to the head covers ports
  // 2 and 3. Inserting before the destination's head appends at its end.
  cm::InsertAddressRange(kOther, ReadU32(kOther), kList, second, head);
  EXPECT_EQ(Ports(kOther), (std::vector<uint16_t>{2, 3}));
  // Before the other list's first node.
  cm::InsertAddressRange(kOther, ReadU32(ReadU32(kOther)), kList, 0, second);
  // A start of 0 stood for the source's first node, so the range up to second held port 1 alone,
  // and it went in front of 2 and 3.
  EXPECT_EQ(Ports(kOther), (std::vector<uint16_t>{1, 2, 3}));
  // A list assigned a range of itself.
  cm::AssignAddressRange(kList, kList, second, head);
  // The range named nodes of the list being assigned, so their addresses had to remain readable
  // until they were taken over. Port 1, outside the range, is gone.
  EXPECT_EQ(Ports(kList), (std::vector<uint16_t>{2, 3}));
  cm::AssignAddressList(kOther, kList);
  EXPECT_EQ(Ports(kOther), (std::vector<uint16_t>{2, 3}));
  cm::DestroyAddressList(kOther);
  cm::DestroyAddressList(kList);
  EXPECT_EQ(ReadU32(kList), 0u);
}

TEST_F(OnlineAddressGroupsTest, ANewEndpointRecordHasNoSelectionAndAnEmptyRepresentative) {
  // Old content in the last word makes the later check for 0 meaningful: construction must write
  // the word, not rely on zeroed memory.
  PlantU32(kRecord + kWord, 0xDEADBEEF);
  cm::ConstructEmptyEndpointRecord(kRecord);
  EXPECT_EQ(ReadU32(kRecord + kGroupId), 0u);
  EXPECT_EQ(ReadU32(kRecord + kRecordList + 4), 0u);
  EXPECT_EQ(ReadU32(kRecord + kSelection), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(kRecord + kFlag), 0u);
  EXPECT_EQ(ReadU32(kRecord + kWord), 0u);
  EXPECT_EQ(ReadString(ReadU32(kRecord + kRepresentative + kText)), "");
  // The record admits addresses by the group rule.
  PlantU32(kRecord + kGroupId, 5);
  cm::ConstructEndpointAddressFromText(kAddress, Text(TextOf({1, 6, 0})));
  EXPECT_FALSE(cm::AddAddressToGroup(kRecord, kAddress));
  cm::DestroyEndpointAddress(kAddress);
  cm::ConstructEndpointAddressFromText(kAddress, Text(TextOf({2, 5, 0})));
  EXPECT_TRUE(cm::AddAddressToGroup(kRecord, kAddress));
  cm::DestroyEndpointAddress(kAddress);

  // The empty representative is a constructed address with a text of its own, so it is destroyed
  // before another is built in its place.
  cm::DestroyEndpointAddress(kRecord + kRepresentative);
  cm::ConstructEndpointAddressFromText(kRecord + kRepresentative, Text("udp://port=44"));
  // These values differ from the empty form's 0xFFFFFFFF, 0 and 0, so a copy that merely
  // constructed an empty record would fail the checks below.
  PlantU32(kRecord + kSelection, 0);
  PlantU8(kRecord + kFlag, 1);
  PlantU32(kRecord + kWord, 77);
  cm::CopyEndpointRecord(kRecordB, kRecord);
  EXPECT_EQ(ReadU32(kRecordB + kGroupId), 5u);
  EXPECT_EQ(Ports(kRecordB + kRecordList), (std::vector<uint16_t>{2}));
  EXPECT_EQ(ReadU32(kRecordB + kSelection), 0u);
  EXPECT_EQ(ReadU8(kRecordB + kFlag), 1u);
  EXPECT_EQ(ReadU32(kRecordB + kWord), 77u);
  EXPECT_EQ(cm::GetAddressPort(kRecordB + kRepresentative), 44u);
  // The two text pointers must differ, because each record is destroyed separately and releases
  // its own text.
  EXPECT_NE(ReadU32(kRecordB + kRepresentative + kText),
            ReadU32(kRecord + kRepresentative + kText));
  cm::DestroyEndpointRecordInPlace(kRecordB);
  cm::DestroyEndpointRecordInPlace(kRecord);
}

TEST_F(OnlineAddressGroupsTest, AListOfEndpointRecordsClearsEveryRecord) {
  ASSERT_TRUE(cm::ConstructAddressList(kList));  // any linked list: its head and count
  for (int i = 0; i < 3; ++i) {
    cm::ConstructEmptyEndpointRecord(kRecord);
    cm::ConstructEndpointAddressFromText(kAddress, Text(TextOf({uint16_t(i + 1), 0, 0})));
    cm::AddAddressToGroup(kRecord, kAddress);
    cm::DestroyEndpointAddress(kAddress);
    cm::CopyEndpointRecord(kRecordB, kRecord);
    cm::DestroyEndpointRecordInPlace(kRecord);
    // Inserting before the head appends. kRecordB is not destroyed afterwards: its content belongs
    // to the new node from here on, and clearing the list destroys it.
    ASSERT_NE(tavo::online::collections::ContainerListInsert(kList, ReadU32(kList), kRecordB,
                                                             kRecordSize),
              0u);
  }
  EXPECT_EQ(ReadU32(kList + 4), 3u);
  cm::ClearEndpointRecordList(kList);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  // Clearing removes the records but leaves a usable empty list, so its head node still has to be
  // released here.
  tavo::online::collections::ContainerListDestroy(kList);
}

TEST_F(OnlineAddressGroupsTest, ALockedListOwnsItsLockAndAddresses) {
  cm::ConstructLockedAddressList(kLocked);
  EXPECT_NE(ReadU32(kLocked), 0u);
  // The list sits behind the lock word at +4 and is an ordinary address list, so the usual list
  // functions work on it.
  Append(kLocked + 4, TextOf({1, 0, 0}));
  Append(kLocked + 4, TextOf({2, 0, 0}));
  EXPECT_EQ(Ports(kLocked + 4), (std::vector<uint16_t>{1, 2}));
  cm::DestroyLockedAddressList(kLocked);
  EXPECT_EQ(ReadU32(kLocked), 0u);
  EXPECT_EQ(ReadU32(kLocked + 4), 0u);
}

TEST_F(OnlineAddressGroupsTest, AListWhoseLinksLoopEndsTheCandidateWalk) {
  Fill(kList, {{1, 0, 2}, {2, 0, 0}, {3, 0, 0}});
  // The third node's next names the first again and the count claims billions.
  const uint32_t head = ReadU32(kList);
  const uint32_t first = ReadU32(head);
  // The list is circular, so the head's prev link at +4 names the last node, here the third.
  const uint32_t third = ReadU32(head + 4);
  PlantU32(third, first);
  PlantU32(kList + 4, 0x40000000);
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(cm::kFilterAndOrderCandidatesEntry.kAddress,
                                                       0u, 0u, kList);
  // With the loop, a walk from the first node does not come back to the head, and the false count
  // is no useful limit either. The check sets an upper bound of 3 and leaves open which addresses
  // remain.
  EXPECT_LE(cm::AddressListCount(kList), 3u);
  cm::DestroyAddressList(kList);
}

}  // namespace
