// Secure-address resolution and the start of a QoS lookup (records: secure_address_records.h).
// An endpoint address may describe its peer by a console secure address, key id and key (the
// hexadecimal byte-block parameters of address_parameters.h); these operations turn them into what
// the network layer takes: an IPv4 host (NetDll_XNetXnAddrToInAddr) or a QoS probe
// (NetDll_XNetQosLookup). Key material is read into guest slots the job owns and never logged.
#pragma once

#include <cstdint>

#include "online/connection_manager/secure_addresses/secure_address_records.h"

namespace tavo::online::connection_manager {

// The probes a QoS lookup sends to each target.
inline constexpr uint32_t kQosProbesPerTarget = 8;

// The resolver's block with its port replaced by the low 16 bits of the address's port parameter
// (0 when it has none) becomes the address's socket block (its first 32 bytes; text current
// cleared). True.
bool ApplyPortParameter(uint32_t resolver, uint32_t address);

// A call operation on the call context `call`: BeginCall, then, before it returns, the call ends
// - Succeeded: the address has a non-zero port parameter (ApplyPortParameter), or no decodable
//   secure address (the address unchanged), or the network layer translated the secure address
//   (asked with the first registered key id, none when no pair is registered) and the IPv4
//   address became the address's host in dotted decimal;
// - Failed with 0x80010001: the translation was refused.
// Results carry line 27 and are stored. Returns the result code stored (0 when the call did not
// begin: nothing is ended then).
uint32_t ResolveSecureAddressCall(uint32_t resolver, uint32_t call, uint32_t address);

// Whether the address holds a secure address that decodes (exactly 72 upper-case hexadecimal
// digits). `object` is not read.
bool HasSecureAddress(uint32_t object, uint32_t address);

// The first step of a QoS lookup job: for each endpoint record of the job's list (at most 32, in
// list order), the first address of its address list parsed and its secure address, key id and
// key decoded into the record's slots (a parameter that is missing or malformed leaves its slot as
// it was), and the three pointer arrays pointing at the slots; the result record cleared, then
// NetDll_XNetQosLookup with the list's count (cut to 32: the job has no room for more, logged),
// 8 probes, no plain addresses, no event. True when the network layer started the lookup (it
// refuses an empty list).
bool StartQosLookup(uint32_t job);

}  // namespace tavo::online::connection_manager
