// The endpoint-link operation: construction and teardown, its start, the phases and the call
// phase, the wake-up and call completion, and the unlinking a peer reports to its endpoint.
#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/held.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/small_protocols/address_exchange_service.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/endpoint_links/endpoint_link_records.h"
#include "online/remote_calls/service_objects/small_service_routines.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using core_runtime::AsyncState;
using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// Puts the guest addresses of the run, delete and step entries into an operation's slots, so a
// call made through the table reaches the functions below. RunEndpointLinkOperation steps by a
// direct call, not through its slot.
constexpr auto EndpointLinkSlots() {
  return core_runtime::AsyncOperationSlotsWith<kEndpointLinkStepSlot>(
      kRunEndpointLinkOperationEntry.kAddress, kDeleteEndpointLinkOperationEntry.kAddress,
      kStepEndpointLinkOperationEntry.kAddress);
}
constexpr auto kEndpointLinkSlots = EndpointLinkSlots();
constinit const foundation::FrameworkClass kEndpointLinkClass{"EndpointLinkOperation",
                                                              kEndpointLinkSlots};

// The reference points at the record in guest memory, not at a copy. StepEndpointLinkOperation
// relies on this when it reads `op.phase` again after ResolveEndpointLinkAddress may have changed
// it.
EndpointLinkOperationRecord& Op(uint32_t operation) {
  return At<EndpointLinkOperationRecord>(operation);
}
LinkEndpointRecord& LinkObject(uint32_t object) { return At<LinkEndpointRecord>(object); }

// The guest address of a member embedded in the record. The helpers below use it because the
// routines of the other modules take guest addresses, not C++ references.
uint32_t Member(uint32_t operation, size_t offset) {
  return operation + static_cast<uint32_t>(offset);
}
uint32_t FirstCall(uint32_t operation) {
  return Member(operation, offsetof(EndpointLinkOperationRecord, first_call));
}
uint32_t SecondCall(uint32_t operation) {
  return Member(operation, offsetof(EndpointLinkOperationRecord, second_call));
}
uint32_t StepContext(uint32_t operation) {
  return Member(operation, offsetof(EndpointLinkOperationRecord, step_context));
}
uint32_t AddressList(uint32_t operation) {
  return Member(operation, offsetof(EndpointLinkOperationRecord, address_list));
}
uint32_t LocalAddress(uint32_t operation) {
  return Member(operation, offsetof(EndpointLinkOperationRecord, local_address));
}
uint32_t TargetAddress(uint32_t operation) {
  return Member(operation, offsetof(EndpointLinkOperationRecord, target_address));
}
uint32_t Result(uint32_t operation) {
  return Member(operation, offsetof(EndpointLinkOperationRecord, result));
}

uint32_t StateOf(uint32_t operation) { return Op(operation).base.state; }
uint32_t CallStateOf(uint32_t call) { return At<foundation::CallContextRecord>(call).state; }
bool CallIs(uint32_t call, CallState state) {
  return CallStateOf(call) == static_cast<uint32_t>(state);
}

// The result stored, phase 5 and the operation finished (its base callback told).
void FinishWithCode(uint32_t operation, uint32_t code) {
  // The result goes in before the finish: RunEndpointLinkOperation and a caller waiting in
  // StartEndpointLink both copy it as soon as they see the finished state.
  foundation::StoreResult(Result(operation), code);
  Op(operation).phase = kLinkPhaseFinished;
  core_runtime::AsyncOperationFinish(operation);
}

