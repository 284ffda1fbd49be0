// The protocol endpoint base: its classes, construction and destruction, and its operations.
#include "online/client_proxies/endpoints/protocol_endpoints.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/varargs.h>

#include "online/call_handlers/call_handlers_methods.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/collections/collections_object_methods.h"
#include "online/collections/named_objects.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/results/members.h"
#include "online/foundation/text/c_string.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// Keeps the state of a protocol endpoint in a record in guest memory: an id, a flag word, a host
// and the peer that replies go to. Classes are layered: a constructor runs its base constructor
// first and then overwrites the table word, and a destructor puts its own table back, takes down
// its own part and hands on to the base. The host field links an endpoint to the host's
// incoming-call stack, where a failed dispatch leaves its result. SetCurrentCall and
// SetExplicitTarget write the same four fields, so the later call decides where the tags come
// from, except that clearing the current call leaves an explicit target alone.
constinit const foundation::FrameworkConstantText kNameText{kProtocolClientName};
constinit const foundation::FrameworkConstantText kTypeNameText{kProtocolTypeName};
constinit const foundation::FrameworkConstantText kPeerNameFormat{kPeerClientNameFormat};
// Kept in step with the peer client's `owned` words: SetUpPeerClientMembers uses one index for
// both, so reordering the formats would rename the meters.
constinit const foundation::FrameworkConstantText kMeterNameFormats[3] = {
    foundation::FrameworkConstantText{"%s calls"},
    foundation::FrameworkConstantText{"%s request bytes"},
    foundation::FrameworkConstantText{"%s reply bytes"}};

// The three tables differ in slot 0 alone, so deleting through the table reaches the destructor of
// the object's own class while the other slots stay shared.
constexpr auto kProtocolClientSlots = EndpointBaseSlots(kDeleteProtocolClientEntry.kAddress);
constexpr auto kPeerClientSlots = EndpointBaseSlots(kDeletePeerProtocolClientEntry.kAddress);
constexpr auto kServiceClientSlots = EndpointBaseSlots(kDeleteServiceProtocolClientEntry.kAddress);
constinit const foundation::FrameworkClass kProtocolClientClass{"ProtocolClient",
                                                                kProtocolClientSlots};
constinit const foundation::FrameworkClass kPeerClientClass{"PeerProtocolClient",
                                                            kPeerClientSlots};
constinit const foundation::FrameworkClass kServiceClientClass{"ServiceProtocolClient",
                                                               kServiceClientSlots};

inline constexpr vdk::guest::Method<kHostFirstNoticeSlot, void(uint32_t)> kHostFirstNotice;
inline constexpr vdk::guest::Method<kHostSecondNoticeSlot, void(uint32_t)> kHostSecondNotice;

ProtocolClientRecord& Endpoint(uint32_t endpoint) {
  return At<ProtocolClientRecord>(endpoint);
}

// The address comes back even when the storage has just been freed, so a caller that passed bit 0
// may compare or pass on the result but must not read through it.
uint32_t FreeWhenAsked(uint32_t object, uint32_t flags) {
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}

// `out` (a FrameworkString, its old block released) = the text `format` makes of `value`.
void FormatName(uint32_t out, const foundation::FrameworkConstantText& format, uint32_t value) {
  // The value travels as one 32-bit slot, so the same helper serves a number for %u and the guest
  // address of a text for %s; the format decides which it is.
  auto args = vdk::guest::VarArgs::FromSlots({value});
  strings::StringFormat(out, format.Address(), args);
}

// The flag is tested before the host is looked at, and a missing host ends the call quietly, so an
// endpoint may be notified before SetHost has run.
void NotifyHost(uint32_t endpoint, bool second) {
  const ProtocolClientRecord& record = Endpoint(endpoint);
  if ((record.flags & kEndpointForwardNotifications) == 0) return;
  const uint32_t host = record.host;
  if (host == 0) return;
  if (second) {
    kHostSecondNotice(host);
  } else {
    kHostFirstNotice(host);
  }
}

}  // namespace

// --- Classes ----------------------------------------------------------------------------------

