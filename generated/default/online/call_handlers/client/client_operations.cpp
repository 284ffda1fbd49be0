// The client job operations' teardown and small methods.
#include "online/call_handlers/client/client_operations.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "online/call_handlers/client/call_handlers_client_records.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

// Tears down six kinds of job operation in guest memory and supplies a few small methods for them
// and for the endpoint operation. A delete entry in a class table leads to a Delete function,
// which hands its Destroy function to DeleteWith; that runs the teardown and frees the record when
// asked. The Destroy functions write their own class table back, release the members and end in
// RefCountedDestroy. Owned words are cleared before their blocks or objects go, which lets
// ReleaseTaskResources run at finish and again at destruction.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)> kDeleteObject;

// The quad table needs a method the other five lack, so the asynchronous operation's slots are
// copied in and TakeFirstResult goes into the last slot. A slot between the two would stay 0, as
// the array is zero-initialised.
constexpr auto kQuadSlots = [] {
  std::array<uint32_t, kTakeFirstResultSlot + 1> slots{};
  const auto base = core_runtime::AsyncOperationSlots(
      core_runtime::kAsyncOperationStepEntry.kAddress, kDeleteQuadCallOperationEntry.kAddress);
  for (size_t i = 0; i < base.size(); ++i)
    slots[i] = base[i];
  slots[kTakeFirstResultSlot] = kTakeFirstResultEntry.kAddress;
  return slots;
}();
// Like the quad table, this one and the four below keep the shared step entry; what sets them
// apart is the delete entry.
constexpr auto kResultHolderSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kDeleteResultHolderOperationEntry.kAddress);
constexpr auto kNamedPayloadSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kDeleteNamedPayloadOperationEntry.kAddress);
constexpr auto kPayloadSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kDeletePayloadOperationEntry.kAddress);
constexpr auto kBufferCallSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kDeleteBufferCallOperationEntry.kAddress);
constexpr auto kHandleSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kDeleteHandleOperationEntry.kAddress);

constinit const foundation::FrameworkClass kQuadClass{"QuadCallOperation", kQuadSlots};
constinit const foundation::FrameworkClass kResultHolderClass{"ResultHolderOperation",
                                                              kResultHolderSlots};
constinit const foundation::FrameworkClass kNamedPayloadClass{"NamedPayloadOperation",
                                                              kNamedPayloadSlots};
constinit const foundation::FrameworkClass kPayloadClass{"PayloadOperation", kPayloadSlots};
constinit const foundation::FrameworkClass kBufferCallClass{"BufferCallOperation",
                                                            kBufferCallSlots};
constinit const foundation::FrameworkClass kHandleClass{"HandleOperation", kHandleSlots};

// Relies on the class table word lying where AsyncOperationRecord has it in all six operation
// records.
void SetClass(uint32_t op, uint32_t table) {
  At<core_runtime::AsyncOperationRecord>(op).table = table;
}

// A text copy's block freed (the characters' counted block, category 9); the word cleared.
void FreeTextCopy(uint32_t word) {
  const uint32_t chars = At<vdk::be_u32>(word);
  if (chars == 0) return;
  // Cleared before the free, so a second pass over the same word returns at the zero test instead
  // of freeing the block twice.
  At<vdk::be_u32>(word) = 0;
  strings::FreeStringBuffer(chars);
}

// An owned object's word cleared, then the object deleted through its slot 0 with flags 1.
void DeleteOwned(uint32_t word) {
  const uint32_t object = At<vdk::be_u32>(word);
  if (object == 0) return;
  // The object's own delete code runs next; by then this word no longer points to it.
  At<vdk::be_u32>(word) = 0;
  kDeleteObject(object, 1);
}

// A result holder emptied: the holder's word cleared, then its object deleted.
void EmptyHolder(uint32_t holder) {
  // Only the pointer word inside the holder is touched, so the holder stays a live record and
  // ResetHolders can still destroy it later.
  DeleteOwned(holder +
              static_cast<uint32_t>(offsetof(protocol_types::OwningPointerRecord, pointer)));
}

