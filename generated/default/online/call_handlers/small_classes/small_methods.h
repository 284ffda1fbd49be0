// Small methods of the remote-call service's classes that no class of this folder defines on its
// own: the counted reference's hold and release, the comparisons the classes' tables share and
// the second table-only base (EmptyInterfaceC, the base of the host's dispatch guard among
// others). The first table-only base, EmptyInterfaceB, is the core runtime's field-less base B
// (core_runtime/members/empty_bases.h, client_proxies/jobs/scheduled_call_jobs.h); the deleting
// destructor of a class derived from the cipher with a second key is the keyed transform pair's
// (protocol_types/crypto/dual_keyed_transform.h). Field getters, setters, member addresses and empty
// operations are each class's own accessors.
//
// Addresses are guest addresses; texts are FrameworkString words.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// --- CountedReference: one word holding a reference-counted object ------------------------------

// Stores `object`, then calls its AddRef (slot 1). Returns the reference.
uint32_t HoldCountedReference(uint32_t reference, uint32_t object);
// Calls the held object's Release (slot 2). A word holding 0 releases nothing.
void ReleaseCountedReference(uint32_t reference);

// --- Comparisons ---------------------------------------------------------------------------------

// The u64 at `a` below the u64 at `b`, unsigned.
bool Less64(uint32_t a, uint32_t b);
// The characters of two FrameworkStrings equal (a null text is the empty text).
bool TextsEqual(uint32_t a, uint32_t b);
// The characters of a FrameworkString equal to the C text at `characters`.
bool TextEqualsCharacters(uint32_t text, uint32_t characters);

// --- Address flag --------------------------------------------------------------------------------

// Bit 1 of the address's flags parameter (connection_manager/endpoint_address/address_parameters.h: the address is
// tried after the others), 0 when the address has none.
bool AddressFlag(uint32_t address);

// --- EmptyInterfaceC -----------------------------------------------------------------------------

uint32_t EmptyInterfaceCTable();
// The destructor body: its table.
void DestroyEmptyInterfaceC(uint32_t object);
// Slot 0: its table, then FrameworkDelete on bit 0 of `flags`. Returns the object.
uint32_t DeleteEmptyInterfaceC(uint32_t object, uint32_t flags);

}  // namespace tavo::online::call_handlers
