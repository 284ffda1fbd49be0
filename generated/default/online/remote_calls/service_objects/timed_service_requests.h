// Timed service requests and request contexts (TimedServiceRequestRecord,
// TimedServiceRequestExRecord, RequestContextRecord, service_object_records.h): reference-counted
// timed operations of the service. A request carries two texts, a call record, a text buffer, a
// container and the values its creator reads; its teardown cancels a call still in progress while
// the framework's core exists. A context carries two texts, a byte block, a call record and a
// client call, two results, a pooled buffer, an address and an address pair, and an attached
// object. Their classes are the timed operation's slots with a deleting destructor of their own.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The value the extended request's timed operation keeps in its final word.
inline constexpr uint32_t kTimedServiceRequestExFinalWord = 4;

uint32_t TimedServiceRequestTable();
uint32_t TimedServiceRequestExTable();
// A timed operation of no owner under this class; copies of the FrameworkStrings at `first_text`
// and `second_text`; an Idle call record; an empty text buffer and container; the two values;
// the 64-bit value and the auxiliary object 0. Returns the request.
uint32_t ConstructTimedServiceRequest(uint32_t request, uint32_t first_text, uint32_t second_text,
                                      uint32_t first_value, uint32_t second_value);
// ConstructTimedServiceRequest with a to d, then its own class, the word 0, the second call
// record, the flag byte and the timed operation's final word kTimedServiceRequestExFinalWord.
uint32_t ConstructTimedServiceRequestEx(uint32_t request, uint32_t a, uint32_t b, uint32_t c,
                                        uint32_t d, uint8_t flag);
// In order: the auxiliary object (when set) its container's storage freed and the object deleted;
// with a live framework root that has a core, the call record asked to move to Cancelled (an
// ended call stays as it is); the text buffer, the container and the call record destroyed; the
// second text, then the first; the base back to the plain reference-counted object.
void DestroyTimedServiceRequest(uint32_t request);
// The second call record destroyed (cancelled first when in progress), then
// DestroyTimedServiceRequest.
void DestroyTimedServiceRequestEx(uint32_t request);
// Slot 0 of each: the destructor, then with bit 0 of flags the block goes back.
uint32_t DeleteTimedServiceRequest(uint32_t request, uint32_t flags);
uint32_t DeleteTimedServiceRequestEx(uint32_t request, uint32_t flags);

uint32_t RequestContextTable();
// A timed operation of no owner under this class; a copy of the FrameworkString at `first_text`
// and the C text `second_text` (0: a null string); no byte block; an Idle call record and client
// call (no counted object); both results the default failure; an empty pooled buffer; a default
// address and address pair; no attached object. Returns the context.
uint32_t ConstructRequestContext(uint32_t context, uint32_t first_text, uint32_t second_text);
// In order: the attached object released and cleared; the byte block freed; the address pair,
// then the address destroyed; the pooled buffer; the client call, then the call record (each
// cancelled first when in progress); the second text, then the first; the base back to the plain
// reference-counted object.
void DestroyRequestContext(uint32_t context);
uint32_t DeleteRequestContext(uint32_t context, uint32_t flags);

}  // namespace tavo::online::remote_calls