// A holder takes 8 bytes, so with the holders at 100 in ResultHolderOperationFields, index 2 gives
// op + 100 + 16 = op + 116.
uint32_t HolderOf(uint32_t op, size_t holders_offset, uint32_t index) {
  return op + static_cast<uint32_t>(holders_offset) +
         index * static_cast<uint32_t>(sizeof(protocol_types::OwningPointerRecord));
}

// The holders reset to the owning pointer's base (3, 2, 1), each deleting what it still holds.
void ResetHolders(uint32_t op, size_t holders_offset) {
  // The index is compared, then decremented, so the body sees 2, 1, 0 and the unsigned value is
  // not used after it wraps.
  for (uint32_t i = 3; i-- > 0;)
    protocol_types::DestroyOwningPointer(HolderOf(op, holders_offset, i));
}

// The payload operations' shared teardown: text copy, buffer, call, [name], payload, inner call.
template <typename Record>
void DestroyPayloadMembers(uint32_t op, bool has_name) {
  // Offsets must come from Record, because the two layouts differ: text_copy lies at 184 in the
  // record with a name and at 180 in the one without.
  FreeTextCopy(op + static_cast<uint32_t>(offsetof(Record, text_copy)));
  shared_objects::PooledBufferDestroy(op + static_cast<uint32_t>(offsetof(Record, buffer)));
  client_proxies::DestroyClientCall(op + static_cast<uint32_t>(offsetof(Record, call)));
  // The flag must match Record: at offset 180 the nameless record keeps text_copy, which would
  // otherwise be destroyed as a string. The offset is taken from the named record because this
  // plain if is compiled for both types and PayloadOperationFields has no name member.
  if (has_name) {
    strings::StringDestroy(op + static_cast<uint32_t>(offsetof(NamedPayloadOperationFields, name)));
  }
  core_runtime::ByteArrayDestroy(op + static_cast<uint32_t>(offsetof(Record, payload)));
  connections::DestroyCallContext(op + static_cast<uint32_t>(offsetof(Record, inner_call)));
  foundation::RefCountedDestroy(op);
}

// The body runs whatever the flags are; bit 0 only adds the free, so flags 1 destroys and frees
// while 0 leaves the storage to the caller. After a free the returned op is just an address and
// must not be read through.
uint32_t DeleteWith(uint32_t op, uint32_t flags, void (*body)(uint32_t)) {
  body(op);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(op);
  return op;
}

}  // namespace

uint32_t QuadCallOperationTable() {
  return kQuadClass.Table();
}
uint32_t ResultHolderOperationTable() {
  return kResultHolderClass.Table();
}
uint32_t NamedPayloadOperationTable() {
  return kNamedPayloadClass.Table();
}
uint32_t PayloadOperationTable() {
  return kPayloadClass.Table();
}
uint32_t BufferCallOperationTable() {
  return kBufferCallClass.Table();
}
uint32_t HandleOperationTable() {
  return kHandleClass.Table();
}

// Text copies and auxiliary objects go first, then the calls, holders and names. The calls are
// thus destroyed while the result holders and names still exist.
void DestroyQuadCallOperation(uint32_t op) {
  vdk::guest::Enter<"DestroyQuadCallOperation">();
  using R = QuadCallOperationFields;
  SetClass(op, QuadCallOperationTable());
  FreeTextCopy(op + static_cast<uint32_t>(offsetof(R, text_copy_b)));
  FreeTextCopy(op + static_cast<uint32_t>(offsetof(R, text_copy_a)));
  DeleteOwned(op + static_cast<uint32_t>(offsetof(R, auxiliary_b)));
  DeleteOwned(op + static_cast<uint32_t>(offsetof(R, auxiliary_a)));
  // Runs from calls[3] down to calls[0]. A ClientCallRecord takes 96 bytes, so the first pass
  // works at op + 164 + 288 = op + 452.
  for (uint32_t i = 4; i-- > 0;) {
    client_proxies::DestroyClientCall(
        op + static_cast<uint32_t>(offsetof(R, calls)) +
        i * static_cast<uint32_t>(sizeof(client_proxies::ClientCallRecord)));
  }
  ResetHolders(op, offsetof(R, holders));
  strings::StringDestroy(op + static_cast<uint32_t>(offsetof(R, third_name)));
  strings::StringDestroy(op + static_cast<uint32_t>(offsetof(R, second_name)));
  strings::StringDestroy(op + static_cast<uint32_t>(offsetof(R, first_name)));
  foundation::RefCountedDestroy(op);
}