// The endpoint's held connection, or 0 when the endpoint or its connection is missing.
uint32_t HeldConnectionOf(uint32_t endpoint) {
  if (endpoint == 0 || !vdk::guest::HoldsBytes(endpoint, sizeof(LinkEndpointRecord))) return 0;
  const uint32_t held = LinkObject(endpoint).held;
  if (held == 0 || !vdk::guest::HoldsBytes(held, sizeof(LinkHeldConnectionRecord))) return 0;
  return held;
}
// The word at `offset` of the object the held connection's member names (0 when either is 0).
uint32_t WordOfMember(uint32_t object, uint32_t offset) {
  // Checks just the four bytes that are read, because the size of the object named is not known
  // here. A range that cannot be read gives 0, the same answer as a missing object.
  if (object == 0 || !vdk::guest::HoldsBytes(object + offset, 4)) return 0;
  return At<vdk::be_u32>(object + offset);
}
// The reply container of the endpoint's primary service: the registration call starts there and
// its owner map tracks the registration object.
uint32_t ReplyContainerOf(uint32_t endpoint) {
  const uint32_t held = HeldConnectionOf(endpoint);
  if (held == 0) return 0;
  return WordOfMember(At<LinkHeldConnectionRecord>(held).primary_service,
                      kPrimaryServiceReplyContainerOffset);
}

// The completion callback on each call of the call phase (argument word: the operation).
bool AddWakeCallback(uint32_t operation, uint32_t call) {
  // The callback receives the address of a word, not the operation itself, so the operation
  // travels in a word of its own and WakeEndpointLinkCallback reads it back through that address.
  StackLocal<vdk::be_u32> word;
  *word = operation;
  shared_objects::AddCompletionCallback(call, kWakeEndpointLinkCallbackEntry.kAddress,
                                        word.address(), true);
  return true;
}

// Starts the first call. False before anything is attached to the call when the held connection,
// the reply container or the parameter record is missing; the caller then finishes the operation
// with kEndpointLinkCallNotStarted.
bool StartRegistrationCall(uint32_t operation) {
  EndpointLinkOperationRecord& op = Op(operation);
  const uint32_t held = HeldConnectionOf(op.endpoint);
  if (held == 0) return false;
  const LinkHeldConnectionRecord& connection = At<LinkHeldConnectionRecord>(held);
  const uint32_t container =
      WordOfMember(connection.primary_service, kPrimaryServiceReplyContainerOffset);
  if (container == 0 || connection.parameter_record == 0) return false;
  const uint32_t word = WordOfMember(connection.parameter_record, kParameterRecordWordOffset);
  // Attached before the start, so a call that ends during the start already has its callback. That
  // early wake does nothing, since the operation is still running and not waiting;
  // IssueEndpointLinkCalls notices the ended call itself.
  AddWakeCallback(operation, FirstCall(operation));
  // The task gets the address of the operation's own tracked word and writes there. That word
  // turning nonzero is what the decision phase looks for, and it is why teardown must cancel a
  // pending call before it gives the word up.
  return kStartLinkRegistrationTaskEntry(
      container, FirstCall(operation), word, op.second_parameter,
      Member(operation, offsetof(EndpointLinkOperationRecord, tracked_registration)));
}

// Starts the second call on the secondary service's client. It fills the address list when the
// target address gave no entry of its own; without a held connection or a secondary service it
// returns false with no callback attached.
bool StartAddressCall(uint32_t operation) {
  EndpointLinkOperationRecord& op = Op(operation);
  const uint32_t held = HeldConnectionOf(op.endpoint);
  if (held == 0) return false;
  const uint32_t service = At<LinkHeldConnectionRecord>(held).secondary_service;
  if (service == 0) return false;
  AddWakeCallback(operation, SecondCall(operation));
  // The request takes the two parameters from local copies (written into the request at once);
  // the reply's bool lands in this operation's own word, its entries in the address list.
  StackLocal<std::array<vdk::be_u32, 2>> copies;
  (*copies)[0] = op.first_parameter;
  (*copies)[1] = op.second_parameter;
  // The copies are two 4-byte words, so the first parameter is at the start of the array and the
  // second at +4.
  return client_proxies::CallTwoOutputMethod2(
      service + kSecondaryServiceClientOffset, SecondCall(operation),
      Member(operation, offsetof(EndpointLinkOperationRecord, reply_flag)), copies.address(),
      copies.address() + 4, AddressList(operation));
}

