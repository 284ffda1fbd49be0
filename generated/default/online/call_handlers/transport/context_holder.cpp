// The context holder: construction, binding and the answers it gives for its context.
#include "online/call_handlers/transport/context_holder.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/calls/call_handlers_connection_records.h"
#include "online/call_handlers/transport/call_handlers_transport_records.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/transport/transport_methods.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

// Builds the method table of the context holder and carries out the calls behind it. The slot
// bodies only enter their guest entry and hand over to the plain functions further down, which
// other code may also call directly. Once a holder is constructed, its context word changes only
// through SetHolderContext, which keeps the holder's one counted reference in step; the binding
// functions add the slot 5 and slot 4 notices around it. The queries read that word and answer 0
// or false when there is nothing to ask.
template <uint32_t kSlot, typename Signature>
using HolderEntry = vdk::guest::Entry<kHolderMethods.Address(kSlot), Signature>;

constexpr HolderEntry<kHolderDeleteSlot, uint32_t(uint32_t, uint32_t)> kDeleteEntry;
constexpr HolderEntry<kHolderAnswerOneSlot, uint32_t(uint32_t)> kAnswerOneEntry;
constexpr HolderEntry<kHolderAnswerOneAgainSlot, uint32_t(uint32_t)> kAnswerOneAgainEntry;
constexpr HolderEntry<kHolderContextChangedSlot, void(uint32_t)> kChangedEntry;
constexpr HolderEntry<kHolderContextChangingSlot, void(uint32_t, uint32_t)> kChangingEntry;
constexpr HolderEntry<kHolderConnectionForProtocolSlot, uint32_t(uint32_t, uint32_t)>
    kConnectionEntry;
constexpr HolderEntry<kHolderPrincipalSlot, uint32_t(uint32_t)> kPrincipalEntry;
constexpr HolderEntry<kHolderServiceEstablishedSlot, bool(uint32_t)> kEstablishedEntry;
constexpr HolderEntry<kHolderServiceActiveSlot, bool(uint32_t)> kActiveEntry;

// The position in this list is the slot number, 0 for delete up to 10 for the second answer-one
// entry. Leaving an entry out would shift all the later ones and put a zero at the end, which the
// array type accepts without complaint.
constexpr std::array<uint32_t, kHolderSlotCount> kSlots = {
    kDeleteEntry.kAddress,         foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress, kAnswerOneEntry.kAddress,
    kChangedEntry.kAddress,        kChangingEntry.kAddress,
    kConnectionEntry.kAddress,     kPrincipalEntry.kAddress,
    kEstablishedEntry.kAddress,    kActiveEntry.kAddress,
    kAnswerOneAgainEntry.kAddress};
constinit const foundation::FrameworkClass kHolderClass{"ContextHolder", kSlots};

// These call through the table of the holder at hand, so a derived class's own slot 4 or 5 runs.
// Calling OnContextChanged or OnContextChanging below directly would bypass it.
constexpr vdk::guest::Method<kHolderContextChangedSlot, void(uint32_t)> kOnContextChanged;
constexpr vdk::guest::Method<kHolderContextChangingSlot, void(uint32_t, uint32_t)>
    kOnContextChanging;

ContextHolderRecord& Holder(uint32_t holder) { return At<ContextHolderRecord>(holder); }

uint32_t AnswerOne(uint32_t) {
  vdk::guest::Enter(kAnswerOneEntry);
  return 1;
}
VDK_GUEST_FUNCTION(kAnswerOneEntry, AnswerOne);

uint32_t AnswerOneAgain(uint32_t) {
  vdk::guest::Enter(kAnswerOneAgainEntry);
  return 1;
}
VDK_GUEST_FUNCTION(kAnswerOneAgainEntry, AnswerOneAgain);

// Empty on purpose of the slot: the binding functions call it on a plain holder without testing
// for an override.
void OnContextChanged(uint32_t) { vdk::guest::Enter(kChangedEntry); }
VDK_GUEST_FUNCTION(kChangedEntry, OnContextChanged);

void OnContextChanging(uint32_t, uint32_t) { vdk::guest::Enter(kChangingEntry); }
VDK_GUEST_FUNCTION(kChangingEntry, OnContextChanging);

uint32_t ConnectionForProtocolSlot(uint32_t holder, uint32_t protocol) {
  vdk::guest::Enter(kConnectionEntry);
  return GetConnectionForProtocol(holder, protocol);
}
VDK_GUEST_FUNCTION(kConnectionEntry, ConnectionForProtocolSlot);

uint32_t PrincipalSlot(uint32_t holder) {
  vdk::guest::Enter(kPrincipalEntry);
  return GetContextPrincipal(holder);
}
VDK_GUEST_FUNCTION(kPrincipalEntry, PrincipalSlot);

bool EstablishedSlot(uint32_t holder) {
  vdk::guest::Enter(kEstablishedEntry);
  return ServiceConnectionIsEstablished(holder);
}
VDK_GUEST_FUNCTION(kEstablishedEntry, EstablishedSlot);

bool ActiveSlot(uint32_t holder) {
  vdk::guest::Enter(kActiveEntry);
  return ServiceConnectionIsActive(holder);
}
VDK_GUEST_FUNCTION(kActiveEntry, ActiveSlot);

