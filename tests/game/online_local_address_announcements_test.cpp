// The service facade's local address announcements against doubles of the platform's local
// addresses and of the peer's two address-list calls: the list's addresses and flags as the call
// sees them, the call chosen by the options' second word, an empty list still sent, the list
// destroyed on every path, nothing sent without a facade or an installed call.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_protocol_registry_fixture.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/service_host/platform_hooks.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/service_objects/local_address_announcements.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/remote_calls/service_objects/service_object_methods.h"

namespace protocol_registry_test {
namespace {

namespace cm = tavo::online::connection_manager;

// The address the collecting double is registered under. SetUp also plants it in the hook table,
// so a guest call through that table lands in the double.
constexpr uint32_t kCollectDouble =
    rc::kServiceObjectMethods.Address(rc::kFirstServiceObjectTestEntry + 8);
// Fixed guest addresses for planted data. kHooks holds one word, the address of kHooksTable.
// PlantText checks no length, so a text and its closing zero must fit the 0x200 bytes between
// kText and kBlock.
constexpr uint32_t kHooks = 0x82950000, kHooksTable = 0x82950100, kText = 0x82950200,
                   kBlock = 0x82950400, kOptions = 0x82950600;
// The facade: its held object +8, its first client +16.
constexpr uint32_t kFacadeHeld = 8, kFacadeClient = 16;

// What a double of the peer's calls saw.
struct SeenCall {
  // 'A' from SendA, 'B' from SendB. SendA has no options argument and records 0 there.
  char form;
  uint32_t client, a, b, record, c, options;
  std::vector<uint16_t> ports;
  std::vector<uint32_t> flags;
};
// Global because the installed calls are plain functions and cannot capture the fixture; SetUp
// resets both for each test.
std::vector<SeenCall> g_seen;
uint8_t g_flag = 0;

// Reads the list while the call is still running. The list is destroyed before the announcement
// returns, so keeping its address for a later look would not work.
SeenCall Seen(char form, uint32_t client, uint32_t a, uint32_t b, uint32_t list, uint32_t record,
              uint32_t c, uint32_t options) {
  SeenCall seen{form, client, a, b, record, c, options, {}, {}};
  cm::FindInAddressList(list, [&](uint32_t address) {
    seen.ports.push_back(cm::GetAddressPort(address));
    seen.flags.push_back(cm::GetNamedAddressParameter(address, rc::kLocalAddressFlagParameter));
    // False lets the walk go on to the next address, so two addresses give two ports and two
    // flags.
    return false;
  });
  return seen;
}
uint32_t SendA(uint32_t client, uint32_t a, uint32_t b, uint32_t list, uint32_t record,
               uint32_t c) {
  g_seen.push_back(Seen('A', client, a, b, list, record, c, 0));
  // Differs from SendB's 0x52, so the value the facade returns also shows which call it made.
  return 0x51;
}
uint32_t SendB(uint32_t client, uint32_t a, uint32_t b, uint32_t list, uint32_t record,
               uint32_t c, uint32_t options) {
  g_seen.push_back(Seen('B', client, a, b, list, record, c, options));
  return 0x52;
}
// Reads g_flag at each call, so a test can change the flag after the calls are installed.
uint8_t Flag(uint32_t) { return g_flag; }

class OnlineLocalAddressAnnouncementsTest : public OnlineProtocolRegistryTest {
 protected:
  void SetUp() override {
    OnlineProtocolRegistryTest::SetUp();
    g_seen.clear();
    g_flag = 0;
    // Stands in for the platform's address collector. It reads texts_ at each call, so a test may
    // change the texts after SetUp. Every text goes through the same kText and kBlock, which works
    // because the list gets a copy before the block is destroyed.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kCollectDouble, [this](uint32_t, uint32_t list) {
      for (const char* text : texts_) {
        PlantText(kText, text);
        cm::ConstructEndpointAddressFromText(kBlock, kText);
        cm::AppendAddressCopy(list, kBlock);
        cm::DestroyEndpointAddress(kBlock);
      }
      return 0u;
    });
    PlantBytes(kHooksTable, std::vector<uint8_t>(32, 0));
    // Byte 12 is the fourth word of the table; the other seven stay zero.
    PlantU32(kHooksTable + 12, kCollectDouble);
    PlantU32(kHooks, kHooksTable);
    cm::SetPlatformHooks(kHooks);
    rc::SetAddressListCalls({&SendA, &SendB, &Flag});
    facade_ = Allocate(76);
    rc::ConstructServiceFacade(facade_);
    held_ = Allocate(16);
    // Zeroed before the reference count is set up, so no word holds leftover memory.
    PlantBytes(held_, std::vector<uint8_t>(16, 0));
    on::foundation::RefCountedInit(held_);
    PlantU32(facade_ + kFacadeHeld, held_);
  }
  void TearDown() override {
    // Cleared first so that deleting the facade cannot reach the held object, whose reference the
    // test gives back itself on the next line.
    PlantU32(facade_ + kFacadeHeld, 0);
    on::foundation::RefCountedReleaseCall(held_);
    rc::DeleteServiceFacade(facade_, 1);
    rc::SetAddressListCalls({});
    cm::SetPlatformHooks(0);
    OnlineProtocolRegistryTest::TearDown();
  }
  void PlantText(uint32_t at, const char* text) {
    // The + 1 takes in the closing zero.
    std::vector<uint8_t> bytes(text, text + std::strlen(text) + 1);
    PlantBytes(at, bytes);
  }

