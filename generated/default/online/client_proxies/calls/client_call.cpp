// The client call: construction, the held object, the state-change hook, destruction and the
// pending call a reply names.
#include "online/client_proxies/calls/client_call.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call_methods.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/pending_calls.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// Position is slot number, so the order must match ClientCallSlot and the call context's own
// slots. An entry left out at the end would still compile and leave a 0 in the table.
constexpr std::array<uint32_t, kClientCallSlotCount> kClientCallSlots{
    kDeleteClientCallEntry.kAddress,
    foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress,
    connections::kCallContextSetResultWordEntry.kAddress,
    kClientCallStateChangeEntry.kAddress,
    connections::kCallContextEndedOutsideEntry.kAddress,
    connections::kCallContextEndedInsideEntry.kAddress,
    kClearOutParametersEntry.kAddress};
constinit const foundation::FrameworkClass kClientCallClass{"ClientCall", kClientCallSlots};

// Both go through the held object's own class table, so its class decides how references are
// counted.
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t)> kHeldAddRef;
inline constexpr vdk::guest::Method<2, void(uint32_t)> kHeldRelease;

ClientCallRecord& Call(uint32_t call) { return At<ClientCallRecord>(call); }

}  // namespace

uint32_t ClientCallTable() { return kClientCallClass.Table(); }

uint32_t ConstructClientCall(uint32_t call, uint32_t held_object) {
  vdk::guest::Enter<"ConstructClientCall">();
  // The call context part is built first and the table stored after it, so that slots 0, 4 and 7
  // end up as the client call's own.
  connections::ConstructCallContext(call);
  ClientCallRecord& record = Call(call);
  record.base.base.table = kClientCallClass.Table();
  record.out_parameters.first = 0;
  record.out_parameters.last = 0;
  record.out_parameters.storage_end = 0;
  record.failure_flag = 0;
  record.failure_result = 0;
  // Must be 0 before SetHeldObject, which releases whatever the cell holds; a leftover word in
  // fresh memory would be released as if it were an object.
  record.held_object = 0;
  SetHeldObject(call, held_object);
  return call;
}

void SetHeldObject(uint32_t call, uint32_t object) {
  vdk::guest::Enter<"SetHeldObject">();
  SetHeldReference(call + static_cast<uint32_t>(offsetof(ClientCallRecord, held_object)), object);
}

void SetHeldReference(uint32_t cell, uint32_t object) {
  vdk::guest::Enter<"SetHeldReference">();
  // The new reference is taken before the old one goes: setting the object already held, whose
  // only reference may be the cell's, must not free it before it is held again.
  if (object != 0) kHeldAddRef(object);
  vdk::be_u32& word = At<vdk::be_u32>(cell);
  const uint32_t held = word;
  // The cell already names the new object when the old one is released. Setting an object again
  // whose count is 1 takes it to 2 and back to 1.
  word = object;
  if (held != 0) kHeldRelease(held);
}

void ClientCallStateChange(uint32_t call, uint32_t state, uint32_t result, uint32_t store) {
  vdk::guest::Enter(kClientCallStateChangeEntry);
  ClientCallRecord& record = Call(call);
  // Idle returns before the failure places are looked at, so they stay set for a later failure.
  // Moving `last` back to `first` drops the entries but not the storage, which the next use of the
  // call fills again.
  if (state == static_cast<uint32_t>(connections::CallState::kIdle)) {
    record.out_parameters.last = record.out_parameters.first;
    return;
  }
  // A failure whose result is not stored leaves both places set, so a later one that stores its
  // result can still serve them.
  if (state != static_cast<uint32_t>(connections::CallState::kFailed) || store == 0) return;
  if (const uint32_t flag = record.failure_flag; flag != 0) {
    // Only a single byte is written through the address. Clearing the field afterwards makes a
    // second failure skip it, even if the caller's variable is gone by then.
    At<vdk::be_u8>(flag) = 0;
    record.failure_flag = 0;
  }
  if (const uint32_t out = record.failure_result; out != 0) {
    // The two places are independent: either may be 0 and the other is still served.
    foundation::CopyResult(out, result);
    record.failure_result = 0;
  }
}
VDK_GUEST_FUNCTION(kClientCallStateChangeEntry, ClientCallStateChange);

void DestroyClientCall(uint32_t call) {
  vdk::guest::Enter<"DestroyClientCall">();
  // Puts the client call's own slots back in force for the teardown, whatever class the object
  // carried on entry.
  Call(call).base.base.table = kClientCallClass.Table();
  // Cancels a call still in progress (its pending entry goes with it) before anything of the
  // client call's own is given back; the fields after the call context are not touched by it.
  connections::DestroyCallContext(call);
  // With 0 no new reference is taken: the cell is cleared first, then the old object released.
  SetHeldObject(call, 0);
  // Clearing the list elsewhere only resets its size, so the storage itself has to be given back
  // here.
  containers::ContainerVectorRelease(call + uint32_t{offsetof(ClientCallRecord, out_parameters)});
}

uint32_t DeleteClientCall(uint32_t call, uint32_t flags) {
  vdk::guest::Enter(kDeleteClientCallEntry);
  DestroyClientCall(call);
  // Only bit 0 counts: flags of 1 or 3 free the record, 2 does not. After a free the returned
  // address is just a number and must not be used.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(call);
  return call;
}
VDK_GUEST_FUNCTION(kDeleteClientCallEntry, DeleteClientCall);

uint32_t FindPendingCallFromStream(uint32_t stream, uint32_t connection, uint32_t protocol) {
  vdk::guest::Enter<"FindPendingCallFromStream">();
  // The id is read before anything is tested, so it is taken from the stream even when no table
  // exists.
  const uint32_t id = ReadUInt32Value(stream);
  const uint32_t table = remote_calls::GetPendingCallTable();
  // An id of 0 means the call was never registered, the same meaning BindReplyRoute gives it, so
  // it is never looked up.
  if (table == 0 || id == 0) return 0;
  return serialisation::FindPendingCall(table, id, connection, protocol);
}

}  // namespace tavo::online::client_proxies
