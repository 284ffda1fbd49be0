// The class type descriptors of the endpoint family and their two operations.
#include "online/call_handlers/types/class_type_identity.h"

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/call_handlers/call_handlers_methods.h"
#include "online/collections/named_objects.h"
#include "online/online_methods.h"

namespace tavo::online::call_handlers {
namespace {

// The run's last two entries: descriptors, never functions.
inline constexpr vdk::own::Block kIdentityRun = MethodRun(53, MethodGroup::kObjectsAndResults);
// The two descriptors are told apart by address alone, so they must stay at distinct indexes (62
// and 63) that no guest function takes. An entry placed at either index would share its address
// with a class identity.
constexpr uint32_t kProtocolClientDescriptor = kIdentityRun.Address(62);
constexpr uint32_t kPeerServiceDescriptor = kIdentityRun.Address(63);

}  // namespace

uint32_t ProtocolClientType() {
  return kProtocolClientDescriptor;
}

uint32_t PeerServiceType() {
  return kPeerServiceDescriptor;
}

// Each link names its parent, giving the chain peer service, protocol client, named object. The
// first field, used for type names elsewhere, is null because this family is matched by
// descriptor. The type is held as a function, not a value, so the tables can be
// constant-initialised.
constinit const protocol_types::ClassKind kNamedObjectClassKind{
    nullptr, &collections::NamedObjectType, nullptr};
constinit const protocol_types::ClassKind kProtocolClientClassKind{
    nullptr, &ProtocolClientType, &kNamedObjectClassKind};
constinit const protocol_types::ClassKind kPeerServiceClassKind{nullptr, &PeerServiceType,
                                                                &kProtocolClientClassKind};

// The object is ignored: the answer belongs to the entry, so a derived class reports its own type
// only by filling the slot with its own function.
uint32_t ProtocolClientGetClassType(uint32_t /*object*/) {
  vdk::guest::Enter(kProtocolClientGetClassTypeEntry);
  return kProtocolClientDescriptor;
}
VDK_GUEST_FUNCTION(kProtocolClientGetClassTypeEntry, ProtocolClientGetClassType);

// The walk only goes upward. Given the named object's descriptor it answers 1 through the parent
// link, but given the peer service's it answers 0.
uint32_t ProtocolClientIsKindOf(uint32_t /*object*/, uint32_t descriptor) {
  vdk::guest::Enter(kProtocolClientIsKindOfEntry);
  return protocol_types::IsKindOfDescriptor(kProtocolClientClassKind, descriptor) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kProtocolClientIsKindOfEntry, ProtocolClientIsKindOf);

uint32_t PeerServiceGetClassType(uint32_t /*object*/) {
  vdk::guest::Enter(kPeerServiceGetClassTypeEntry);
  return kPeerServiceDescriptor;
}
VDK_GUEST_FUNCTION(kPeerServiceGetClassTypeEntry, PeerServiceGetClassType);

uint32_t PeerServiceIsKindOf(uint32_t /*object*/, uint32_t descriptor) {
  vdk::guest::Enter(kPeerServiceIsKindOfEntry);
  return protocol_types::IsKindOfDescriptor(kPeerServiceClassKind, descriptor) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kPeerServiceIsKindOfEntry, PeerServiceIsKindOf);

}  // namespace tavo::online::call_handlers