// A string without a character block and one whose first character is the terminator both count as
// empty.
bool TextEmpty(uint32_t string) {
  const uint32_t chars = At<strings::FrameworkString>(string).chars;
  return chars == 0 || At<uint8_t>(chars) == 0;
}

// The address entry of the target address: its socket address and flag, the first parameter.
void AppendTargetEntry(uint32_t operation, bool flag) {
  const uint32_t target = TargetAddress(operation);
  StackLocal<LinkAddressEntry> entry;
  // The local entry has to be constructed before its address or value is set, and it is destroyed
  // again once the list has been given it.
  client_proxies::ConstructAddressValueRecord(entry.address());
  const uint32_t address = entry.address() + static_cast<uint32_t>(offsetof(LinkAddressEntry, address));
  // A target without a socket block leaves the entry's address as constructed; the flag and the
  // value are still written.
  if (const uint32_t block = connection_manager::GetAddressSocketBlock(target); block != 0)
    connection_manager::SetAddressSocketBlock(address, block);
  connection_manager::SetNamedAddressParameter(address, kEndpointLinkFlagParameter, flag ? 1 : 0);
  entry->value = Op(operation).first_parameter;
  client_proxies::AppendAddressValue(AddressList(operation), entry.address());
  client_proxies::DestroyAddressValueRecord(entry.address());
}

}  // namespace

uint32_t EndpointLinkOperationTable() {
  return kEndpointLinkClass.Table();
}

// Builds every member even when the address list cannot be made, and only then reports false. That
// is what lets StartEndpointLink pass a failed operation to the ordinary delete routine, which
// destroys all the members.
bool ConstructEndpointLinkOperation(uint32_t operation, uint32_t endpoint, uint32_t address_record,
                                    uint32_t /*a*/, uint32_t b, uint32_t completion, uint32_t c,
                                    int32_t timeout_ms) {
  vdk::guest::Enter<"ConstructEndpointLinkOperation">();
  core_runtime::AsyncOperationInit(operation, 2);
  EndpointLinkOperationRecord& op = Op(operation);
  // Stored after the base has been set up, so that slot calls on the operation find this class's
  // methods.
  op.base.table = EndpointLinkOperationTable();
  client_proxies::ConstructClientCall(FirstCall(operation), 0);
  client_proxies::ConstructClientCall(SecondCall(operation), 0);
  connections::ConstructCallContext(StepContext(operation));
  op.endpoint = endpoint;
  const bool listed = client_proxies::ConstructAddressValueList(AddressList(operation));
  connection_manager::ConstructEndpointAddress(LocalAddress(operation));
  foundation::InitResultFailure(Result(operation));
  connection_manager::ConstructEndpointAddressCopy(TargetAddress(operation), address_record);
  op.b = b;
  op.completion = completion;
  op.peer = 0;
  // The linked object is read through the address passed in; an address of 0 means there is none.
  op.linked_object = c != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(c)) : 0;
  op.first_parameter = 0;
  op.second_parameter = 0;
  // Everything the phases test starts at 0: no parameters, no tracked registration. The first step
  // therefore has to resolve the address before a decision means anything.
  op.phase = kLinkPhaseAddress;
  op.shared_object = 0;
  op.tracked_registration = 0;
  op.first_holder = 0;
  op.second_holder = 0;
  op.reply_flag = 0;
  op.deadline = strings::MakeDeadlineValue(timeout_ms);
  {
    // The result starts as a success. FinishEndpointLinkPhase stores no code of its own, so an
    // operation that reaches its last phase reports this value unless a failure was stored on the
    // way.
    StackLocal<foundation::FrameworkResult> success;
    foundation::StoreResult(success.address(), kEndpointLinkSucceeded);
    foundation::CopyResult(Result(operation), success.address());
  }
  // The linked object's word at the `peer` offset now names this operation. StartEndpointLink
  // clears the same word if construction failed, so it does not keep naming a deleted operation.
  if (const uint32_t linked = op.linked_object; linked != 0)
    At<vdk::be_u32>(linked + offsetof(EndpointLinkOperationRecord, peer)) = operation;
  return listed;
}