  std::vector<const char*> texts_{"udp://address=10.0.0.5;port=1000",
                                  "udp://address=10.0.0.6;port=2000"};
  uint32_t facade_ = 0, held_ = 0;
};

TEST_F(OnlineLocalAddressAnnouncementsTest, TheAnnouncementSendsTheFlaggedLocalAddresses) {
  // Once before the count: the first walk and parse make lasting per-generation state.
  rc::AnnounceLocalAddresses(facade_, 0, 0, 0);
  // Drops the record of the warm-up call, so the size check below counts one call.
  g_seen.clear();
  const uint32_t blocks = LiveBlocks();
  g_flag = 1;
  EXPECT_EQ(rc::AnnounceLocalAddresses(facade_, 0xA1, 0xB2, 0xC3), 0x51u);
  ASSERT_EQ(g_seen.size(), 1u);
  const SeenCall& seen = g_seen[0];
  EXPECT_EQ(seen.form, 'A');
  // The client is passed as an address inside the facade, 16 bytes in, while the record checked
  // below is the pointer stored at +8.
  EXPECT_EQ(seen.client, facade_ + kFacadeClient);
  EXPECT_EQ(seen.a, 0xA1u);
  EXPECT_EQ(seen.b, 0xB2u);
  EXPECT_EQ(seen.c, 0xC3u);
  EXPECT_EQ(seen.record, held_);
  EXPECT_EQ(seen.ports, (std::vector<uint16_t>{1000, 2000}));
  EXPECT_EQ(seen.flags, (std::vector<uint32_t>{1, 1}));
  // An unchanged count shows that the list and both address copies were given back.
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineLocalAddressAnnouncementsTest, TheOptionsSecondWordChoosesTheCall) {
  rc::AnnounceLocalAddresses(facade_, 0, 0, 0);
  g_seen.clear();
  const uint32_t blocks = LiveBlocks();
  // All ones in the first word, yet form A is still expected: only the word at +4 chooses.
  PlantU32(kOptions, 0xFFFFFFFF);
  PlantU32(kOptions + 4, 0);
  // Word 0: exactly the announcement's call (form A, no options); flag 0 without a set one.
  EXPECT_EQ(rc::UpdateLocalAddresses(facade_, 1, 2, 3, kOptions), 0x51u);
  EXPECT_EQ(rc::AnnounceLocalAddresses(facade_, 1, 2, 3), 0x51u);
  ASSERT_EQ(g_seen.size(), 2u);
  for (const SeenCall& seen : g_seen) {
    EXPECT_EQ(seen.form, 'A');
    EXPECT_EQ(seen.options, 0u);
    EXPECT_EQ(seen.flags, (std::vector<uint32_t>{0, 0}));
  }
  // Any other word: form B with the options record.
  PlantU32(kOptions + 4, 2);
  EXPECT_EQ(rc::UpdateLocalAddresses(facade_, 1, 2, 3, kOptions), 0x52u);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[2].form, 'B');
  // The options record is passed on by address.
  EXPECT_EQ(g_seen[2].options, kOptions);
  EXPECT_EQ(g_seen[2].ports, (std::vector<uint16_t>{1000, 2000}));
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineLocalAddressAnnouncementsTest, NoLocalAddressesStillMakesTheCallWithAnEmptyList) {
  // Takes effect without registering the double again. No warm-up is needed here because no blocks
  // are counted.
  texts_.clear();
  EXPECT_EQ(rc::AnnounceLocalAddresses(facade_, 0, 0, 0), 0x51u);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_TRUE(g_seen[0].ports.empty());
}

TEST_F(OnlineLocalAddressAnnouncementsTest, NothingIsSentWithoutAFacadeOrAnInstalledCall) {
  // Makes the lasting state while the calls are still installed, so the block counts below compare
  // like with like.
  rc::AnnounceLocalAddresses(facade_, 0, 0, 0);
  g_seen.clear();
  const uint32_t blocks = LiveBlocks();
  EXPECT_EQ(rc::AnnounceLocalAddresses(0, 1, 2, 3), 0u);
  EXPECT_EQ(rc::UpdateLocalAddresses(0, 1, 2, 3, 0), 0u);
  rc::SetAddressListCalls({});
  EXPECT_EQ(rc::AnnounceLocalAddresses(facade_, 1, 2, 3), 0u);
  // A nonzero second word selects form B, so the missing call is tested for both forms.
  PlantU32(kOptions + 4, 1);
  EXPECT_EQ(rc::UpdateLocalAddresses(facade_, 1, 2, 3, kOptions), 0u);
  EXPECT_TRUE(g_seen.empty());
  // The lists made for the refused calls went back.
  EXPECT_EQ(LiveBlocks(), blocks);
}

}  // namespace
}  // namespace protocol_registry_test
