// Class type identity of the endpoint family: descriptors compared by address along the chain
// named object -> endpoint base -> peer service, through the endpoint class's slots 3 and 4.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/call_handlers/call_handlers_methods.h"
#include "online/call_handlers/types/class_type_identity.h"
#include "online/collections/named_objects.h"

namespace class_type_identity_test {

namespace ch = tavo::online::call_handlers;
namespace col = tavo::online::collections;

// Two objects of each class, over a planted table holding the class's slots 3 and 4.
constexpr uint32_t kEndpointTable = 0x82640000, kPeerTable = 0x82640100;
constexpr uint32_t kEndpointA = 0x82640200, kEndpointB = 0x82640210;
constexpr uint32_t kPeerA = 0x82640220, kPeerB = 0x82640230;
// Nothing is planted at this address; it serves only as a non-null value that lies on neither
// class's chain.
constexpr uint32_t kOtherConstant = 0x82640300;

class OnlineClassTypeIdentityTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // Table entries are four bytes wide, so slot 3, which answers the class's descriptor, is at 4
    // * 3 = +12, and slot 4, the kind test, is at +16.
    PlantU32(kEndpointTable + 12, ch::kProtocolClientGetClassTypeEntry.kAddress);
    PlantU32(kEndpointTable + 16, ch::kProtocolClientIsKindOfEntry.kAddress);
    PlantU32(kPeerTable + 12, ch::kPeerServiceGetClassTypeEntry.kAddress);
    PlantU32(kPeerTable + 16, ch::kPeerServiceIsKindOfEntry.kAddress);
    // An object's first word is the address of its table, and it is the only word of the object
    // planted here.
    for (uint32_t object : {kEndpointA, kEndpointB}) PlantU32(object, kEndpointTable);
    for (uint32_t object : {kPeerA, kPeerB}) PlantU32(object, kPeerTable);
  }
};

TEST_F(OnlineClassTypeIdentityTest, KindTestsFollowTheChainByAddress) {
  struct Case {
    const char* name;
    uint32_t descriptor;
    // Expected answers for kEndpointA and kPeerA when asked about this descriptor.
    bool endpoint, peer;
  };
  // A kind test accepts the object's own class and its bases, never a class derived from it: the
  // peer matches all three descriptors, while the endpoint matches two and refuses the peer
  // service's.
  const std::vector<Case> cases{
      {"named object", col::NamedObjectType(), true, true},
      {"endpoint", ch::ProtocolClientType(), true, true},
      {"peer service", ch::PeerServiceType(), false, true},
      {"null", 0, false, false},
      {"another constant", kOtherConstant, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(col::IsObjectOfType(kEndpointA, c.descriptor), c.endpoint);
    EXPECT_EQ(col::IsObjectOfType(kPeerA, c.descriptor), c.peer);
  }
}

TEST_F(OnlineClassTypeIdentityTest, ObjectsOfOneClassAnswerOneDescriptor) {
  EXPECT_EQ(col::GetObjectTypeCall(kEndpointA), ch::ProtocolClientType());
  EXPECT_EQ(col::GetObjectTypeCall(kEndpointB), ch::ProtocolClientType());
  EXPECT_EQ(col::GetObjectTypeCall(kPeerA), ch::PeerServiceType());
  EXPECT_EQ(col::GetObjectTypeCall(kPeerB), ch::PeerServiceType());
  // Kind tests compare addresses, so if two classes shared a descriptor, an endpoint would also
  // pass as a peer service.
  EXPECT_NE(ch::ProtocolClientType(), ch::PeerServiceType());
  EXPECT_NE(ch::ProtocolClientType(), col::NamedObjectType());
}

}  // namespace class_type_identity_test
