// Class type identity of the named-object family: a class answers which type it has with its
// class type descriptor (a constant whose address identifies the class, compared and never
// read) and whether it is of a given type by comparing it with its own descriptor and its
// ancestors', nearest first (protocol_types/record_roots/class_kinds.h's walk). The chain here: the named
// object (NamedObjectType, collections/named_objects.h: its GetClassType and IsKindOf are
// NamedObjectGetType and NamedObjectIsOfType), the protocol endpoint (ProtocolClientType) and the
// peer service class (PeerServiceType). Null and any other address answer false.
#pragma once

#include <cstdint>

#include "online/protocol_types/record_roots/class_kinds.h"

namespace tavo::online::call_handlers {

// The descriptors (addresses of the handlers' objects-and-results run that hold no function).
uint32_t ProtocolClientType();
uint32_t PeerServiceType();
// The places in the family, for classes derived from these.
extern const protocol_types::ClassKind kNamedObjectClassKind;
extern const protocol_types::ClassKind kProtocolClientClassKind;
extern const protocol_types::ClassKind kPeerServiceClassKind;

// The endpoint base's slots 3 and 4 (client_proxies/endpoint_methods.h): ProtocolClientType;
// true for it and NamedObjectType.
uint32_t ProtocolClientGetClassType(uint32_t object);
uint32_t ProtocolClientIsKindOf(uint32_t object, uint32_t descriptor);
// The peer service class's (both of its GetClassType members are this one): PeerServiceType;
// true for it, ProtocolClientType and NamedObjectType.
uint32_t PeerServiceGetClassType(uint32_t object);
uint32_t PeerServiceIsKindOf(uint32_t object, uint32_t descriptor);

}  // namespace tavo::online::call_handlers