// Gives up the shared references under the master lock, then, with the lock released, destroys the
// embedded members in the reverse of their construction order. The reference-counted base goes
// last, because the steps before it still use the record.
void DestroyEndpointLinkOperation(uint32_t operation) {
  vdk::guest::Enter<"DestroyEndpointLinkOperation">();
  EndpointLinkOperationRecord& op = Op(operation);
  op.base.table = EndpointLinkOperationTable();
  {
    const connections::MasterLockScope lock;
    if (const uint32_t shared = op.shared_object; shared != 0) {
      foundation::RefCountedReleaseCall(shared);
      op.shared_object = 0;
    }
    // The registration call is cancelled first, under this lock: its task writes the tracked
    // word only while the call is pending, so nothing is written into the operation once it has
    // given that word up.
    if (CallIs(FirstCall(operation), CallState::kInProgress))
      connections::RequestCallState(FirstCall(operation),
                                    static_cast<uint32_t>(CallState::kCancelled));
    if (const uint32_t tracked = op.tracked_registration; tracked != 0) {
      // The container is looked up through the endpoint at this moment, not remembered from the
      // start of the call, because the endpoint may have lost its connection since then.
      if (const uint32_t owner = ReplyContainerOf(op.endpoint); owner != 0) {
        ReleaseTrackedObject(owner, tracked);
      } else {
        // No owner to hand it back to (the endpoint lost its connection): only this link's
        // reference goes.
        foundation::RefCountedReleaseCall(tracked);
      }
      op.tracked_registration = 0;
    }
    // Each holder is a separately allocated record. Its reference is reset while the record still
    // exists, then the record is freed and the word cleared; freeing first would leave the reset
    // working on freed memory.
    for (const size_t offset : {offsetof(EndpointLinkOperationRecord, first_holder),
                                offsetof(EndpointLinkOperationRecord, second_holder)}) {
      auto& holder = At<vdk::be_u32>(Member(operation, offset));
      if (const uint32_t record = holder; record != 0) {
        foundation::ResetHeldReference(record);
        core_runtime::FrameworkDelete(record);
        holder = 0;
      }
    }
  }
  connection_manager::DestroyEndpointAddress(TargetAddress(operation));
  connection_manager::DestroyEndpointAddress(LocalAddress(operation));
  client_proxies::DestroyAddressValueList(AddressList(operation));
  connections::DestroyCallContext(StepContext(operation));
  client_proxies::DestroyClientCall(SecondCall(operation));
  client_proxies::DestroyClientCall(FirstCall(operation));
  foundation::RefCountedDestroy(operation);
}

uint32_t DeleteEndpointLinkOperation(uint32_t operation, uint32_t flags) {
  vdk::guest::Enter(kDeleteEndpointLinkOperationEntry);
  DestroyEndpointLinkOperation(operation);
  // Only bit 0 decides whether the memory is freed. Flags of 1, as StartEndpointLink passes,
  // destroy and free; flags of 0 or 2 destroy only, and the memory stays with the caller.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(operation);
  return operation;
}
VDK_GUEST_FUNCTION(kDeleteEndpointLinkOperationEntry, DeleteEndpointLinkOperation);