uint32_t ProtocolClientTable() {
  return kProtocolClientClass.Table();
}
uint32_t PeerProtocolClientTable() {
  return kPeerClientClass.Table();
}
uint32_t ServiceProtocolClientTable() {
  return kServiceClientClass.Table();
}
uint32_t ProtocolClientNameText() {
  return kNameText.Address();
}
uint32_t ProtocolTypeNameText() {
  return kTypeNameText.Address();
}

// --- Construction and destruction --------------------------------------------------------------

uint32_t ConstructProtocolClient(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter<"ConstructProtocolClient">();
  // The stack word holds a string only between StringFromCString and StringDestroy; leaving out
  // the second would leak the name's block.
  vdk::guest::StackLocal<vdk::be_u32> name;
  strings::StringFromCString(name.address(), kNameText.Address());
  collections::NamedObjectInit(endpoint, name.address());
  strings::StringDestroy(name.address());
  ProtocolClientRecord& record = Endpoint(endpoint);
  // Written after the base initialisation so that the finished object carries this class's table.
  // Derived constructors replace it again in the same way once this function returns.
  record.base.table = ProtocolClientTable();
  // The caller supplies the storage, so the fields are written one by one instead of being taken
  // as zero.
  record.protocol_id = 0;
  record.bound_connection = 0;
  record.host = 0;
  record.flags = flags;
  record.reply_connection = 0;
  record.explicit_target = 0;
  record.call_tag1 = 0;
  record.call_tag2 = 0;
  return endpoint;
}

void DestroyProtocolClient(uint32_t endpoint) {
  vdk::guest::Enter<"DestroyProtocolClient">();
  // A derived object arrives here with its own part already gone. Putting the base table back
  // first means that a slot call made during NamedObjectDestroy can't land in a derived method.
  Endpoint(endpoint).base.table = ProtocolClientTable();
  collections::NamedObjectDestroy(endpoint);
}

uint32_t DeleteProtocolClient(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter<"DeleteProtocolClient">();
  DestroyProtocolClient(endpoint);
  return FreeWhenAsked(endpoint, flags);
}
VDK_GUEST_FUNCTION(kDeleteProtocolClientEntry, DeleteProtocolClient);

uint32_t ConstructPeerProtocolClient(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter<"ConstructPeerProtocolClient">();
  ConstructProtocolClient(endpoint, flags);
  PeerProtocolClientRecord& record = At<PeerProtocolClientRecord>(endpoint);
  record.base.base.table = PeerProtocolClientTable();
  // Zero means "no meter" to both later users of these words: SetUpPeerClientMembers skips a word
  // that is set and the destructor frees it, so leftover bytes would be kept as a meter and then
  // freed.
  for (auto& owned : record.owned) owned = 0;
  return endpoint;
}

void DestroyPeerProtocolClient(uint32_t endpoint) {
  vdk::guest::Enter<"DestroyPeerProtocolClient">();
  PeerProtocolClientRecord& record = At<PeerProtocolClientRecord>(endpoint);
  record.base.base.table = PeerProtocolClientTable();
  for (auto& owned : record.owned) {
    const uint32_t object = owned;
    // A word is still 0 when set-up never ran or its allocation was refused, so a partly set up
    // client is destroyed like a complete one.
    if (object == 0) continue;
    // The meter is taken down while its storage still exists, and only then freed.
    shared_objects::RateMeterDestroy(object);
    core_runtime::FrameworkDelete(object);
    owned = 0;
  }
  DestroyProtocolClient(endpoint);
}

uint32_t DeletePeerProtocolClient(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter<"DeletePeerProtocolClient">();
  DestroyPeerProtocolClient(endpoint);
  return FreeWhenAsked(endpoint, flags);
}
VDK_GUEST_FUNCTION(kDeletePeerProtocolClientEntry, DeletePeerProtocolClient);