// The bound context's service connection, when the holder may ask it; 0 otherwise.
uint32_t AskableServiceConnection(uint32_t holder) {
  const ContextHolderRecord& record = Holder(holder);
  // The null test has to come before the context is read as a record. Callers need only one test,
  // because a local holder, an unbound holder and a context without a service connection all come
  // out as 0.
  if (record.local != 0 || record.context == 0) return 0;
  return At<ConnectionContextRecord>(record.context).service_connection;
}

}  // namespace

uint32_t ContextHolderTable() {
  return kHolderClass.Table();
}

uint32_t ConstructContextHolder(uint32_t holder) {
  vdk::guest::Enter<"ConstructContextHolder">();
  foundation::RefCountedInit(holder);
  ContextHolderRecord& record = Holder(holder);
  // Written after RefCountedInit so that the holder's own table is the one that stays in the
  // base's table word.
  record.base.table = ContextHolderTable();
  // Stored directly because the memory may hold leftovers: SetHolderContext would take the old
  // word for a bound context and release it.
  record.context = 0;
  record.local = 0;
  return holder;
}

uint32_t CreateContextHolder() {
  vdk::guest::Enter<"CreateContextHolder">();
  const uint32_t holder =
      core_runtime::FrameworkNew(sizeof(ContextHolderRecord), core_runtime::kNoSourceFile, 0);
  return holder == 0 ? 0 : ConstructContextHolder(holder);
}

void DestroyContextHolder(uint32_t holder) {
  vdk::guest::Enter<"DestroyContextHolder">();
  // A derived object arriving here goes back to the plain holder's table first, so slot calls
  // during the rest of the teardown no longer reach the derived class.
  Holder(holder).base.table = ContextHolderTable();
  // Must precede the base's destructor, as it gives back the holder's reference. No changing
  // notice is sent, since BindContext is not used.
  SetHolderContext(holder, 0);
  foundation::RefCountedDestroy(holder);
}

uint32_t DeleteContextHolder(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kDeleteEntry);
  DestroyContextHolder(holder);
  // With bit 0 clear the holder is destroyed in place and its storage stays with the caller. With
  // it set, the returned address is only a value and must not be read through.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(holder);
  return holder;
}
VDK_GUEST_FUNCTION(kDeleteEntry, DeleteContextHolder);

void SetHolderContext(uint32_t holder, uint32_t context) {
  vdk::guest::Enter<"SetHolderContext">();
  // Passes the address of the context word, not its content: for a holder at 0x1000 that is
  // 0x100C.
  client_proxies::SetHeldReference(
      holder + static_cast<uint32_t>(offsetof(ContextHolderRecord, context)), context);
}

void BindContext(uint32_t holder, uint32_t context) {
  vdk::guest::Enter<"BindContext">();
  // Comes before the store so that an override can still read the old context from the holder
  // while it gets the new one as its argument.
  kOnContextChanging(holder, context);
  SetHolderContext(holder, context);
}

bool BindContextAnswering(uint32_t holder, uint32_t context) {
  vdk::guest::Enter<"BindContextAnswering">();
  BindContext(holder, context);
  return true;
}

bool BindContextIfSet(uint32_t holder, uint32_t context) {
  vdk::guest::Enter<"BindContextIfSet">();
  // Null is turned away before the notice, so the present binding stays. BindContext with 0 would
  // unbind instead.
  if (context == 0) return false;
  BindContext(holder, context);
  return true;
}

bool BindContextHolderLocked(uint32_t holder, uint32_t context) {
  vdk::guest::Enter<"BindContextHolderLocked">();
  if (holder == 0) return false;
  // Held until the return, so both notices and the store between them form one step for other
  // holders of the master lock. A context of 0 is accepted here and unbinds, still answering true.
  const connections::MasterLockScope lock;
  kOnContextChanging(holder, context);
  SetHolderContext(holder, context);
  kOnContextChanged(holder);
  return true;
}

uint32_t GetConnectionForProtocol(uint32_t holder, uint32_t protocol) {
  vdk::guest::Enter<"GetConnectionForProtocol">();
  const ContextHolderRecord& record = Holder(holder);
  // Only the low 16 bits count: 0x0001000A is looked up as protocol 10, while 0x00010000 counts as
  // protocol 0 and gets no connection.
  if (record.local != 0 || record.context == 0 || (protocol & 0xFFFF) == 0) return 0;
  return FindConnectionForProtocol(record.context, protocol & 0xFFFF);
}

uint32_t GetContextPrincipal(uint32_t holder) {
  vdk::guest::Enter<"GetContextPrincipal">();
  // The local flag is not consulted, so a local holder still reports the principal of its context
  // although it gives out no connection.
  const uint32_t context = Holder(holder).context;
  return context == 0 ? 0 : At<ConnectionContextRecord>(context).principal.get();
}

bool ServiceConnectionIsEstablished(uint32_t holder) {
  vdk::guest::Enter<"ServiceConnectionIsEstablished">();
  const uint32_t connection = AskableServiceConnection(holder);
  return connection != 0 && vdk::guest::CallMethod<uint32_t(uint32_t)>(
                                connection_manager::kConnectionIsEstablishedSlot, connection) != 0;
}

bool ServiceConnectionIsActive(uint32_t holder) {
  vdk::guest::Enter<"ServiceConnectionIsActive">();
  const uint32_t connection = AskableServiceConnection(holder);
  return connection != 0 && vdk::guest::CallMethod<uint32_t(uint32_t)>(
                                connection_manager::kConnectionIsActiveSlot, connection) != 0;
}

}  // namespace tavo::online::call_handlers