// Reads both parameters from the target address and, when that address is usable as it stands,
// puts it in the list so that no address call is needed. The operation ends here only when both
// parameters are 0: with 0 and 7 it goes on.
void ResolveEndpointLinkAddress(uint32_t operation) {
  vdk::guest::Enter<"ResolveEndpointLinkAddress">();
  EndpointLinkOperationRecord& op = Op(operation);
  const uint32_t target = TargetAddress(operation);
  op.first_parameter =
      connection_manager::GetNamedAddressParameter(target, kEndpointLinkFirstParameter);
  op.second_parameter =
      connection_manager::GetNamedAddressParameter(target, kEndpointLinkSecondParameter);
  bool usable = false;
  bool flag = false;
  {
    StackLocal<strings::FrameworkString> host;
    connection_manager::GetAddressHostText(host.address(), target);
    // An entry needs a host text, a nonzero port and a nonzero flag parameter. With host and port
    // present but the flag 0 the list stays empty, and IssueEndpointLinkCalls asks the secondary
    // service instead.
    if (!TextEmpty(host.address()) && connection_manager::GetAddressPort(target) != 0) {
      flag = connection_manager::GetNamedAddressParameter(target, kEndpointLinkFlagParameter) != 0;
      usable = flag;
    }
    // Reached whether or not the address was usable, so the text is released on both paths.
    strings::StringDestroy(host.address());
  }
  if (usable) AppendTargetEntry(operation, flag);
  if (op.first_parameter == 0 && op.second_parameter == 0)
    FinishWithCode(operation, kEndpointLinkNoParameters);
}

// Runs one phase and leaves the next one in `op.phase`. The usual path is address, decision,
// calls, decision again, then link. A phase without a case, such as the finished one, does
// nothing.
void StepEndpointLinkOperation(uint32_t operation) {
  vdk::guest::Enter(kStepEndpointLinkOperationEntry);
  EndpointLinkOperationRecord& op = Op(operation);
  switch (op.phase) {
    case kLinkPhaseAddress:
      ResolveEndpointLinkAddress(operation);
      // ResolveEndpointLinkAddress may have finished the operation and set the finished phase.
      // Without this test the decision phase would overwrite it.
      if (op.phase == kLinkPhaseAddress) op.phase = kLinkPhaseDecision;
      break;
    case kLinkPhaseCalls:
      IssueEndpointLinkCalls(operation);
      break;
    case kLinkPhaseDecision: {
      // All three are needed to link. With a second parameter of 7, one address entry and no
      // tracked registration, the answer is the calls phase, which then starts only the
      // registration call; once that has written the tracked word, the next decision picks the
      // link phase.
      const bool ready = op.second_parameter != 0 &&
                         client_proxies::AddressValueListCount(AddressList(operation)) != 0 &&
                         op.tracked_registration != 0;
      op.phase = ready ? kLinkPhaseLink : kLinkPhaseCalls;
      break;
    }
    case kLinkPhaseLink:
      kLinkEndpointPhaseEntry(operation);
      break;
    case kLinkPhaseFinal:
      FinishEndpointLinkPhase(operation);
      break;
    default:
      break;
  }
}
VDK_GUEST_FUNCTION(kStepEndpointLinkOperationEntry, StepEndpointLinkOperation);

// Steps until the operation leaves the running state or the pass limit is reached. A waiting
// operation returns without telling the completion, and a later run carries on from the stored
// phase.
uint32_t RunEndpointLinkOperation(uint32_t operation) {
  vdk::guest::Enter(kRunEndpointLinkOperationEntry);
  uint32_t passes = 0;
  do {
    // The step comes before the state test, so each run makes at least one pass.
    StepEndpointLinkOperation(operation);
    ++passes;
  } while (StateOf(operation) == static_cast<uint32_t>(AsyncState::kRunning) &&
           passes < kEndpointLinkPhasesPerRun);
  if (StateOf(operation) == static_cast<uint32_t>(AsyncState::kRunning)) {
    // Still running after the bound: the scheduler runs it again on its next pass.
    core_runtime::AsyncOperationYield(operation);
    return 0;
  }
  const EndpointLinkOperationRecord& op = Op(operation);
  // The completion hears only of a finished operation. It gets a local copy of the result but the
  // address of the linked object's word inside the record, so the operation must stay alive until
  // the call returns.
  if (StateOf(operation) == static_cast<uint32_t>(AsyncState::kFinished) && op.completion != 0) {
    StackLocal<foundation::FrameworkResult> result;
    foundation::CopyResult(result.address(), Result(operation));
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(
        op.completion, op.endpoint, result.address(),
        Member(operation, offsetof(EndpointLinkOperationRecord, linked_object)));
  }
  return 0;
}
VDK_GUEST_FUNCTION(kRunEndpointLinkOperationEntry, RunEndpointLinkOperation);