// May be called again: only words that are 0 are filled, so a second call retries an allocation
// refused earlier. The protocol id has to be set beforehand, because a later SetProtocolId doesn't
// rename meters already made.
void SetUpPeerClientMembers(uint32_t endpoint) {
  vdk::guest::Enter<"SetUpPeerClientMembers">();
  PeerProtocolClientRecord& record = At<PeerProtocolClientRecord>(endpoint);
  vdk::guest::StackLocal<vdk::be_u32> name;
  // Works on a copy, so the endpoint keeps its own name. The string is a single word holding the
  // address of its text, which is why it is read as a be_u32 below.
  strings::StringCopy(name.address(), endpoint + offsetof(collections::NamedObjectRecord, name));
  if (foundation::StringEquals(At<vdk::be_u32>(name.address()), kNameText.Address())) {
    // With id 9 the copy becomes "protocol 9", and the meters are then named "protocol 9 calls",
    // "protocol 9 request bytes" and "protocol 9 reply bytes".
    FormatName(name.address(), kPeerNameFormat, record.base.protocol_id);
  }
  vdk::guest::StackLocal<vdk::be_u32> meter_name;
  for (uint32_t index = 0; index < 3; ++index) {
    if (record.owned[index] != 0) continue;
    const uint32_t meter = core_runtime::FrameworkNew(sizeof(core_runtime::RateMeterRecord),
                                                      core_runtime::kNoSourceFile, __LINE__);
    // A refused allocation costs just this meter; the loop goes on to the next one.
    if (meter == 0) continue;
    const uint64_t start = index == 2 ? strings::CurrentTime() : 0;
    *meter_name = 0;
    // FormatName releases the old block of its output, so the word is zeroed at the top of each
    // round. Otherwise the first round would release stack leftovers and the next ones a block
    // already destroyed.
    FormatName(meter_name.address(), kMeterNameFormats[index], At<vdk::be_u32>(name.address()));
    shared_objects::RateMeterInit(meter, At<vdk::be_u32>(meter_name.address()), start, false,
                                  false);
    strings::StringDestroy(meter_name.address());
    // Stored only once the meter is initialised, so the destructor can't meet a half-built one.
    record.owned[index] = meter;
  }
  strings::StringDestroy(name.address());
}

// Takes the same two steps as the loop in DestroyPeerProtocolClient, but here the free depends on
// bit 0 and no owner's word is cleared. A meter still held in an `owned` word must not be deleted
// this way, or the client would destroy it again.
uint32_t DeleteRegisteredTextObject(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeleteRegisteredTextObject">();
  shared_objects::RateMeterDestroy(object);
  return FreeWhenAsked(object, flags);
}
VDK_GUEST_FUNCTION(kDeleteRegisteredTextObjectEntry, DeleteRegisteredTextObject);

uint32_t ConstructServiceProtocolClient(uint32_t client, uint32_t flags) {
  vdk::guest::Enter<"ConstructServiceProtocolClient">();
  ConstructProtocolClient(client, flags);
  ServiceProtocolClientRecord& record = At<ServiceProtocolClientRecord>(client);
  // The client's destructor releases a target that is set, so this word must be 0 until a real one
  // is stored.
  record.target = 0;
  record.base.base.table = ServiceProtocolClientTable();
  return client;
}

// --- Operations ---------------------------------------------------------------------------------

uint32_t SetProtocolId(uint32_t endpoint, uint32_t id) {
  vdk::guest::Enter<"SetProtocolId">();
  // The upper half of `id` is dropped in both the field and the answer: 0x12345 stores and returns
  // 0x2345.
  Endpoint(endpoint).protocol_id = static_cast<uint16_t>(id);
  return id & 0xFFFF;
}
VDK_GUEST_FUNCTION(kSetProtocolIdEntry, SetProtocolId);

uint32_t SetFlags(uint32_t endpoint, uint32_t mask) {
  vdk::guest::Enter<"SetFlags">();
  ProtocolClientRecord& record = Endpoint(endpoint);
  // Bits are only added here; taking them away is left to ClearFlags. Flags 1 with mask 4 become
  // 5, and ClearFlags with mask 1 then leaves 4.
  record.flags = record.flags | mask;
  return record.flags;
}

void ClearFlags(uint32_t endpoint, uint32_t mask) {
  vdk::guest::Enter<"ClearFlags">();
  ProtocolClientRecord& record = Endpoint(endpoint);
  record.flags = record.flags & ~mask;
}

