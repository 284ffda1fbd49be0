// Small classes of the remote-call service and the framework-wide cells it keeps: the tagged
// word and the tagged text entry, the two owner-status classes, the table-only destructor
// bodies, a few deleting forms, the monitored holder, operation state steps, the word-pair flag
// records, a dotted address text and the cells' accessors. Records are this file's
// (call_handlers_small_records.h); addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/client_proxies/facilities/framework_name.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/client_proxies/facilities/service_station.h"

namespace tavo::online::call_handlers {

// --- Tagged words --------------------------------------------------------------------------

uint32_t TaggedWordTable();
uint32_t TaggedTextEntryTable();
// Word 0, the class. Returns the object.
uint32_t ConstructTaggedWord(uint32_t object);
// The class back (no members to release).
void DestroyTaggedWord(uint32_t object);
// Slot 0 of the tagged word's class: the destructor body, FrameworkDelete on flags bit 0.
uint32_t DeleteTaggedWord(uint32_t object, uint32_t flags);
// Word 0, the entry's class, value = the u32 at `value_cell`, text = a copy of the FrameworkString
// at `text` (StringCopy), extra = `extra`. Returns the object.
uint32_t ConstructTaggedTextEntry(uint32_t object, uint32_t value_cell, uint32_t text,
                                  uint32_t extra);
// Slot 0 of the entry's class: its text released, the tagged word's body, FrameworkDelete on
// flags bit 0.
uint32_t DeleteTaggedTextEntry(uint32_t object, uint32_t flags);

// --- Owner status ----------------------------------------------------------------------------

// The two classes of the owner-status shape: slot 0 the deleting form (DeleteTrivial), slot 1
// the class's kind answer (17 for the first, 18 for the second).
uint32_t OwnerStatusTable(uint32_t which);
inline constexpr uint32_t kOwnerStatusKinds[2] = {17, 18};
// The small status base (both flag bytes 0, the word 0, the argument 0), `owner` stored (not
// owned), then the class of `which` (0 or 1). Returns the object.
uint32_t ConstructOwnerStatus(uint32_t object, uint32_t owner, uint32_t which);

// --- Destructor bodies and deleting forms ----------------------------------------------------

// The plain polymorphic base's class (no slots of its own but its deleting form).
uint32_t PlainBaseTable();
// A class table stored and nothing else: the destructor body of a class without members. The
// table-only class's deleting form frees with the C runtime's operator delete instead.
void DestroyTableOnlyA(uint32_t object);
uint32_t DeleteTableOnlyA(uint32_t object, uint32_t flags);
// The framework's plain polymorphic base restored.
void DestroyPlainBase(uint32_t object);
// FrameworkDelete on flags bit 0; nothing else. Returns the object.
uint32_t DeleteTrivial(uint32_t object, uint32_t flags);
// A holder's held reference (its first word) released (RefCountedRelease through the object's
// class) and cleared when there is one, then FrameworkDelete on flags bit 0. Returns the holder.
uint32_t DeleteHeldReferenceHolder(uint32_t holder, uint32_t flags);
// The object's deleting destructor (slot 0) with flag 1 when the pointer is not 0.
void DeleteIfPresent(uint32_t object);

// --- Monitor and host -----------------------------------------------------------------------

// `object` stored in the holder's only word; then, under the master lock, passed to the
// installed message monitor's notice operation when one is installed. Returns the holder.
uint32_t MonitoredHolderInit(uint32_t holder, uint32_t object);
// OfferToMessageMonitor of the stored object.
void MonitoredHolderOffer(uint32_t holder);
// The same as HostCurrentIncomingCall (one body).
inline constexpr auto HostCurrentIncomingCallCopy = &client_proxies::HostCurrentIncomingCall;

// --- Operations and values ------------------------------------------------------------------

// The operation finished (state 5; its completion callback runs).
void FinishOperation(uint32_t operation);
// The operation whose address is in the u32 cell gets state 3 (run again soon).
void MarkOperationQueued(uint32_t ignored, uint32_t operation_cell);
// out = {first cell's word, second cell's word, byte 1}; returns the byte (1).
uint8_t MakeWordPairFlag(uint32_t out, uint32_t first_cell, uint32_t second_cell);
// The same record two words further into out: {value, second cell's word, byte 1}.
uint8_t MakeWordPairFlagAt(uint32_t out, uint32_t value, uint32_t second_cell);
// A new FrameworkString at `out`: the four bytes at `bytes`, in order, as unsigned decimal numbers
// joined by dots (the dotted form GetAddressHostText gives). Returns `out`.
uint32_t FormatAddressBytes(uint32_t out, uint32_t bytes);
// The object's third virtual operation (slot 2), its result's low 16 bits.
uint16_t ShortOfThirdOperation(uint32_t object);

// --- Framework-wide cells -------------------------------------------------------------------
// Plain cells whose meaning their users give; each starts at 0 and a framework reset clears it.

// FrameworkGlobalWordA: two identical setters and two identical getters (one body each).
void SetFrameworkGlobalWordA(uint32_t value);
uint32_t GetFrameworkGlobalWordA();
// FrameworkGlobalWordB and FrameworkGlobalWordC: a getter each, and the setter their writers use.
uint32_t GetFrameworkGlobalWordB();
void SetFrameworkGlobalWordB(uint32_t value);
uint32_t GetFrameworkGlobalWordC();
void SetFrameworkGlobalWordC(uint32_t value);
// GlobalValueCell: a u32 in guest memory (one per framework generation).
// SetGlobalValueCell copies the word at `address` into it and returns the value;
// GetGlobalValueCellAddress returns the cell's address (0, logged, when guest memory refuses it).
uint32_t SetGlobalValueCell(uint32_t address);
uint32_t GetGlobalValueCellAddress();
// GlobalNameNumber's setter and the name buffer's copy are client_proxies::SetGlobalNameNumber
// (both identical setters) and client_proxies::CopyNameToGlobalBuffer.

}  // namespace tavo::online::call_handlers