// Starts whichever of the two calls is still needed, then waits, goes back to the decision or
// gives up. A call is started only from idle, which stops the decision and calls phases from
// circling for ever when an answer brings nothing useful.
void IssueEndpointLinkCalls(uint32_t operation) {
  vdk::guest::Enter<"IssueEndpointLinkCalls">();
  EndpointLinkOperationRecord& op = Op(operation);
  const uint32_t first = FirstCall(operation);
  const uint32_t second = SecondCall(operation);
  bool started = false;
  // A second parameter of 0 never starts the registration call. Such an operation may still make
  // its address call, but the decision cannot become ready, so the next pass finds nothing to
  // start and finishes with kEndpointLinkCallNotStarted.
  if (op.second_parameter != 0 && op.tracked_registration == 0 && CallIs(first, CallState::kIdle)) {
    if (!StartRegistrationCall(operation)) {
      FinishWithCode(operation, kEndpointLinkCallNotStarted);
      return;
    }
    started = true;
  }
  if (client_proxies::AddressValueListCount(AddressList(operation)) == 0 &&
      CallIs(second, CallState::kIdle)) {
    if (!StartAddressCall(operation)) {
      // A registration call started just above may still be pending here. Its wake-up then finds a
      // finished operation and does nothing, and teardown cancels the call if it is still in
      // progress.
      FinishWithCode(operation, kEndpointLinkCallNotStarted);
      return;
    }
    started = true;
  }
  {
    // The wait is set under the master lock, so a call that ends now wakes it (its callback
    // takes the same lock).
    const connections::MasterLockScope lock;
    // One pending call is enough to wait, and either call's end wakes the operation. If the first
    // ends while the second is pending, the decision sends it back here, nothing new is started
    // and it waits again.
    if (CallIs(first, CallState::kInProgress) || CallIs(second, CallState::kInProgress)) {
      // Set before the wait, so the run after the wake-up starts with the decision and looks at
      // what the calls have written.
      op.phase = kLinkPhaseDecision;
      core_runtime::AsyncOperationWaitCompletion(operation);
      return;
    }
  }
  if (started) {
    // A call started in this pass has already ended (its answer came at once): the decision
    // runs next, without a wait nobody would end.
    op.phase = kLinkPhaseDecision;
    return;
  }
  // Nothing is pending and nothing could be started, so another decision would see the same
  // values. Finishing here is what ends the loop.
  FinishWithCode(operation, kEndpointLinkCallNotStarted);
}

void FinishEndpointLinkPhase(uint32_t operation) {
  vdk::guest::Enter(kFinishEndpointLinkPhaseEntry);
  // No code is stored, so the result set at construction, or a failure stored since, is what the
  // caller sees.
  Op(operation).phase = kLinkPhaseFinished;
  core_runtime::AsyncOperationFinish(operation);
}
VDK_GUEST_FUNCTION(kFinishEndpointLinkPhaseEntry, FinishEndpointLinkPhase);

void WakeEndpointLinkOperation(uint32_t operation) {
  vdk::guest::Enter(kWakeEndpointLinkOperationEntry);
  const connections::MasterLockScope lock;
  // Only a waiting operation is made ready. A wake that comes while it is running or after it has
  // finished is dropped; the lock keeps this test from falling between the check for pending calls
  // and the wait in IssueEndpointLinkCalls.
  if (StateOf(operation) == static_cast<uint32_t>(AsyncState::kWaitDone))
    core_runtime::AsyncOperationMarkReady(operation);
}
VDK_GUEST_FUNCTION(kWakeEndpointLinkOperationEntry, WakeEndpointLinkOperation);