bool HasAllFlags(uint32_t endpoint, uint32_t mask) {
  vdk::guest::Enter<"HasAllFlags">();
  // Comparing with the mask, not with zero, asks for all of its bits: flags 5 pass mask 4 but fail
  // mask 6, since 5 & 6 is 4.
  return (Endpoint(endpoint).flags & mask) == mask;
}
namespace {
// Table callers expect a whole guest word, so the bool is widened to exactly 0 or 1.
uint32_t HasAllFlagsSlot(uint32_t endpoint, uint32_t mask) {
  return HasAllFlags(endpoint, mask) ? 1 : 0;
}
}  // namespace
VDK_GUEST_FUNCTION(kHasAllFlagsEntry, HasAllFlagsSlot);

void CopyFlags(uint32_t endpoint, uint32_t other) {
  vdk::guest::Enter<"CopyFlags">();
  // Replaces the whole word; bits set only in the endpoint's old flags are lost.
  Endpoint(endpoint).flags = uint32_t{Endpoint(other).flags};
}

void SetHost(uint32_t endpoint, uint32_t host) {
  vdk::guest::Enter<"SetHost">();
  Endpoint(endpoint).host = host;
}
VDK_GUEST_FUNCTION(kSetHostEntry, SetHost);

uint32_t IncomingCallList(uint32_t endpoint) {
  vdk::guest::Enter<"IncomingCallList">();
  const uint32_t host = Endpoint(endpoint).host;
  // The answer is an address inside the host, not a value read from it. Without the test, a
  // missing host would give the bare offset, which callers would take for a real list.
  return host == 0 ? 0 : host + kHostCallRegistryOffset;
}

uint32_t CurrentIncomingCall(uint32_t endpoint) {
  vdk::guest::Enter<"CurrentIncomingCall">();
  const uint32_t list = IncomingCallList(endpoint);
  // The list is used as a stack, so its last value is the innermost call when dispatches nest.
  return list == 0 ? 0 : strings::ListLastValueOrNull(list);
}
VDK_GUEST_FUNCTION(kCurrentIncomingCallEntry, CurrentIncomingCall);

void SetBoundCall(uint32_t endpoint, uint32_t connection) {
  vdk::guest::Enter<"SetBoundCall">();
  Endpoint(endpoint).bound_connection = connection;
}

uint32_t BoundCall(uint32_t endpoint) {
  vdk::guest::Enter<"BoundCall">();
  return Endpoint(endpoint).bound_connection;
}

uint32_t BoundCallTag(uint32_t endpoint) {
  vdk::guest::Enter<"BoundCallTag">();
  // Read from the connection at each call, unlike CallTag2, which answers the word stored when the
  // target was set.
  return ConnectionRegistration2(Endpoint(endpoint).bound_connection);
}

uint32_t CurrentCall(uint32_t endpoint) {
  vdk::guest::Enter<"CurrentCall">();
  return Endpoint(endpoint).reply_connection;
}
VDK_GUEST_FUNCTION(kCurrentCallEntry, CurrentCall);

void SetCurrentCall(uint32_t endpoint, uint32_t connection) {
  vdk::guest::Enter<"SetCurrentCall">();
  ProtocolClientRecord& record = Endpoint(endpoint);
  // Clearing the current call must not wipe a target chosen by hand. After SetExplicitTarget with
  // tags 7 and 9, a connection of 0 leaves both in place, while a real connection replaces them.
  if (record.explicit_target != 0 && connection == 0) return;
  record.reply_connection = connection;
  record.explicit_target = 0;
  // The tags are a snapshot: if the connection's registration words change later, CallTag1 and
  // CallTag2 show it only after another SetCurrentCall.
  record.call_tag1 = ConnectionRegistration1(connection);
  record.call_tag2 = ConnectionRegistration2(connection);
}
VDK_GUEST_FUNCTION(kSetCurrentCallEntry, SetCurrentCall);