void DestroyResultHolderOperation(uint32_t op) {
  vdk::guest::Enter<"DestroyResultHolderOperation">();
  using R = ResultHolderOperationFields;
  SetClass(op, ResultHolderOperationTable());
  FreeTextCopy(op + static_cast<uint32_t>(offsetof(R, text_copy)));
  // Has to precede the member teardown below, since it uses inner_call and two of the holders.
  // After FinishResultHolderOperation the words it cleared are still 0 unless refilled, so nothing
  // is deleted twice.
  ReleaseTaskResources(op);
  client_proxies::DestroyClientCall(op + static_cast<uint32_t>(offsetof(R, call)));
  connections::DestroyCallContext(op + static_cast<uint32_t>(offsetof(R, inner_call)));
  core_runtime::ByteArrayDestroy(op + static_cast<uint32_t>(offsetof(R, payload)));
  // ReleaseTaskResources does not touch holder 2, so an object still in it is deleted here.
  ResetHolders(op, offsetof(R, holders));
  strings::StringDestroy(op + static_cast<uint32_t>(offsetof(R, second_name)));
  strings::StringDestroy(op + static_cast<uint32_t>(offsetof(R, first_name)));
  foundation::RefCountedDestroy(op);
}

void DestroyNamedPayloadOperation(uint32_t op) {
  vdk::guest::Enter<"DestroyNamedPayloadOperation">();
  SetClass(op, NamedPayloadOperationTable());
  DestroyPayloadMembers<NamedPayloadOperationFields>(op, true);
}

void DestroyPayloadOperation(uint32_t op) {
  vdk::guest::Enter<"DestroyPayloadOperation">();
  SetClass(op, PayloadOperationTable());
  DestroyPayloadMembers<PayloadOperationFields>(op, false);
}

void DestroyBufferCallOperation(uint32_t op) {
  vdk::guest::Enter<"DestroyBufferCallOperation">();
  using R = BufferCallOperationFields;
  SetClass(op, BufferCallOperationTable());
  // The buffer lies after the call in the record and goes first, the reverse of their layout.
  shared_objects::PooledBufferDestroy(op + static_cast<uint32_t>(offsetof(R, buffer)));
  client_proxies::DestroyClientCall(op + static_cast<uint32_t>(offsetof(R, call)));
  foundation::RefCountedDestroy(op);
}

void DestroyHandleOperation(uint32_t op) {
  vdk::guest::Enter<"DestroyHandleOperation">();
  using R = HandleOperationFields;
  SetClass(op, HandleOperationTable());
  R& fields = At<R>(op);
  // The empty value is all ones, not 0, so an operation without a handle must hold kNoSystemHandle
  // here.
  if (fields.handle != kNoSystemHandle) {
    const uint32_t handle = fields.handle;
    fields.handle = kNoSystemHandle;  // closed once, whoever tears down again
    vdk::kernel::CloseHandle(handle);
  }
  // Plain data without a class table, so it is freed directly and not through slot 0 as
  // DeleteOwned does.
  if (const uint32_t block = fields.data_block; block != 0) {
    fields.data_block = 0;
    core_runtime::FrameworkDelete(block);
  }
  strings::StringDestroy(op + static_cast<uint32_t>(offsetof(R, name)));
  foundation::RefCountedDestroy(op);
}

uint32_t DeleteQuadCallOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeleteQuadCallOperationEntry);
  return DeleteWith(op, flags, &DestroyQuadCallOperation);
}
// The entry constant is the one kQuadSlots lists for deletion, so table and function meet through
// it; the other five Delete functions follow the same pattern.
VDK_GUEST_FUNCTION(kDeleteQuadCallOperationEntry, DeleteQuadCallOperation);