void WakeEndpointLinkCallback(uint32_t /*call*/, uint32_t operation_word) {
  vdk::guest::Enter(kWakeEndpointLinkCallbackEntry);
  if (const uint32_t operation = At<vdk::be_u32>(operation_word); operation != 0)
    WakeEndpointLinkOperation(operation);
}
VDK_GUEST_FUNCTION(kWakeEndpointLinkCallbackEntry, WakeEndpointLinkCallback);

// Joins endpoint and peer when the call succeeded and both exist. Otherwise, a call of 0 included,
// an unfinished operation gets kEndpointLinkFailed. Unlike the wake-up above, it makes the
// operation ready from any state but finished.
void CompleteEndpointLinkCall(uint32_t operation, uint32_t call) {
  vdk::guest::Enter(kCompleteEndpointLinkCallEntry);
  const connections::MasterLockScope lock;
  EndpointLinkOperationRecord& op = Op(operation);
  const uint32_t endpoint = op.endpoint;
  const uint32_t peer = op.peer;
  // A finished operation has reported its result and left the scheduler: a call that ends after
  // that changes neither its state nor its result (state 3 would have it run again for ever).
  const bool finished = StateOf(operation) == static_cast<uint32_t>(AsyncState::kFinished);
  if (call != 0 && CallIs(call, CallState::kSucceeded) && endpoint != 0 && peer != 0) {
    // Both directions are written before the peer's link method is called, so that method already
    // finds the pair joined.
    LinkObject(endpoint).forward_link = peer;
    LinkObject(peer).back_link = endpoint;
    {
      // The method returns its result through an address, so it needs room to write to even though
      // the answer is not used.
      StackLocal<foundation::FrameworkResult> ignored;
      vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(
          vdk::guest::MethodAddress(peer, kLinkEndpointLinkSlot), ignored.address(), peer,
          static_cast<uint32_t>(LinkObject(endpoint).link_argument));
    }
    // Both sides get the same B value: a first parameter of 7 leaves 7 on each. The endpoint's A
    // value is taken from the peer, and it is read after the link method has run, so a value set
    // there is the one used.
    const uint32_t value = op.first_parameter;
    foundation::ReplaceRegistrationB(peer, value);
    foundation::ReplaceRegistrationB(endpoint, value);
    foundation::ReplaceRegistrationA(endpoint, LinkObject(peer).registration_a);
  } else if (!finished) {
    foundation::StoreResult(Result(operation), kEndpointLinkFailed);
  }
  if (!finished) core_runtime::AsyncOperationMarkReady(operation);
}
VDK_GUEST_FUNCTION(kCompleteEndpointLinkCallEntry, CompleteEndpointLinkCall);

