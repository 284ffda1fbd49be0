// The request records (call_handlers_client_records.h): what a service or a client entry point
// keeps of a request it carries out later. The address entries and addresses of a request
// (RequestAddressEntry, also AddressEntry; RequestAddress, also AddressRecord), the base record
// (RequestRecordFields, also RequestRecord: a name and a second text), the address request and its
// form with two further numbers (AddressRequestRecord, AddressRequestRecordEx) and the request
// that carries a clone of the caller's object (HolderRequestRecord). Every text is a copy of its
// own. Constructors take the record, a word they ignore, then their values. Addresses are guest
// addresses; texts are the addresses of FrameworkString words.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// --- Address entries and addresses ---------------------------------------------------------------

// Texts empty, number 0. Returns the entry.
uint32_t ConstructRequestAddressEntry(uint32_t entry);
// Each text copied, the number stored. Returns the entry.
uint32_t ConstructRequestAddressEntryFrom(uint32_t entry, uint32_t text_a, uint16_t number,
                                          uint32_t text_b, uint32_t text_c);
// Text A, the number, texts B and C copied from `source`, in that order. Returns the entry.
uint32_t ConstructRequestAddressEntryCopy(uint32_t entry, uint32_t source);
// Text A assigned, the number copied, texts B and C assigned. Returns the entry.
uint32_t AssignRequestAddressEntry(uint32_t entry, uint32_t source);
// True when text A is not empty, the number is not zero and text B is not empty.
bool IsAddressEntryComplete(uint32_t entry);
// The entry's second completeness query: 0 when text A is empty; else the length of text B when
// the number is not zero, the length of text A when it is.
uint32_t AddressEntryCompleteLength(uint32_t entry);
// Texts C, B, A destroyed.
void DestroyRequestAddressEntry(uint32_t entry);

// Three default entries. Returns the record.
uint32_t ConstructRequestAddress(uint32_t record);
// All three entries take (text A, number, text B, text C). Returns the record.
uint32_t ConstructRequestAddressFrom(uint32_t record, uint32_t text_a, uint16_t number,
                                     uint32_t text_b, uint32_t text_c);
// The twelve members copied in order. Returns the record.
uint32_t ConstructRequestAddressCopy(uint32_t record, uint32_t source);
// The three given entries copied into the first, second and third entry. Returns the record.
uint32_t ConstructRequestAddressFromEntries(uint32_t record, uint32_t first, uint32_t second,
                                            uint32_t third);
// Assignment of the given entry to the second or the third entry; the two-entry form assigns the
// second entry first, then the third.
void SetRequestAddressSecond(uint32_t record, uint32_t entry);
void SetRequestAddressThird(uint32_t record, uint32_t entry);
void SetRequestAddressSecondAndThird(uint32_t record, uint32_t second, uint32_t third);
// The entries destroyed last first (nine texts).
void DestroyRequestAddress(uint32_t record);

// --- Request records
// -------------------------------------------------------------------------------

uint32_t RequestRecordTable();
uint32_t AddressRequestRecordTable();
uint32_t AddressRequestRecordExTable();
uint32_t HolderRequestRecordTable();

// The base: its class, the name copied, the second text empty; the reserved word is not written.
// Returns the record.
uint32_t ConstructRequestRecord(uint32_t record, uint32_t ignored, uint32_t name);
// The base part first, then the class's own table; the address record copied, the first and the
// second text copied, the number stored. Returns the record.
uint32_t ConstructAddressRequestRecord(uint32_t record, uint32_t ignored, uint32_t address,
                                       uint32_t first_text, uint32_t name, uint32_t second_text,
                                       uint32_t number);
// As the address request, then the two further numbers, its own table last. Returns the record.
uint32_t ConstructAddressRequestRecordEx(uint32_t record, uint32_t ignored, uint32_t address,
                                         uint32_t first_text, uint32_t name, uint32_t second_text,
                                         uint32_t number, uint32_t first_extra,
                                         uint32_t second_extra);
// The base part; own table; the numbers and texts stored; the taken-object holder empty; then the
// source holder's object cloned (its slot 1) into it, an object the holder had deleted (slot 0,
// flags 1). The source keeps its object; a source without one leaves the holder empty. Returns
// the record.
uint32_t ConstructHolderRequestRecord(uint32_t record, uint32_t ignored, uint32_t first_number,
                                      uint32_t first_text, uint32_t name, uint32_t second_text,
                                      uint32_t second_number, uint32_t source_holder,
                                      uint32_t third_number);

// Destructor bodies, each from the most derived part down (own table restored, own members
// destroyed, then the base's).
void DestroyRequestRecord(uint32_t record);
void DestroyAddressRequestRecord(uint32_t record);
void DestroyHolderRequestRecord(uint32_t record);
// Slot 0 of each class: the body, then FrameworkDelete on flags bit 0. Return the record.
uint32_t DeleteRequestRecord(uint32_t record, uint32_t flags);
uint32_t DeleteAddressRequestRecord(uint32_t record, uint32_t flags);
uint32_t DeleteAddressRequestRecordEx(uint32_t record, uint32_t flags);
uint32_t DeleteHolderRequestRecord(uint32_t record, uint32_t flags);

}  // namespace tavo::online::call_handlers
