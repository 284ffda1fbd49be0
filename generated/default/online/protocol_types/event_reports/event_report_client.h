// The client side of the event-reporting service (protocol 36, event_report_service.h): the proxy
// (EventReportProxy, also EntryServiceEndpoint), its reply reader, one request builder and one
// call wrapper per method, and the client object the reporting session keeps (EventReportClient,
// also EntryServiceBinding) with its call entries.
//
// Builders and wrappers (client_proxies/calls/client_call_sending.h's BuildCallRequest and
// RunCallWrapper: the master lock held from BeginCall to the send, left first for a local proxy
// with flag 0x10) write after the method number:
//  1 u32 kind, name, value, u32 time;            2 the same and extra;
//  3 the user record, u32 time; out-parameters: 0 the same user record, 1 the u32 user number;
//  4 nothing; out-parameter 0 the string list;   5 the event list.
// Every builder and wrapper answers false for a call of 0 and for a call that does not start
// (nothing sent, the call unchanged); a wrapper otherwise answers SendCallRequest's result. The
// out-parameters must outlive the call.
//
// The reply reader (slot 22) reads the reply number's low 16 bits: 0x8001, 0x8002 and 0x8005
// carry nothing; 0x8003 reads the user record into out-parameter 0 (in place) and the user number
// into out-parameter 1, 0x8004 the string list into out-parameter 0 (its old strings replaced),
// each into a temporary when its out-parameter is missing; any other number is logged, handed to
// the framework's assertion stop (logged, the program goes on) and nothing more is read, no
// out-parameter touched.
//
// Addresses are guest addresses; names and values are FrameworkString words, lists
// strings::LinkedList records (event_list_fields.h).
#pragma once

#include <cstdint>
#include <span>

namespace tavo::online::protocol_types {

// The client object's kind number (its extension base's).
inline constexpr uint32_t kEventReportClientKind = 22;

// --- The protocol-extension base ------------------------------------------------------------------

// The base of a service's client object (ProtocolExtensionRecord): kind `kind`, no attachment,
// and one reference on the instance's protocol registry (AcquireProtocolRegistry: made when
// missing). The derived class sets its table. Returns the object.
uint32_t ConstructProtocolExtension(uint32_t object, uint32_t kind);
// The attachment forgotten and the registry's reference given back.
void DestroyProtocolExtension(uint32_t object);

// --- The proxy --------------------------------------------------------------------------------------

// The class: the endpoint base's slots, slot 0 the service client's deleting destructor (also
// DeleteEventReportProxy: DestroyServiceProtocolClient, then FrameworkDelete on bit 0), 21 the
// clone, 22 the reply reader.
uint32_t EventReportProxyTable();
// The service protocol client (flags 1) with this class; for an id other than 0, the id set and a
// second proxy (FrameworkNew, id 0) registered under it in the protocol registry when there is one
// (the registry's first entry of an id stays). Returns the proxy (60 bytes). Also
// ConstructEntryServiceEndpoint.
uint32_t ConstructEventReportProxy(uint32_t proxy, uint32_t id);
// A new proxy of id 0 (FrameworkNew), or 0 when no block can be had. Also the clone (slot 21).
uint32_t CreateEventReportProxy();
// DestroyServiceProtocolClient.
void DestroyEventReportProxy(uint32_t proxy);

// Slot 22. Also DispatchEntryServiceReply.
void DispatchEventReportReply(uint32_t proxy, uint32_t reply, uint32_t call);
// The 0x8003 reply's values (also ReadExchangeIdentityReply) and the 0x8004 reply's list (also
// ReadGetEnabledKeysReply).
void ReadRegisterUserReply(uint32_t reply, uint32_t call);
void ReadAcceptedNamesReply(uint32_t reply, uint32_t call);

// --- Request builders (the message's protocol header written by the caller) --------------------------

bool BuildReportEventRequest(uint32_t call, uint32_t message, uint32_t kind, uint32_t name,
                             uint32_t value, uint32_t time);
bool BuildReportEventWithExtraRequest(uint32_t call, uint32_t message, uint32_t kind,
                                      uint32_t name, uint32_t value, uint32_t time,
                                      uint32_t extra);
// `user_number` is the u32 the reply's user number goes to.
bool BuildRegisterUserRequest(uint32_t call, uint32_t message, uint32_t user,
                              uint32_t user_number, uint32_t time);
bool BuildGetAcceptedNamesRequest(uint32_t call, uint32_t message, uint32_t names);
bool BuildReportEventsRequest(uint32_t call, uint32_t message, uint32_t events);

// --- Call wrappers ------------------------------------------------------------------------------------
// Also the entry service's complete forms (PostShortEntry, PostEntry, ExchangeIdentity,
// GetEnabledKeys, PostEntryBatch).

bool CallReportEvent(uint32_t proxy, uint32_t call, uint32_t kind, uint32_t name, uint32_t value,
                     uint32_t time);
bool CallReportEventWithExtra(uint32_t proxy, uint32_t call, uint32_t kind, uint32_t name,
                              uint32_t value, uint32_t time, uint32_t extra);
bool CallRegisterUser(uint32_t proxy, uint32_t call, uint32_t user, uint32_t user_number,
                      uint32_t time);
bool CallGetAcceptedNames(uint32_t proxy, uint32_t call, uint32_t names);
bool CallReportEvents(uint32_t proxy, uint32_t call, uint32_t events);

// --- The client object ----------------------------------------------------------------------------------

// The class (event_report_methods.h's EventReportClientSlot).
uint32_t EventReportClientTable();
// The extension base (kind 22), the class, the embedded proxy built with id 0 and given id 36,
// then a second proxy (FrameworkNew, id 0) registered under 36 in the registry the base holds (none
// when no block can be had). Returns the client (76 bytes).
uint32_t ConstructEventReportClient(uint32_t client);
// The class, the embedded proxy destroyed, then the extension base.
void DestroyEventReportClient(uint32_t client);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the client.
uint32_t DeleteEventReportClient(uint32_t client, uint32_t flags);
// The embedded proxy the calls go out through.
uint32_t EventReportClientProxy(uint32_t client);

// Slot 3: false for a call of 0, else CallGetAcceptedNames on the embedded proxy. Also
// BindingGetEnabledKeys.
bool RequestAcceptedNames(uint32_t client, uint32_t call, uint32_t names);
// Slot 1: false for a call or user of 0, else CallRegisterUser on the embedded proxy (the user
// number goes to `user_number`, which the caller keeps until the call ends). Also
// BindingExchangeIdentity.
bool ClientRegisterUser(uint32_t client, uint32_t call, uint32_t user, uint32_t user_number,
                        uint32_t time);
// False for a call of 0; else the queued events at `events` (QueuedEventRecord addresses, in
// order) copied into a temporary event list, sent with CallReportEvents on the embedded proxy, the
// list destroyed; the wrapper's answer. Also BindingPostEntryBatch. SendEventBatchList (slot 2)
// takes the pointers from a linked list of words (nodes {next, prev, pointer}).
bool SendEventBatch(uint32_t client, uint32_t call, std::span<const uint32_t> events);
bool SendEventBatchList(uint32_t client, uint32_t call, uint32_t pointer_list);

}  // namespace tavo::online::protocol_types