// With a callback it returns as soon as the operation is scheduled, and success then means only
// that; the outcome goes to the callback. Without one it waits up to the timeout and returns the
// operation's own result.
uint32_t StartEndpointLink(uint32_t out, uint32_t endpoint, uint32_t a, uint32_t b,
                           uint32_t callback, uint32_t c, int32_t timeout_ms) {
  vdk::guest::Enter<"StartEndpointLink">();
  if (endpoint == 0) {
    foundation::StoreResult(out, kEndpointLinkArgumentsMissing);
    return out;
  }
  // Without a framework core there is nothing to schedule on, so nothing is allocated and the
  // answer is the same as for failed memory.
  const uint32_t core = GetFrameworkCore();
  const uint32_t operation =
      core != 0 ? core_runtime::FrameworkNew(sizeof(EndpointLinkOperationRecord),
                                             core_runtime::kNoSourceFile, 0)
                : 0;
  if (operation == 0) {
    foundation::StoreResult(out, kEndpointLinkCallNotStarted);
    return out;
  }
  const uint32_t address = endpoint + static_cast<uint32_t>(offsetof(LinkEndpointRecord, address));
  if (!ConstructEndpointLinkOperation(operation, endpoint, address, a, b, callback, c,
                                      timeout_ms)) {
    // The address list had no head: the operation could not be made.
    if (const uint32_t linked = Op(operation).linked_object; linked != 0)
      At<vdk::be_u32>(linked + offsetof(EndpointLinkOperationRecord, peer)) = 0;
    // Deleted directly, with bit 0 set to free it, because the operation has not been scheduled
    // and no reference has been handed out yet.
    DeleteEndpointLinkOperation(operation, 1);
    foundation::StoreResult(out, kEndpointLinkCallNotStarted);
    return out;
  }
  // This function's own reference. It keeps the record readable after the scheduler is done with
  // it, which the state test and the result copy below depend on; both ways out give it back.
  foundation::RefCountedAddRefCall(operation);
  {
    const connections::MasterLockScope lock(core);
    shared_objects::ScheduleJob(core, operation, false);
  }
  if (callback != 0) {
    foundation::RefCountedReleaseCall(operation);
    foundation::StoreResult(out, kEndpointLinkSucceeded);
    return out;
  }
  // The wait runs outside the master lock. The callbacks that wake the operation take that lock,
  // so holding it here would keep them from ending the wait.
  connection_manager::WaitForAsyncOperation(operation, timeout_ms);
  if (StateOf(operation) == static_cast<uint32_t>(AsyncState::kFinished)) {
    foundation::CopyResult(out, Result(operation));
  } else {
    // The time ran out first. Only this function's reference is dropped; the operation is not
    // cancelled here.
    foundation::StoreResult(out, kEndpointLinkNotFinished);
  }
  foundation::RefCountedReleaseCall(operation);
  return out;
}

// Clears the registrations on both sides and both link words. The endpoint's own registrations and
// forward link are cleared even when it names no peer. It takes no lock itself;
// NotifyLinkedEndpoint calls it with the master lock held.
void UnlinkPeers(uint32_t endpoint) {
  vdk::guest::Enter<"UnlinkPeers">();
  if (endpoint == 0) return;
  if (const uint32_t peer = LinkObject(endpoint).forward_link; peer != 0) {
    foundation::ReplaceRegistrationB(peer, 0);
    foundation::ReplaceRegistrationA(peer, 0);
    LinkObject(peer).back_link = 0;
    // The peer is detached only while it still holds a connection.
    if (LinkObject(peer).held != 0) foundation::DetachFromHeld(peer);
  }
  foundation::ReplaceRegistrationB(endpoint, 0);
  foundation::ReplaceRegistrationA(endpoint, 0);
  LinkObject(endpoint).forward_link = 0;
}

void NotifyLinkedEndpoint(uint32_t peer, uint32_t argument, uint32_t value) {
  vdk::guest::Enter(kNotifyLinkedEndpointEntry);
  if (peer == 0) return;
  const connections::MasterLockScope lock;
  // Read before the unlinking, which clears this word. A peer without a back link has nobody to
  // tell, so a second call for the same peer ends here.
  const uint32_t endpoint = LinkObject(peer).back_link;
  if (endpoint == 0) return;
  UnlinkPeers(endpoint);
  // An endpoint whose forward link names another peer (or none) leaves this peer's back link
  // standing: it goes too, so that this peer never tells the endpoint a second time.
  if (LinkObject(peer).back_link == endpoint) LinkObject(peer).back_link = 0;
  const uint32_t callback = LinkObject(endpoint).callback;
  // Taken out before it is called, so the endpoint is told at most once even if the callback leads
  // back here.
  LinkObject(endpoint).callback = 0;
  if (callback == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "linked endpoint {:#x} unlinked without a callback to tell", endpoint);
    return;
  }
  // The master lock is still held during this call. The context is passed as the address of the
  // endpoint's own word, so the endpoint must outlive the call.
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      callback, endpoint, argument, value,
      endpoint + static_cast<uint32_t>(offsetof(LinkEndpointRecord, callback_context)));
}
VDK_GUEST_FUNCTION(kNotifyLinkedEndpointEntry, NotifyLinkedEndpoint);

}  // namespace tavo::online::remote_calls
