// The endpoint address (shared_objects/network/shared_objects_address_records.h: EndpointAddressRecord):
// a peer's name as text and as parsed fields, kept in step lazily. Setting a text marks the
// record unparsed and every accessor parses first; changing a parsed field marks the text stale
// and the text accessor (shared_objects::GetEndpointAddressText) renders it again. The grammar is
// address_grammar.h's; the parameter maps' operations are address_parameters.h's.
//
// The record has no lock: even a read may parse and write it, so its owner serialises every
// access. A host name in an address resolves through the network layer's lookup (its time-out and
// reach policy); under the master lock (the receive path) names are not looked up at all: only
// dotted addresses and the special names resolve there, and any other name leaves the address
// invalid. An address text may carry key parameters: it is never logged, and every text and
// parameter string of the record is wiped when freed. A record whose socket-address block the
// allocator refused parses as invalid; its socket accessors read 0 and write nothing.
//
// Addresses are guest addresses; `string` arguments are the address of a FrameworkString word.
#pragma once

#include <cstdint>

#include "online/shared_objects/network/address_texts.h"

namespace tavo::online::connection_manager {

inline constexpr uint32_t kSocketBlockSize = 128;
// The bytes of the socket-address block a copy takes.
inline constexpr uint32_t kSocketBlockCopied = 32;
inline constexpr uint16_t kAddressFamilyInet = 2;

// The default address: no text, parsed, valid, scheme kind 1, empty maps, a zeroed socket block
// of family 2.
void ConstructEndpointAddress(uint32_t address);
// An empty record holding a copy of the C text (null: none), unparsed: parsed 0, valid 0, text
// current 1 with a text. Nothing is parsed here. The text is read only within guest memory (a
// text outside it gives none, one that runs out of it is cut where it does).
void ConstructEndpointAddressFromText(uint32_t address, uint32_t text);
// The same from a FrameworkString's characters.
void ConstructEndpointAddressFromString(uint32_t address, uint32_t string);
// An empty record (parsed 1, text current 0, valid 0), then CopyEndpointAddressFields.
void ConstructEndpointAddressCopy(uint32_t address, uint32_t other);
// CopyEndpointAddressFields; returns `address`.
uint32_t AssignEndpointAddress(uint32_t address, uint32_t other);
// Frees the text (wiped; text current cleared), the socket block, and the entries and head nodes
// of the extra, main and value maps in that order.
void DestroyEndpointAddress(uint32_t address);

// Rebuilds the parsed fields from the text: parsed 1, the socket block reset, the maps cleared,
// the scheme kind classified; a known scheme's items applied left to right; valid and text
// current 1 when every item applied. A failure keeps what was applied (no roll-back) and valid
// as it was. The stored text is not written.
void ParseEndpointAddress(uint32_t address);
// ParseEndpointAddress when parsed is 0.
void EnsureAddressParsed(uint32_t address);
// The field-wise copy: the source's text when it is current (else none, text current 0), its
// parsed fields when it is parsed (the socket block's first 32 bytes, kind, the three maps), its
// valid flag. Copying a record onto itself changes nothing.
void CopyEndpointAddressFields(uint32_t address, uint32_t source);

// The scheme kind (0 none, 1 to 3) / stored, text current cleared / whether it is 1.
int32_t GetAddressSchemeKind(uint32_t address);
void SetAddressSchemeKind(uint32_t address, int32_t kind);
bool AddressHasSchemeKind1(uint32_t address);
// A new FrameworkString at `out`: the IPv4 address in dotted decimal, or empty when it is 0.
void GetAddressHostText(uint32_t out, uint32_t address);
// Resolves the C text `host` into the socket block's IPv4 address (see above for the master
// lock); clears text current; the resolution's result.
bool SetAddressHost(uint32_t address, uint32_t host);
// The port in host order / stored, text current cleared.
uint16_t GetAddressPort(uint32_t address);
void SetAddressPort(uint32_t address, uint16_t port);
// The socket block (0 when none) / 32 bytes copied into it, text current cleared (false, nothing
// copied, for a record without a block).
uint32_t GetAddressSocketBlock(uint32_t address);
bool SetAddressSocketBlock(uint32_t address, uint32_t bytes);
// The socket block cleared whole to the default's (zeros, family 2), text current cleared.
void ClearAddressSocketBlock(uint32_t address);
// The valid flag (after parsing).
bool IsAddressValid(uint32_t address);
// True when the two addresses have the same IPv4 address (their host texts) and port; parameters
// and scheme kinds do not take part. (Text equality is shared_objects::EndpointAddressEquals.)
bool AddressesEqual(uint32_t a, uint32_t b);
// The text, rendered first when stale (shared_objects::GetEndpointAddressText).
inline uint32_t GetAddressText(uint32_t address) {
  return shared_objects::GetEndpointAddressText(address);
}

}  // namespace tavo::online::connection_manager
