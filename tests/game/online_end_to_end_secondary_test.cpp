// An open-link that makes its second connection, end to end: the serving instance answers the
// query with a reply word other than 2 and names a second stream of its own (stream port 3) as
// the secondary address, so the open connects a second time, binds the link's address-exchange
// client (protocol 11) to that connection and announces the client's local addresses through it
// (method 1 of the address-exchange service, served on the serving instance by a double that
// answers success); the announcement's result ends the open Succeeded, the second connection
// takes the primary's place and the first is closed. The link is then released.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_end_to_end_links.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"

namespace end_to_end {
namespace {

namespace cm = tavo::online::connection_manager;
namespace cp = tavo::online::client_proxies;

// The address-exchange service's protocol, and the reply word that asks for the second connect.
inline constexpr uint16_t kAddressExchangeProtocol = 11;
inline constexpr uint32_t kSecondConnectReplyWord = 1;
// The serving class's slots: the endpoint base's, the dispatcher in slot 22, methods 1 to 4 in
// slots 23 to 26.
inline constexpr uint32_t kAddressExchangeSlots = 27;
// The serving stream port the secondary address names (the link's own is kLinkStream).
inline constexpr uint8_t kSecondaryStream = 3;

class OnlineEndToEndSecondaryTest : public OnlineEndToEndLinksTest {
 protected:
  // Protocol 11 served on the serving instance: methods 1 and 4 (the announcements) counted, the
  // size of each announced list kept, success and value 0 answered.
  void ServeAddressExchange() {
    using Announce = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    using AnnounceWithHolder = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    const auto answer = [this](uint32_t result, uint32_t list, uint32_t value) {
      announced_.push_back(cm::AddressListCount(list));
      PlantU32(result, 0x00010001);
      PlantU32(value, 0);
    };
    RegisterDouble<Announce>(Double(kFirstCaseDouble + 1),
                             [answer](uint32_t result, uint32_t, uint32_t list, uint32_t value,
                                      uint32_t) { answer(result, list, value); });
    RegisterDouble<AnnounceWithHolder>(
        Double(kFirstCaseDouble + 2),
        [answer](uint32_t result, uint32_t, uint32_t list, uint32_t value, uint32_t, uint32_t) {
          answer(result, list, value);
        });
    uint32_t table = 0;
    In(kServer, [&] {
      table = Allocate(4 * kAddressExchangeSlots);
      const auto base = EndpointSlots(cp::kDeletePeerProtocolClientEntry.kAddress,
                                      cp::kDispatchAddressExchangeCallEntry.kAddress);
      for (uint32_t slot = 0; slot < kAddressExchangeSlots; ++slot)
        PlantU32(table + 4 * slot, slot < base.size() ? base[slot] : 0);
      PlantU32(table + 4 * cp::EndpointMethodSlot(1), Double(kFirstCaseDouble + 1));
      PlantU32(table + 4 * cp::EndpointMethodSlot(4), Double(kFirstCaseDouble + 2));
    });
    ASSERT_NE(ServeEndpoint(kAddressExchangeProtocol, table), 0u);
  }

  std::vector<uint32_t> announced_;
};

TEST_F(OnlineEndToEndSecondaryTest, TheSecondConnectIsMadeAndTheAddressesAreAnnouncedOverIt) {
  ASSERT_NO_FATAL_FAILURE(ServeAddressExchange());
  reply_word_ = kSecondConnectReplyWord;
  secondary_text_ = "udp://address=127.0.0.1;port=" + std::to_string(sides_[kServer].port) +
                    ";" + std::string(cm::kStreamTypeParameter) + "=3;" +
                    std::string(cm::kStreamParameter) + "=" + std::to_string(kSecondaryStream) + ";" +
                    std::string(cm::kAuxiliaryParameter) + "=2";
  const uint32_t secondary = AddServerStream(kSecondaryStream);
  ASSERT_NE(secondary, 0u);
  const uint32_t link_out = Place(0);
  const uint32_t caller = OpenLink(link_out);
  ASSERT_NE(caller, 0u);
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(Code(caller), 0x00010001u);
  EXPECT_EQ(queries_, 1u);
  // One announcement, on the second connection (the secondary stream's).
  EXPECT_EQ(announced_.size(), 1u);
  EXPECT_EQ(AcceptedCount(secondary), 1u);
  EXPECT_GE(ReceivedMessages(kServer, kAddressExchangeProtocol), 1u);
  const uint32_t link = ReadU32(endpoint_ + kEndpointPeer);
  ASSERT_NE(link, 0u);
  EXPECT_EQ(ReadU32(link_out), link);
  EXPECT_EQ(ReadU32(link + kLinkReplyWord), kSecondConnectReplyWord);
  EXPECT_EQ(ReadU32(link + kLinkLinked), 0u);
  // The second connection took the primary's place.
  EXPECT_NE(ReadU32(link + kLinkPrimary), 0u);
  EXPECT_EQ(ReadU32(link + kLinkPrimary), ReadU32(link + kLinkSecondary));

  const uint32_t release = ReleaseTheLink(link);
  ASSERT_NE(release, 0u);
  EXPECT_EQ(State(release), kSucceeded);
}

}  // namespace
}  // namespace end_to_end