uint32_t DeleteResultHolderOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeleteResultHolderOperationEntry);
  return DeleteWith(op, flags, &DestroyResultHolderOperation);
}
VDK_GUEST_FUNCTION(kDeleteResultHolderOperationEntry, DeleteResultHolderOperation);

uint32_t DeleteNamedPayloadOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeleteNamedPayloadOperationEntry);
  return DeleteWith(op, flags, &DestroyNamedPayloadOperation);
}
VDK_GUEST_FUNCTION(kDeleteNamedPayloadOperationEntry, DeleteNamedPayloadOperation);

uint32_t DeletePayloadOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeletePayloadOperationEntry);
  return DeleteWith(op, flags, &DestroyPayloadOperation);
}
VDK_GUEST_FUNCTION(kDeletePayloadOperationEntry, DeletePayloadOperation);

uint32_t DeleteBufferCallOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeleteBufferCallOperationEntry);
  return DeleteWith(op, flags, &DestroyBufferCallOperation);
}
VDK_GUEST_FUNCTION(kDeleteBufferCallOperationEntry, DeleteBufferCallOperation);

uint32_t DeleteHandleOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeleteHandleOperationEntry);
  return DeleteWith(op, flags, &DestroyHandleOperation);
}
VDK_GUEST_FUNCTION(kDeleteHandleOperationEntry, DeleteHandleOperation);

// Reached through the extra slot of the quad table. It fills holder 0 and leaves holders 1 and 2
// alone; whatever holder 0 has at the end is deleted by DestroyQuadCallOperation.
void TakeFirstResult(uint32_t op, uint32_t source) {
  vdk::guest::Enter(kTakeFirstResultEntry);
  protocol_types::OwningPointerTake(HolderOf(op, offsetof(QuadCallOperationFields, holders), 0),
                                    source);
}
VDK_GUEST_FUNCTION(kTakeFirstResultEntry, TakeFirstResult);

// Ends the operation's work but leaves the record alive: the payload, the client call, the names
// and holder 2 stay for DestroyResultHolderOperation. Emptied words are skipped on a second run,
// but the cancel request is made again, so inner_call must still be a live call context.
void ReleaseTaskResources(uint32_t op) {
  vdk::guest::Enter<"ReleaseTaskResources">();
  using R = ResultHolderOperationFields;
  EmptyHolder(HolderOf(op, offsetof(R, holders), 0));
  EmptyHolder(HolderOf(op, offsetof(R, holders), 1));
  connections::RequestCallState(op + static_cast<uint32_t>(offsetof(R, inner_call)),
                                static_cast<uint32_t>(foundation::CallState::kCancelled));
  // Deleted after the cancel request, so the extra object still exists while that request is made.
  DeleteOwned(op + static_cast<uint32_t>(offsetof(R, extra)));
}

// Resources go before AsyncOperationFinish, so whatever finishing sets off finds holders 0 and 1
// empty and the inner call already asked to cancel.
void FinishResultHolderOperation(uint32_t op) {
  vdk::guest::Enter(kFinishResultHolderOperationEntry);
  ReleaseTaskResources(op);
  core_runtime::AsyncOperationFinish(op);
}
VDK_GUEST_FUNCTION(kFinishResultHolderOperationEntry, FinishResultHolderOperation);

// Computes the state afresh from the three reference words, so it can also fall back to not ready.
// References 5, 0, 7 give 1; once the middle one is set the next run gives 3. It has to run after
// a reference word changes, or readiness keeps its old value.
void UpdateEndpointReadiness(uint32_t op) {
  vdk::guest::Enter(kUpdateEndpointReadinessEntry);
  EndpointOperationFields& fields = At<EndpointOperationFields>(op);
  const bool all =
      fields.references[0] != 0 && fields.references[1] != 0 && fields.references[2] != 0;
  fields.readiness = all ? kEndpointReady : kEndpointNotReady;
}
VDK_GUEST_FUNCTION(kUpdateEndpointReadinessEntry, UpdateEndpointReadiness);

}  // namespace tavo::online::call_handlers