void SetExplicitTarget(uint32_t endpoint, uint32_t tag1, uint32_t tag2) {
  vdk::guest::Enter<"SetExplicitTarget">();
  ProtocolClientRecord& record = Endpoint(endpoint);
  record.call_tag1 = tag1;
  record.call_tag2 = tag2;
  record.explicit_target = 1;
  // Cleared so that CurrentCall can't name a connection that the new tags don't belong to.
  record.reply_connection = 0;
}
VDK_GUEST_FUNCTION(kSetExplicitTargetEntry, SetExplicitTarget);

uint32_t CallTag1(uint32_t endpoint) {
  vdk::guest::Enter<"CallTag1">();
  return Endpoint(endpoint).call_tag1;
}

uint32_t CallTag2(uint32_t endpoint) {
  vdk::guest::Enter<"CallTag2">();
  return Endpoint(endpoint).call_tag2;
}

bool NotifyHostFirst(uint32_t endpoint) {
  vdk::guest::Enter<"NotifyHostFirst">();
  NotifyHost(endpoint, false);
  return true;
}

bool NotifyHostSecond(uint32_t endpoint) {
  vdk::guest::Enter<"NotifyHostSecond">();
  NotifyHost(endpoint, true);
  return true;
}

void RecordDispatchError(uint32_t endpoint, uint32_t result) {
  vdk::guest::Enter<"RecordDispatchError">();
  const uint32_t call = CurrentIncomingCall(endpoint);
  // The result is dropped when no call is running, or when the address doesn't hold a whole
  // IncomingCallRecord to write into.
  if (call == 0 || !vdk::guest::Holds<IncomingCallRecord>(call)) return;
  foundation::CopyResult(call + offsetof(IncomingCallRecord, outcome), result);
}

namespace {

uint32_t NotifyHostFirstSlot(uint32_t endpoint) {
  return NotifyHostFirst(endpoint) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kNotifyHostFirstEntry, NotifyHostFirstSlot);

uint32_t NotifyHostSecondSlot(uint32_t endpoint) {
  return NotifyHostSecond(endpoint) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kNotifyHostSecondEntry, NotifyHostSecondSlot);

uint32_t TypeNameSlot(uint32_t /*endpoint*/) {
  vdk::guest::Enter<"ProtocolClientTypeName">();
  return kTypeNameText.Address();
}
VDK_GUEST_FUNCTION(kProtocolClientTypeNameEntry, TypeNameSlot);

// Fills slots 9, 10 and 19 of the base table, so that a call through them is harmless in a class
// that doesn't replace them.
void NothingSlot(uint32_t /*endpoint*/) {
  vdk::guest::Enter<"ProtocolClientNothing">();
}
VDK_GUEST_FUNCTION(kEndpointNothingEntry, NothingSlot);

// The base's answers to the hosts' operations: kind 0, a lost connection ignored, no clone, and a
// dispatcher that serves no method.
uint32_t KindSlot(uint32_t /*endpoint*/) {
  vdk::guest::Enter<"ProtocolClientKind">();
  return 0;
}
VDK_GUEST_FUNCTION(kProtocolClientKindEntry, KindSlot);

void ConnectionLostSlot(uint32_t /*endpoint*/, uint32_t /*connection*/, uint32_t /*argument*/) {
  vdk::guest::Enter<"ProtocolClientConnectionLost">();
}
VDK_GUEST_FUNCTION(kProtocolClientConnectionLostEntry, ConnectionLostSlot);

uint32_t CloneSlot(uint32_t /*endpoint*/) {
  vdk::guest::Enter<"ProtocolClientClone">();
  return 0;
}
VDK_GUEST_FUNCTION(kProtocolClientCloneEntry, CloneSlot);

void DispatchSlot(uint32_t endpoint, uint32_t /*request*/, uint32_t /*reply*/,
                  uint32_t /*reply_flag*/, uint32_t /*connection*/) {
  vdk::guest::Enter<"ProtocolClientDispatch">();
  // The result lives on this frame, which works because RecordDispatchError copies its words into
  // the call record. The reply is left untouched, so the recorded outcome is the only sign of the
  // failure.
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::ResultStubUnknownMethod(result.address());
  RecordDispatchError(endpoint, result.address());
}
VDK_GUEST_FUNCTION(kProtocolClientDispatchEntry, DispatchSlot);

}  // namespace

}  // namespace tavo::online::client_proxies
