// The peer link and the open-link operations: construction, teardown, the step chain and its
// finish.
#include "online/remote_calls/endpoint_links/link_transport_connector.h"
#include "online/remote_calls/peer_links/open_link_operations.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/thirty_method_service/object_holders.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/collections/secret_strings.h"
#include "online/connection_manager/endpoint_address/address_grammar.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/text/c_string.h"
#include "online/remote_calls/address_pair_records.h"
#include "online/remote_calls/client_tasks/exchange_tasks.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/peer_links/peer_endpoint_neighbours.h"
#include "online/remote_calls/peer_links/peer_endpoint_records.h"
#include "online/remote_calls/peer_links/peer_link_records.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/service_objects/local_address_announcements.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// --- Classes -------------------------------------------------------------------------------------

constexpr std::array<uint32_t, 3> kPeerLinkSlots{kDeletePeerLinkEntry.kAddress,
                                                 foundation::kRefCountedAddRefEntry.kAddress,
                                                 foundation::kRefCountedReleaseEntry.kAddress};
// The array order is the class table's slot order: delete, add-reference, release. A caller that
// goes through the table picks a method by its position, so entries must not be reordered.
constinit const foundation::FrameworkClass kPeerLinkClass{"PeerLink", kPeerLinkSlots};

// Both operation classes share the run slot, because RunOpenLinkStep just calls whatever step is
// armed. They differ in the delete slot, since each has other members to destroy.
constexpr auto kOpenLinkSlots = core_runtime::AsyncOperationSlots(
    kRunOpenLinkStepEntry.kAddress, kDeleteOpenLinkOperationEntry.kAddress);
constinit const foundation::FrameworkClass kOpenLinkClass{"OpenLinkOperation", kOpenLinkSlots};
constexpr auto kOpenLinkWithObjectsSlots = core_runtime::AsyncOperationSlots(
    kRunOpenLinkStepEntry.kAddress, kDeleteOpenLinkWithObjectsOperationEntry.kAddress);
constinit const foundation::FrameworkClass kOpenLinkWithObjectsClass{"OpenLinkWithObjectsOperation",
                                                                     kOpenLinkWithObjectsSlots};

// --- Neighbours ----------------------------------------------------------------------------------

std::mutex peer_link_neighbours_mutex;
// The store is built on first use, and its users here hold peer_link_neighbours_mutex while they
// touch the returned reference. The first use can therefore run DefaultPeerLinkNeighbours with the
// mutex held, so that function must not call GetPeerLinkNeighbours or SetPeerLinkNeighbours: the
// mutex is not recursive and the thread would deadlock.
PeerLinkNeighbours& PeerLinkNeighboursStore() {
  static PeerLinkNeighbours neighbours = DefaultPeerLinkNeighbours();
  return neighbours;
}
// Puts the default callbacks back on a framework reset. The new set is built before the lock is
// taken, which keeps the locked part down to a move.
void ResetPeerLinkNeighbours() {
  PeerLinkNeighbours defaults = DefaultPeerLinkNeighbours();
  const std::lock_guard held(peer_link_neighbours_mutex);
  PeerLinkNeighboursStore() = std::move(defaults);
}
// The variable exists for its initializer, which registers the reset function during static
// initialization; its value is not read.
[[maybe_unused]] const bool kPeerLinkNeighboursReset =
    foundation::OnFrameworkReset(&ResetPeerLinkNeighbours);

// --- The two classes' shapes ---------------------------------------------------------------------

// The steps in chain order; a class's step i is its entry first_step + i.
enum class LinkStep : uint32_t {
  // The values are offsets into the method table, so their order is binding. The plain class
  // starts at 4 and uses 4 to 15, the class with objects starts at 16 and uses 16 to 27. A
  // thirteenth step would make the first range run into the second unless first_step moves too.
  kCheckArguments,
  kConnect,
  kConnected,
  kStartQuery,
  kQueryDone,
  // This step has two ways on: normally to kSecondaryConnected, but straight to kLinked when the
  // service client's reply word already says the link is made.
  kConnectSecondary,
  kSecondaryConnected,
  kUpdateAddresses,
  kLinked,
  kReplacePrimary,
  kDone,
  // Not reached by the normal chain: FinishOpen arms it when a failed open first has to release
  // the endpoint's link.
  kAfterRelease,
};

// Where each class keeps what the shared step bodies use (offsets from the operation; 0 for a
// member the class lacks).
struct OpenLinkShape {
  // Tells the classes apart inside the shared bodies. It has to be tested before an offset that
  // one class lacks is used, because offset 0 is not a null marker to OpWord: it would address the
  // operation's own first word.
  bool objects;
  uint32_t first_step;
  // Both shape tables fill these members by position and all have the same type, so two swapped
  // entries would still compile and make a step read or write the wrong member. A new member has
  // to be added at the same place here and in both tables.
  uint32_t caller_call_id, account_name, password, target_host, target_port, link_out, own_call,
      query_call, query_result, result, reply_buffer, endpoint, primary_address,
      secondary_addresses, result_out, extra_out1, extra_out2, account_holder, data_holder,
      connect_ref, connection, secondary_connection, deadline, stopped, released;
};

// Narrows offsetof to the 32-bit width of a guest address, so an offset can be added to an
// operation's address directly.
#define OPEN_LINK_FIELD(record, field) static_cast<uint32_t>(offsetof(record, field))

// The shape of the class that keeps the account name as its own string. The two zeros in the
// middle are account_holder and data_holder, which this class does not have.
constexpr OpenLinkShape kOpenLink{
    false,
    4,
    OPEN_LINK_FIELD(OpenLinkOperationRecord, caller_call_id),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, account_name),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, password),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, target_host),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, target_port),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, link_out),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, own_call),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, query_call),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, query_result),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, result),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, reply_buffer),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, endpoint),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, primary_address),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, secondary_addresses),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, result_out),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, extra_out1),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, extra_out2),
    0,
    0,
    OPEN_LINK_FIELD(OpenLinkOperationRecord, connect_ref),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, connection),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, secondary_connection),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, deadline),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, stopped),
    OPEN_LINK_FIELD(OpenLinkOperationRecord, released),
};

// The shape of the class that gets its account and data as held objects. The zero after the call
// id is account_name, the later pair extra_out1 and extra_out2. The shared query_call and
// query_result are this class's fetch_call and fetch_result, which lets one body serve both.
constexpr OpenLinkShape kOpenLinkWithObjects{
    true,
    16,
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, caller_call_id),
    0,
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, password),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, target_host),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, target_port),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, link_out),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, own_call),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, fetch_call),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, fetch_result),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, result),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, reply_buffer),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, endpoint),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, primary_address),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, secondary_addresses),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, result_out),
    0,
    0,
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, account_holder),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, data_holder),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, connect_ref),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, connection),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, secondary_connection),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, deadline),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, stopped),
    OPEN_LINK_FIELD(OpenLinkWithObjectsOperationRecord, released),
};

#undef OPEN_LINK_FIELD

// Returns a reference into guest memory, so an assignment through it changes the operation itself,
// with the big-endian conversion done by the type.
vdk::be_u32& OpWord(uint32_t op, uint32_t offset) {
  return At<vdk::be_u32>(op + offset);
}

uint32_t LinkCallState(uint32_t call) {
  return At<foundation::CallContextRecord>(call).state;
}
bool LinkCallSucceeded(uint32_t call) {
  return LinkCallState(call) == static_cast<uint32_t>(CallState::kSucceeded);
}
// Gives the address of the result inside the call context, not its value; the result functions
// used here work on addresses.
uint32_t LinkCallResult(uint32_t call) {
  return call + static_cast<uint32_t>(offsetof(foundation::CallContextRecord, result));
}
// The call context keeps its deadline in the time_stamp member. ResetCallContext is followed by
// this call where a step reuses a context that needs the open's deadline again.
void SetLinkCallDeadline(uint32_t call, uint64_t deadline) {
  At<foundation::CallContextRecord>(call).time_stamp = deadline;
}

uint32_t OpEndpoint(uint32_t op, const OpenLinkShape& s) {
  return OpWord(op, s.endpoint);
}
uint64_t OpDeadline(uint32_t op, const OpenLinkShape& s) {
  return At<vdk::be_u64>(op + s.deadline);
}

// The endpoint's link when it names a whole link record, else 0.
uint32_t EndpointLinkOf(const PeerLinkNeighbours& n, uint32_t endpoint) {
  // Each step looks the link up again through this check instead of remembering it, because the
  // link can go while the operation waits for a call. Zero therefore covers no endpoint, no
  // callback, and a link address that does not name a whole record.
  if (!n.endpoint_link || endpoint == 0) return 0;
  const uint32_t link = n.endpoint_link(endpoint);
  return vdk::guest::Holds<PeerLinkRecord>(link) ? link : 0;
}
PeerLinkRecord& LinkAt(uint32_t link) {
  return At<PeerLinkRecord>(link);
}

// Passes a zero link on as a zero transport, so callers need to test one value.
uint32_t LinkTransportOf(uint32_t link) {
  return link != 0 ? LinkAt(link).transport : 0;
}
uint32_t LinkServiceClientOf(const PeerLinkNeighbours& n, uint32_t endpoint) {
  return n.link_service_client && endpoint != 0 ? n.link_service_client(endpoint) : 0;
}
// Without a client or a callback the cells are default-made. Users still check each cell with
// Holds before reading or writing through it.
LinkServiceClientCells LinkClientCellsOf(const PeerLinkNeighbours& n, uint32_t client) {
  return client != 0 && n.client_cells ? n.client_cells(client) : LinkServiceClientCells{};
}
// The service client's reply word, 0 when there is no client or no word.
uint32_t LinkReplyWordOf(const PeerLinkNeighbours& n, uint32_t client) {
  // StepStartQuery hands this same cell's address to the query or fetch, and the later steps read
  // the word back through here to choose their way.
  const uint32_t cell = LinkClientCellsOf(n, client).reply_word;
  return vdk::guest::Holds<vdk::be_u32>(cell) ? static_cast<uint32_t>(At<vdk::be_u32>(cell)) : 0;
}
// The client's bind-to-link slot with the link, then the client made to hold the link.
void BindLinkClient(const PeerLinkNeighbours& n, uint32_t client, uint32_t link) {
  // Called once the primary connection is set and again after it has been replaced. With either
  // address zero nothing happens, so callers pass on what their lookups gave without testing it.
  if (client == 0 || link == 0) return;
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kLinkClientBindSlot, client, link);
  if (n.set_held_object) n.set_held_object(client, link);
}

// A connection handed back to its manager: through the transport's connector when one is
// installed, else its held object's detach slot; a connection whose held word is empty has
// nothing to detach from.
void HandBackConnection(const PeerLinkNeighbours& n, uint32_t transport, uint32_t connection) {
  // An installed callback decides alone, even when `transport` is zero; the detach path below is
  // the fallback for a set of neighbours without one.
  if (n.hand_back_connection) {
    n.hand_back_connection(transport, connection);
    return;
  }
  // The length checked runs to the end of the held word, offset plus its 4 bytes, so the read on
  // the next line stays inside readable memory.
  if (!vdk::guest::HoldsBytes(connection, foundation::kHolderHeldOffset + 4)) return;
  if (At<vdk::be_u32>(connection + foundation::kHolderHeldOffset) == 0) return;
  foundation::DetachFromHeld(connection);
}

void ReleaseConnectRef(uint32_t op, const OpenLinkShape& s) {
  // The word is cleared before the release call, so a second pass, for instance the teardown after
  // a connected step, finds zero and does not drop the same reference twice. It gives back the
  // reference that StartLinkConnect took.
  vdk::be_u32& ref = OpWord(op, s.connect_ref);
  if (const uint32_t object = ref; object != 0) {
    ref = 0;
    foundation::RefCountedReleaseCall(object);
  }
}

// The account name's text: the operation's own string, or the FrameworkString after the first
// two words of the account holder's object (an empty holder: no name).
uint32_t OpenLinkAccountName(uint32_t op, const OpenLinkShape& s) {
  // The result is the guest address of a string object, not its characters. Zero means no name,
  // which StepCheckArguments turns into the missing-arguments failure.
  if (!s.objects) return op + s.account_name;
  const uint32_t object = call_handlers::HeldObject(op + s.account_holder);
  // Twelve bytes are the two leading words (8) plus the one word of the string (4) that starts at
  // offset 8.
  return vdk::guest::HoldsBytes(object, 12) ? object + 8 : 0;
}

constexpr uint32_t kMaxHostLength = 255;

// The primary address text: scheme, host, port and the three stream parameters; with
// `secondary` the registration parameter too. A host that could add or change
// parameters (one holding ';', '=', '#' or a control character), or one longer than a host
// name can be, builds no text.
bool OpenLinkAddressText(uint32_t op, const OpenLinkShape& s, uint32_t port, bool secondary,
                         std::string& text) {
  // Read one character past the longest host a name may have: a longer text is refused whole
  // (cut short it would name some other host).
  const std::string host = collections::HostTextOfString(op + s.target_host, kMaxHostLength + 1);
  // A host of 255 characters passes. One of 300 is read as 256 characters and refused here,
  // instead of being used in its first 255.
  if (host.size() > kMaxHostLength) return false;
  for (const char c : host) {
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative,
    // compare below 0x20 and be refused as a control character.
    if (c == connection_manager::kAddressItemMark || c == connection_manager::kAddressValueMark ||
        c == connection_manager::kAddressFragmentMark || static_cast<unsigned char>(c) < 0x20)
      return false;
  }
  // The output is written once the whole host has been accepted, so a refusal leaves `text` as it
  // was. The port arrives as 32 bits and is printed as given, without a range check: 5000 becomes
  // "5000" and 65536 becomes "65536".
  text = std::string(core_runtime::kSchemeNames[0]) + core_runtime::kSchemeSeparator +
         shared_objects::kAddressKey + "=" + host + ";" + shared_objects::kPortKey + "=" +
         std::to_string(port) + ";" + std::string(connection_manager::kStreamTypeParameter) +
         "=3;" + std::string(connection_manager::kStreamParameter) + "=1;" +
         std::string(connection_manager::kAuxiliaryParameter) + "=2";
  // Added for the fallback secondary address alone; an address supplied by the query is used as it
  // came and never passes through this function.
  if (secondary) text += ";" + std::string(connection_manager::kRegistrationParameter) + "=2";
  return true;
}

// --- Finishing -----------------------------------------------------------------------------------

// The caller found by its call id gets the stored result (and, on success, the endpoint's link);
// then the operation is finished.
void CompleteOpenLinkCaller(uint32_t op, const OpenLinkShape& s) {
  // This is the address of the stored result, which FinishOpen has filled in before it comes here.
  const uint32_t result = op + s.result;
  {
    // The lock spans the lookup, the writes through the caller's out addresses and the marking, so
    // the caller cannot be ended under the same lock between being found and being completed. The
    // out addresses are touched only if the call id still finds a caller, because they were
    // supplied by it and may be meaningless once it has gone.
    const connections::MasterLockScope lock;
    if (const uint32_t caller = FindPendingCallContext(OpWord(op, s.caller_call_id)); caller != 0) {
      const uint32_t result_out = OpWord(op, s.result_out);
      if (vdk::guest::Holds<foundation::FrameworkResult>(result_out))
        foundation::CopyResult(result_out, result);
      // On failure the link word is left alone: ConstructOpenLinkTail already stored zero there,
      // so the caller reads no link.
      if (foundation::ResultSucceeded(result)) {
        // The link is looked up afresh here and handed out without a reference being added. The
        // lookup takes the neighbours mutex while the master lock is held, so code that holds that
        // mutex must not wait for the master lock.
        const uint32_t link_out = OpWord(op, s.link_out);
        if (vdk::guest::Holds<vdk::be_u32>(link_out))
          At<vdk::be_u32>(link_out) = EndpointLinkOf(GetPeerLinkNeighbours(), OpEndpoint(op, s));
        // Marking comes after the out values are written, so whoever reacts to the ended call
        // finds them in place.
        connections::MarkCallSucceeded(caller, result);
      } else {
        connections::MarkCallFailed(caller, result);
      }
    }
  }
  // No step stays armed: a stray run of the finished operation (a step re-entered) finds none
  // and only finishes again, instead of repeating a step on the link it handed over.
  At<core_runtime::TimedOperationRecord>(op).callback_record[0] = 0;
  // The finish runs after the lock scope has closed. It runs even when no caller was found, since
  // the operation has to end either way.
  core_runtime::AsyncOperationFinish(op);
}

// Sets which method RunOpenLinkStep calls next and does not run it. The index is first_step plus
// the step: kQueryDone is 4, so the plain class arms method 8 and the class with objects method
// 20.
void ArmOpenLinkStep(uint32_t op, const OpenLinkShape& s, LinkStep step) {
  const uint32_t index = s.first_step + static_cast<uint32_t>(step);
  ArmNextRequestStep(op, kPeerLinkMethods.Address(index), OpenLinkStepDescriptor(index));
}

// The single way out of the chain. A success completes the caller at once. A failure with a link
// present first starts the link's release on own_call and lets StepAfterRelease complete the
// caller, so the caller does not learn of the failure while the half-open link is still being
// taken down.
void FinishOpen(uint32_t op, const OpenLinkShape& s, uint32_t result) {
  vdk::be_u8& released = At<vdk::be_u8>(op + s.released);
  // Once the failure release has begun the stored failure stands: a finish run again then (a step
  // re-entered) cannot turn it into a success that hands out the link being released.
  if (released == 0) foundation::CopyResult(op + s.result, result);
  // The test reads the stored result, not the argument, so it follows the failure that was kept.
  // On a second run `released` is already 1 and the caller is completed directly.
  if (!foundation::ResultSucceeded(op + s.result) && released == 0) {
    const PeerLinkNeighbours n = GetPeerLinkNeighbours();
    const uint32_t endpoint = OpEndpoint(op, s);
    // With no link left, or no release callback, there is nothing to wait for and control falls
    // through to completing the caller.
    if (const uint32_t link = EndpointLinkOf(n, endpoint); link != 0 && n.start_link_release) {
      // The release is started once: its end completes the caller whatever it reports.
      released = 1;
      // The connects and the close use this same context, so it may still hold the end of an
      // earlier call; it is reset before the release is started on it.
      const uint32_t own_call = op + s.own_call;
      connections::ResetCallContext(own_call);
      if (n.start_link_release(endpoint, own_call, link)) {
        // Returning here leaves the operation waiting for own_call. If the release was refused or
        // left its call unstarted, the code runs on instead, as no end would ever arrive to wake
        // the operation.
        const uint32_t index = s.first_step + static_cast<uint32_t>(LinkStep::kAfterRelease);
        if (WaitForRequestCall(op, own_call, kPeerLinkMethods.Address(index),
                               OpenLinkStepDescriptor(index)) != RequestCallWait::kNotStarted)
          return;
      }
    }
  }
  // Reached by a success, a failure without a link, a release that could not be waited for, and a
  // repeated finish.
  CompleteOpenLinkCaller(op, s);
}

void FinishOpenWithCode(uint32_t op, const OpenLinkShape& s, uint32_t code) {
  // The result record lives in this function's guest stack frame. That is enough because
  // FinishOpen copies it into the operation before the release or the completion begins.
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  FinishOpen(op, s, result.address());
}

// A call that did not succeed: its stored result, unless that reads as a success (a call
// cancelled before it stored a failure), which would report the open as done: then 0x80010004
// for a cancelled call and the default failure otherwise.
void FinishOpenWithCallFailure(uint32_t op, const OpenLinkShape& s, uint32_t call,
                               uint32_t result) {
  // The order is the reported result, then the call's own, then a made-up code. StepQueryDone
  // passes the separate result the query reported; FailConnect passes the call's own, so there the
  // second test looks at the same record again.
  if (!foundation::ResultSucceeded(result)) {
    FinishOpen(op, s, result);
    return;
  }
  if (!foundation::ResultSucceeded(LinkCallResult(call))) {
    FinishOpen(op, s, LinkCallResult(call));
    return;
  }
  FinishOpenWithCode(op, s,
                     LinkCallState(call) == static_cast<uint32_t>(CallState::kCancelled)
                         ? kOpenLinkStopped
                         : 0x80010001u);
}

// Waits for `call` with `step` armed for its end; a call reported started but left Idle would
// never end: 0x8001000D.
void WaitForOpenLinkCall(uint32_t op, const OpenLinkShape& s, uint32_t call, LinkStep step) {
  // On the normal path this returns with the operation waiting, and `step` runs after the call
  // ends, whether it ended well or badly. Each such step must therefore check the call's state
  // itself.
  const uint32_t index = s.first_step + static_cast<uint32_t>(step);
  if (WaitForRequestCall(op, call, kPeerLinkMethods.Address(index),
                         OpenLinkStepDescriptor(index)) == RequestCallWait::kNotStarted)
    FinishOpenWithCode(op, s, kOpenLinkNotStarted);
}

// --- The step bodies -----------------------------------------------------------------------------

void StepCheckArguments(uint32_t op, const OpenLinkShape& s) {
  // The name must have characters, while the password is tested only as a non-zero word, which
  // ConstructOpenLinkTail leaves zero for a null argument. Nothing has been connected yet, so a
  // refusal here happens before any network work.
  const uint32_t name = OpenLinkAccountName(op, s);
  if (name != 0 && foundation::StringLength(name) != 0 && OpWord(op, s.password) != 0) {
    ArmOpenLinkStep(op, s, LinkStep::kConnect);
  } else {
    FinishOpenWithCode(op, s, kOpenLinkArgumentsMissing);
  }
}

// A connect through the link's connector to `address`, storing the connection at
// `connection_offset`; started: a reference on the connect's reference object, then the wait for
// `next`.
void StartLinkConnect(uint32_t op, const OpenLinkShape& s, const PeerLinkNeighbours& n,
                      uint32_t link, uint32_t address, uint32_t connection_offset, LinkStep next) {
  // Shared by both connects. The connection is stored into the operation at `connection_offset`,
  // and the step named by `next` moves it on to the link.
  const uint32_t transport = LinkTransportOf(link);
  // The open has one deadline for the whole chain, and a connect is given what is left of it. With
  // a timeout of 10000 ms and 4000 ms already used, the secondary connect gets about 6000 ms.
  const bool started = transport != 0 && n.start_connect &&
                       n.start_connect(transport, op + s.own_call, address,
                                       strings::TimeUntilDeadline(OpDeadline(op, s)),
                                       op + connection_offset, op + s.connect_ref);
  if (!started) {
    FinishOpenWithCode(op, s, kOpenLinkNotStarted);
    return;
  }
  // The reference is taken before the wait, because the step that follows the wait releases it. A
  // connect that set no reference object leaves the word zero and both sides skip it.
  if (const uint32_t ref = OpWord(op, s.connect_ref); ref != 0)
    foundation::RefCountedAddRefCall(ref);
  WaitForOpenLinkCall(op, s, op + s.own_call, next);
}

// An address of its own made from `text`, handed to `use`, then destroyed.
template <typename Use>
void WithLinkAddressOfText(const std::string& text, Use&& use) {
  // The string is needed only to build the address and is destroyed before `use` runs. The address
  // lives until `use` returns, so `use` must not keep its location for later.
  StackLocal<strings::FrameworkString> string;
  collections::StringFromHostText(string.address(), text);
  StackLocal<shared_objects::EndpointAddressRecord> address;
  connection_manager::ConstructEndpointAddressFromString(address.address(), string.address());
  strings::StringDestroy(string.address());
  use(address.address());
  connection_manager::DestroyEndpointAddress(address.address());
}

// A connect that did not give the link a connection: the connection (when one was made) handed
// back and cleared; the connect's failure reported, or 0x8001000D when it succeeded but the
// endpoint has no link left to take it.
void FailConnect(uint32_t op, const OpenLinkShape& s, const PeerLinkNeighbours& n, uint32_t link,
                 vdk::be_u32& connection) {
  // The connected steps come here unless the call succeeded and a link exists, so a call that did
  // succeed means the link is the missing part.
  const uint32_t own_call = op + s.own_call;
  // The operation's word is cleared before the connection is handed back, so nothing later can
  // hand back the same connection again. Without a link the transport is passed as zero.
  if (const uint32_t held = connection; held != 0) {
    connection = 0;
    HandBackConnection(n, link != 0 ? LinkTransportOf(link) : 0, held);
  }
  if (LinkCallSucceeded(own_call)) {
    FinishOpenWithCode(op, s, kOpenLinkNotStarted);
    return;
  }
  FinishOpenWithCallFailure(op, s, own_call, LinkCallResult(own_call));
}

// Opens the primary connection, to the host and port the caller gave. Both a missing link and a
// host that cannot be put into an address end the open as not started.
void StepConnect(uint32_t op, const OpenLinkShape& s) {
  const PeerLinkNeighbours n = GetPeerLinkNeighbours();
  const uint32_t link = EndpointLinkOf(n, OpEndpoint(op, s));
  std::string text;
  if (link == 0 || !OpenLinkAddressText(op, s, At<vdk::be_u16>(op + s.target_port), false, text)) {
    FinishOpenWithCode(op, s, kOpenLinkNotStarted);
    return;
  }
  // The connection goes to the operation's `connection` member, and StepConnected puts it into the
  // link if the connect succeeds.
  WithLinkAddressOfText(text, [&](uint32_t address) {
    StartLinkConnect(op, s, n, link, address, s.connection, LinkStep::kConnected);
  });
}

void StepConnected(uint32_t op, const OpenLinkShape& s) {
  // Released first, on success and failure alike, since the connect the reference was taken for
  // has ended.
  ReleaseConnectRef(op, s);
  const PeerLinkNeighbours n = GetPeerLinkNeighbours();
  const uint32_t own_call = op + s.own_call;
  vdk::be_u32& connection = OpWord(op, s.connection);
  const uint32_t link = EndpointLinkOf(n, OpEndpoint(op, s));
  if (LinkCallSucceeded(own_call) && link != 0) {
    // The link and the operation now name the same connection. The operation's copy stays until
    // StepReplacePrimary clears it and has the connection closed.
    LinkAt(link).primary_connection = static_cast<uint32_t>(connection);
    // The client is bound before the next step is armed, because that step starts the query with
    // this client's cells.
    BindLinkClient(n, LinkServiceClientOf(n, OpEndpoint(op, s)), link);
    ArmOpenLinkStep(op, s, LinkStep::kStartQuery);
    return;
  }
  FailConnect(op, s, n, link, connection);
}

void StepStartQuery(uint32_t op, const OpenLinkShape& s) {
  const PeerLinkNeighbours n = GetPeerLinkNeighbours();
  const uint32_t endpoint = OpEndpoint(op, s);
  const uint32_t link = EndpointLinkOf(n, endpoint);
  // A transport whose binding already reports an identity is refused before a query is sent. As
  // the link exists at this point, the failure goes through the link release in FinishOpen.
  if (link != 0 && n.binding_identity && n.binding_identity(LinkAt(link).transport) != 0) {
    FinishOpenWithCode(op, s, kOpenLinkIdentityBound);
    return;
  }
  const uint32_t client = LinkServiceClientOf(n, endpoint);
  const LinkServiceClientCells cells = LinkClientCellsOf(n, client);
  const uint32_t call = op + s.query_call;
  const uint64_t deadline = OpDeadline(op, s);
  // The same deadline is stored in the call context and, where the client has a cell for it, in
  // the client, so both count from the start of the open and not from this step.
  SetLinkCallDeadline(call, deadline);
  if (vdk::guest::Holds<vdk::be_u64>(cells.deadline)) At<vdk::be_u64>(cells.deadline) = deadline;
  const uint32_t password = OpWord(op, s.password);
  bool started = false;
  // Without a link or a client neither variant is tried and the open ends as not started.
  if (link != 0 && client != 0) {
    // The query is given addresses inside the operation for its call, result, name and address
    // pair, so the operation has to stay in place until the call ends. The entries follow the
    // order of QueryTaskStart's members.
    if (!s.objects && n.start_query) {
      started =
          n.start_query({cells.reply_container, call, op + s.query_result, op + s.account_name,
                         password, cells.reply_word, op + s.secondary_addresses,
                         OpWord(op, s.extra_out1), OpWord(op, s.extra_out2)});
    } else if (s.objects && n.start_fetch) {
      // The fetch differs in that it takes the account holder instead of a name string, and has no
      // extra outputs.
      started =
          n.start_fetch({cells.reply_container, call, op + s.query_result, password,
                         cells.reply_word, op + s.secondary_addresses, op + s.account_holder});
    }
  }
  if (!started) {
    FinishOpenWithCode(op, s, kOpenLinkNotStarted);
    return;
  }
  WaitForOpenLinkCall(op, s, call, LinkStep::kQueryDone);
}

void StepQueryDone(uint32_t op, const OpenLinkShape& s) {
  // This is the one step that looks at the stop byte. A stop set during the connect or the query
  // takes effect here; the later steps do not read the byte and carry on.
  if (At<vdk::be_u8>(op + s.stopped) != 0) {
    FinishOpenWithCode(op, s, kOpenLinkStopped);
    return;
  }
  const uint32_t call = op + s.query_call;
  const uint32_t result = op + s.query_result;
  // Two things must hold: the call itself ended well, and the result it reported is a success. A
  // call can complete normally and still report that the query failed.
  if (!LinkCallSucceeded(call) || !foundation::ResultSucceeded(result)) {
    FinishOpenWithCallFailure(op, s, call, result);
    return;
  }
  const PeerLinkNeighbours n = GetPeerLinkNeighbours();
  const uint32_t endpoint = OpEndpoint(op, s);
  // The reply word is copied into the link and told to the transport's binding. If the link has
  // gone this is skipped, and StepConnectSecondary ends the open when it finds none.
  if (const uint32_t link = EndpointLinkOf(n, endpoint); link != 0) {
    const uint32_t reply_word = LinkReplyWordOf(n, LinkServiceClientOf(n, endpoint));
    LinkAt(link).reply_word = reply_word;
    if (n.tell_binding) n.tell_binding(LinkAt(link).transport, reply_word);
  }
  ArmOpenLinkStep(op, s, LinkStep::kConnectSecondary);
}

void StepConnectSecondary(uint32_t op, const OpenLinkShape& s) {
  const PeerLinkNeighbours n = GetPeerLinkNeighbours();
  const uint32_t endpoint = OpEndpoint(op, s);
  const uint32_t link = EndpointLinkOf(n, endpoint);
  if (link == 0) {
    FinishOpenWithCode(op, s, kOpenLinkNotStarted);
    return;
  }
  // With this reply no second connection is made. The flag makes StepLinked add the address
  // parameter, and going straight to that step skips the address update, so query_call still shows
  // the end of the query.
  if (LinkReplyWordOf(n, LinkServiceClientOf(n, endpoint)) == kLinkedReplyWord) {
    LinkAt(link).linked_flag = 1;
    ArmOpenLinkStep(op, s, LinkStep::kLinked);
    return;
  }
  // The query's first address when it is not the empty address, else the primary host at the
  // port after the primary one (a 32-bit sum: port 65535 gives 65536).
  const uint32_t first = op + s.secondary_addresses +
                         static_cast<uint32_t>(offsetof(client_proxies::AddressPairRecord, first));
  // Empty: the address made from the empty text, or the default address the pair is built with.
  StackLocal<strings::FrameworkString> empty;
  // The query may leave its first address unset in either of two forms, so it counts as given only
  // if it differs from both. Testing one form would turn the other into a connect to an address
  // with no host.
  strings::StringInitEmpty(empty.address());
  StackLocal<shared_objects::EndpointAddressRecord> empty_address;
  connection_manager::ConstructEndpointAddressFromString(empty_address.address(), empty.address());
  StackLocal<shared_objects::EndpointAddressRecord> default_address;
  connection_manager::ConstructEndpointAddress(default_address.address());
  const bool given = shared_objects::EndpointAddressDiffers(first, empty_address.address()) != 0 &&
                     shared_objects::EndpointAddressDiffers(first, default_address.address()) != 0;
  // Both comparison addresses are destroyed before the first early return below, so no path out of
  // the step leaves them behind.
  connection_manager::DestroyEndpointAddress(default_address.address());
  connection_manager::DestroyEndpointAddress(empty_address.address());
  // Stays empty when the query gave an address; the lambda further down then overwrites the
  // address made from it. Otherwise a primary port of 5000 gives a fallback address with port
  // 5001.
  std::string text;
  if (!given &&
      !OpenLinkAddressText(op, s, uint32_t{At<vdk::be_u16>(op + s.target_port)} + 1, true, text)) {
    FinishOpenWithCode(op, s, kOpenLinkNotStarted);
    return;
  }
  if (s.objects) {
    // The data object goes to the endpoint (the object it held before deleted).
    const uint32_t holder = n.endpoint_peer_holder ? n.endpoint_peer_holder(endpoint) : 0;
    // The object is released from the operation's holder only once the endpoint's holder is known
    // to be valid. If it is not, the operation keeps the object and destroys it in its own
    // teardown. The move comes before the connect, so the endpoint keeps the object even if that
    // connect fails.
    if (vdk::guest::Holds<protocol_types::OwningPointerRecord>(holder)) {
      call_handlers::ResetOwnedPointer(holder,
                                       call_handlers::ReleaseHeldObject(op + s.data_holder));
    }
  }
  // own_call still carries the end of the primary connect and has to be cleared before it can
  // carry the secondary one.
  connections::ResetCallContext(op + s.own_call);
  WithLinkAddressOfText(text, [&](uint32_t address) {
    // Replaces the address made from the empty text with the query's own, so both cases share one
    // start call.
    if (given) connection_manager::AssignEndpointAddress(address, first);
    StartLinkConnect(op, s, n, link, address, s.secondary_connection,
                     LinkStep::kSecondaryConnected);
  });
}

void StepSecondaryConnected(uint32_t op, const OpenLinkShape& s) {
  // The second connect stored its own reference object in the same word, so this drops that one;
  // StepConnected dropped the first.
  ReleaseConnectRef(op, s);
  const PeerLinkNeighbours n = GetPeerLinkNeighbours();
  const uint32_t own_call = op + s.own_call;
  const uint32_t endpoint = OpEndpoint(op, s);
  vdk::be_u32& connection = OpWord(op, s.secondary_connection);
  const uint32_t link = EndpointLinkOf(n, endpoint);
  if (LinkCallSucceeded(own_call) && link != 0) {
    // From here the link holds both connections: the primary one that carried the query and the
    // new one. StepReplacePrimary later makes the new one primary as well.
    LinkAt(link).secondary_connection = static_cast<uint32_t>(connection);
    // The second service is attached to the link before the address update, which runs on that
    // service. A missing service is passed over here but ends the open in StepUpdateAddresses.
    const uint32_t service = n.link_second_service ? n.link_second_service(endpoint) : 0;
    if (service != 0 && n.attach_held_object) n.attach_held_object(service, link);
    ArmOpenLinkStep(op, s, LinkStep::kUpdateAddresses);
    return;
  }
  FailConnect(op, s, n, link, connection);
}

void StepUpdateAddresses(uint32_t op, const OpenLinkShape& s) {
  const PeerLinkNeighbours n = GetPeerLinkNeighbours();
  const uint32_t endpoint = OpEndpoint(op, s);
  const uint32_t call = op + s.query_call;
  // The call and the result slot of the finished query are used again for the update, so from this
  // point StepLinked reads the update's outcome from them. The reset also makes it necessary to
  // set the deadline again.
  connections::ResetCallContext(call);
  SetLinkCallDeadline(call, OpDeadline(op, s));
  const uint32_t service = n.link_second_service ? n.link_second_service(endpoint) : 0;
  const uint32_t options = n.endpoint_address_options ? n.endpoint_address_options(endpoint) : 0;
  // The update works on the operation's primary_address, the record whose parameter StepLinked
  // then sets or removes. With no address options callback the options are passed as 0.
  const bool started =
      service != 0 && n.update_local_addresses &&
      n.update_local_addresses(service, call, op + s.query_result, op + s.primary_address, options);
  if (!started) {
    FinishOpenWithCode(op, s, kOpenLinkNotStarted);
    return;
  }
  WaitForOpenLinkCall(op, s, call, LinkStep::kLinked);
}

void StepLinked(uint32_t op, const OpenLinkShape& s) {
  const PeerLinkNeighbours n = GetPeerLinkNeighbours();
  const uint32_t endpoint = OpEndpoint(op, s);
  // With the linked reply no update was started, so there is no update outcome to check and the
  // whole block is skipped.
  if (LinkReplyWordOf(n, LinkServiceClientOf(n, endpoint)) != kLinkedReplyWord) {
    const uint32_t call = op + s.query_call;
    const uint32_t result = op + s.query_result;
    // A failed call is reported by its own result, because query_result may still hold the success
    // the earlier query left there.
    if (!LinkCallSucceeded(call)) {
      FinishOpenWithCallFailure(op, s, call, LinkCallResult(call));
      return;
    }
    // The call ended well but the update reported a failure, and that reported failure is what the
    // caller gets.
    if (!foundation::ResultSucceeded(result)) {
      FinishOpen(op, s, result);
      return;
    }
  }
  const uint32_t link = EndpointLinkOf(n, endpoint);
  StackLocal<strings::FrameworkString> key;
  collections::StringFromHostText(key.address(), kLinkedAddressParameter);
  const uint32_t address = op + s.primary_address;
  // Keeps the address in step with the flag: the parameter is "1" when the link's flag is set, and
  // absent otherwise. The removal also clears a value the address already had, and covers the case
  // of no link.
  if (link != 0 && LinkAt(link).linked_flag != 0) {
    StackLocal<strings::FrameworkString> value;
    collections::StringFromHostText(value.address(), "1");
    connection_manager::SetAddressTextParameter(address, key.address(), value.address(), 0);
    strings::StringDestroy(value.address());
  } else {
    connection_manager::RemoveAddressParameter(address, key.address(), 0);
  }
  strings::StringDestroy(key.address());
  // The endpoint is told once the address parameter is settled, but before the old primary
  // connection is swapped out and closed.
  if (endpoint != 0 && n.endpoint_linked) n.endpoint_linked(endpoint);
  ArmOpenLinkStep(op, s, LinkStep::kReplacePrimary);
}

void StepReplacePrimary(uint32_t op, const OpenLinkShape& s) {
  const PeerLinkNeighbours n = GetPeerLinkNeighbours();
  const uint32_t endpoint = OpEndpoint(op, s);
  const uint32_t link = EndpointLinkOf(n, endpoint);
  if (link == 0) {
    // The link went while the open ran: there is nothing to hand the caller.
    FinishOpenWithCode(op, s, kOpenLinkNotStarted);
    return;
  }
  // Read before the next line overwrites it; this is the last place that still names the
  // connection to be closed.
  const uint32_t old = LinkAt(link).primary_connection;
  // Makes the secondary connection the primary one. On the short way through kLinked no secondary
  // was opened, so the word is zero: the link then has no primary connection, and the old one is
  // still closed.
  LinkAt(link).primary_connection = static_cast<uint32_t>(OpWord(op, s.secondary_connection));
  // Bound again after the link's word has changed, so whatever the slot reads from the link is the
  // new connection.
  BindLinkClient(n, LinkServiceClientOf(n, endpoint), link);
  // The link no longer uses this connection and its close is about to start, so the operation
  // drops its own copy too.
  OpWord(op, s.connection) = 0;
  const uint32_t own_call = op + s.own_call;
  connections::ResetCallContext(own_call);
  SetLinkCallDeadline(own_call, OpDeadline(op, s));
  const uint32_t transport = LinkTransportOf(link);
  // A link that had no primary connection has nothing to close, which counts as not started and
  // leads straight to the success below.
  const bool started =
      old != 0 && transport != 0 && n.start_close && n.start_close(transport, own_call, old);
  const uint32_t index = s.first_step + static_cast<uint32_t>(LinkStep::kDone);
  // By now the link is complete, so a close that cannot be started or waited for does not fail the
  // open; the caller simply gets the success without the wait.
  if (!started || WaitForRequestCall(op, own_call, kPeerLinkMethods.Address(index),
                                     OpenLinkStepDescriptor(index)) == RequestCallWait::kNotStarted)
    FinishOpenWithCode(op, s, kOpenLinkSucceeded);
}

// Runs after the old primary's close has ended. The state of that call is not consulted, so a
// failed close still reports a successful open.
void StepDone(uint32_t op, const OpenLinkShape& s) {
  FinishOpenWithCode(op, s, kOpenLinkSucceeded);
}

// Runs after the release on own_call has ended. The caller gets the failure that FinishOpen stored
// before the release, not the release's own result.
void StepAfterRelease(uint32_t op, const OpenLinkShape& s) {
  CompleteOpenLinkCaller(op, s);
}

// --- Construction and teardown -------------------------------------------------------------------

// The members both classes construct alike, from the own call to the secondary addresses.
void ConstructOpenLinkCalls(uint32_t op, const OpenLinkShape& s) {
  connections::ConstructCallContext(op + s.own_call);
  client_proxies::ConstructClientCall(op + s.query_call, 0);
  // Both results begin as failures, so a path that ends before anything was stored cannot be read
  // as a success.
  foundation::InitResultFailure(op + s.query_result);
  foundation::InitResultFailure(op + s.result);
  shared_objects::PooledBufferCreate(op + s.reply_buffer, kOpenLinkReplyBufferCapacity);
}
void ConstructOpenLinkAddresses(uint32_t op, const OpenLinkShape& s, uint32_t endpoint) {
  // The endpoint's address is kept as it is, with no reference added by this line.
  OpWord(op, s.endpoint) = endpoint;
  connection_manager::ConstructEndpointAddress(op + s.primary_address);
  ConstructDerivedAddressPairRecord(op + s.secondary_addresses);
}
// The connect reference, the connections, the deadline and the two bytes; the final word 4; the
// password copied (none for a null C string); null through `link_out`; step 1 armed.
void ConstructOpenLinkTail(uint32_t op, const OpenLinkShape& s, uint32_t password,
                           uint32_t link_out, uint32_t timeout_ms) {
  // Zero marks these words as empty for the later steps and the teardown, which test them before
  // releasing or handing anything back.
  OpWord(op, s.connect_ref) = 0;
  OpWord(op, s.connection) = 0;
  OpWord(op, s.secondary_connection) = 0;
  // The relative timeout is turned into a fixed deadline once, at construction. It is read as a
  // signed number, so 0xFFFFFFFF arrives as -1.
  At<vdk::be_u64>(op + s.deadline) = strings::MakeDeadlineValue(static_cast<int32_t>(timeout_ms));
  At<vdk::be_u8>(op + s.stopped) = 0;
  At<vdk::be_u8>(op + s.released) = 0;
  At<core_runtime::TimedOperationRecord>(op).final_word = 4;
  // Cleared first, so a null password leaves a zero word. StepCheckArguments refuses such an
  // operation, and the teardown has no password to destroy.
  OpWord(op, s.password) = 0;
  if (password != 0) strings::StringFromCString(op + s.password, password);
  // Cleared up front, so a failed open leaves no stale link address with the caller.
  if (vdk::guest::Holds<vdk::be_u32>(link_out)) At<vdk::be_u32>(link_out) = 0;
  const uint32_t index = s.first_step + static_cast<uint32_t>(LinkStep::kCheckArguments);
  // Arming is the last act of construction, when the members the steps depend on are all set.
  ArmRequestStep(op, kPeerLinkMethods.Address(index), OpenLinkStepDescriptor(index));
}
void ConstructOpenLinkHead(uint32_t op, const OpenLinkShape& s, uint32_t table,
                           uint32_t caller_call_id, uint32_t host, uint16_t port,
                           uint32_t link_out) {
  // The base initialization comes first and the class table is stored after it, so the table that
  // remains is the one of the concrete class.
  core_runtime::TimedOperationInit(op, 2);
  OpWord(op, s.caller_call_id) = caller_call_id;
  At<foundation::RefCountedRecord>(op).table = table;
  // The host is copied into the operation, while `link_out` below is kept as a bare address that
  // must stay usable as long as the caller is pending.
  strings::StringFromCString(op + s.target_host, host);
  At<vdk::be_u16>(op + s.target_port) = port;
  OpWord(op, s.link_out) = link_out;
}

// Takes the members down roughly in reverse order of construction. `table` is stored again first,
// so the object counts as this class while its members go.
void DestroyOpenLinkMembers(uint32_t op, const OpenLinkShape& s, uint32_t table) {
  At<foundation::RefCountedRecord>(op).table = table;
  // Still set when the operation is destroyed before the step after a connect has run; otherwise
  // already zero.
  ReleaseConnectRef(op, s);
  // The password goes through the secret-string destroy and its word is then cleared, so no
  // address of the old text stays in the operation.
  if (OpWord(op, s.password) != 0) {
    collections::SecretStringDestroy(op + s.password);
    OpWord(op, s.password) = 0;
  }
  // The holders may be empty by now, as the data object moves to the endpoint in
  // StepConnectSecondary.
  if (s.objects) {
    call_handlers::DestroyObjectHolder(op + s.data_holder);
    call_handlers::DestroyObjectHolder(op + s.account_holder);
  }
  client_proxies::DestroyAddressPairRecord(op + s.secondary_addresses);
  connection_manager::DestroyEndpointAddress(op + s.primary_address);
  shared_objects::PooledBufferDestroy(op + s.reply_buffer);
  client_proxies::DestroyClientCall(op + s.query_call);
  connections::DestroyCallContext(op + s.own_call);
  strings::StringDestroy(op + s.target_host);
  // The class with objects must not get here: its account_name offset is 0, so the destroy and the
  // clearing would hit the operation's own first word instead of a string.
  if (!s.objects) {
    collections::SecretStringDestroy(op + s.account_name);
    OpWord(op, s.account_name) = 0;
  }
  foundation::RefCountedDestroy(op);
}

// The class of `op` by its table; null for an object of neither class (or none at all).
const OpenLinkShape* OpenLinkShapeOf(uint32_t op) {
  // The record is checked before its table is read, so zero or an unreadable address gives null.
  if (!vdk::guest::Holds<foundation::RefCountedRecord>(op)) return nullptr;
  const uint32_t table = At<foundation::RefCountedRecord>(op).table;
  // The match is on the exact table address, so an object of some other class is not treated as an
  // open-link operation.
  if (table == OpenLinkWithObjectsOperationTable()) return &kOpenLinkWithObjects;
  if (table == OpenLinkOperationTable()) return &kOpenLink;
  return nullptr;
}

}  // namespace

// --- The link ------------------------------------------------------------------------------------

uint32_t PeerLinkTable() {
  return kPeerLinkClass.Table();
}

uint32_t ConstructPeerLink(uint32_t link, uint32_t reply_word, uint32_t transport) {
  vdk::guest::Enter<"ConstructPeerLink">();
  // The base is initialized before the link's own table is stored, so the table left in the record
  // is the link's.
  foundation::RefCountedInit(link);
  PeerLinkRecord& record = LinkAt(link);
  record.base.table = PeerLinkTable();
  record.reply_word = reply_word;
  record.linked_flag = 0;
  // Both account strings are constructed here, which the setters and DestroyPeerLink rely on: they
  // assign to or destroy a string that must already exist.
  strings::StringInitEmpty(link + static_cast<uint32_t>(offsetof(PeerLinkRecord, account_name)));
  collections::StringFromHostText(link + static_cast<uint32_t>(offsetof(PeerLinkRecord, password)),
                                  "");
  // The transport is stored as given. The link begins without connections; the open-link steps
  // fill in those two words.
  record.transport = transport;
  record.primary_connection = 0;
  record.secondary_connection = 0;
  return link;
}

// Destroys what the link itself owns in its record. The transport and the two connections are not
// touched here; taking the transport over is the work of the link release.
void DestroyPeerLink(uint32_t link) {
  vdk::guest::Enter<"DestroyPeerLink">();
  PeerLinkRecord& record = LinkAt(link);
  record.base.table = PeerLinkTable();
  // The link's peer exchange member (its key and key entries) goes with it.
  ForgetPeerExchange(link);
  for (const uint32_t offset : {static_cast<uint32_t>(offsetof(PeerLinkRecord, password)),
                                static_cast<uint32_t>(offsetof(PeerLinkRecord, account_name))}) {
    // Both texts go through the secret-string destroy and the words are zeroed, so the dead record
    // no longer points at the name or password.
    collections::SecretStringDestroy(link + offset);
    At<vdk::be_u32>(link + offset) = 0;
  }
  foundation::RefCountedDestroy(link);
}

uint32_t DeletePeerLink(uint32_t link, uint32_t flags) {
  vdk::guest::Enter(kDeletePeerLinkEntry);
  DestroyPeerLink(link);
  // Bit 0 asks for the memory to be freed as well: flags 1 destroys and frees, flags 0 only
  // destroys. The address returned after a free is a plain value and must not be read through.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(link);
  return link;
}
// Binds the function to the entry whose address stands in the link's class table, so a delete
// through the table arrives here.
VDK_GUEST_FUNCTION(kDeletePeerLinkEntry, DeletePeerLink);

// Both arguments are C strings and their text replaces what the link had. The password is assigned
// first, then the name.
void SetPeerLinkAccount(uint32_t link, uint32_t account_name, uint32_t password) {
  vdk::guest::Enter<"SetPeerLinkAccount">();
  collections::SecretStringAssignCStr(
      link + static_cast<uint32_t>(offsetof(PeerLinkRecord, password)), password);
  collections::SecretStringAssignCStr(
      link + static_cast<uint32_t>(offsetof(PeerLinkRecord, account_name)), account_name);
}

// Takes the address of a framework string, unlike SetPeerLinkAccount, which takes C strings; the
// link's password stays as it was.
void SetPeerLinkAccountName(uint32_t link, uint32_t account_name) {
  vdk::guest::Enter<"SetPeerLinkAccountName">();
  collections::SecretStringAssign(
      link + static_cast<uint32_t>(offsetof(PeerLinkRecord, account_name)), account_name);
}

// --- The operations ------------------------------------------------------------------------------

uint32_t OpenLinkOperationTable() {
  // The address also serves as the class's identity: OpenLinkShapeOf compares an object's table
  // with it.
  return kOpenLinkClass.Table();
}
uint32_t OpenLinkWithObjectsOperationTable() {
  return kOpenLinkWithObjectsClass.Table();
}

uint32_t ConstructOpenLinkOperation(uint32_t op, uint32_t caller_call_id, uint32_t endpoint,
                                    uint32_t result_out, uint32_t account_name, uint32_t password,
                                    uint32_t host, uint16_t port, uint32_t link_out,
                                    uint32_t extra_out1, uint32_t extra_out2, uint32_t timeout_ms) {
  vdk::guest::Enter<"ConstructOpenLinkOperation">();
  const OpenLinkShape& s = kOpenLink;
  // The order of the calls counts: the head sets up the base, and the tail arms the first step, so
  // every other member has to be constructed between them.
  ConstructOpenLinkHead(op, s, OpenLinkOperationTable(), caller_call_id, host, port, link_out);
  // The account name comes as a framework string and is copied, whereas the password passed to the
  // tail is a C string.
  strings::StringCopy(op + s.account_name, account_name);
  ConstructOpenLinkCalls(op, s);
  ConstructOpenLinkAddresses(op, s, endpoint);
  // The three output addresses are stored unchecked. CompleteOpenLinkCaller checks `result_out`
  // before writing; the two extra ones are handed on to the query.
  OpWord(op, s.result_out) = result_out;
  OpWord(op, s.extra_out1) = extra_out1;
  OpWord(op, s.extra_out2) = extra_out2;
  ConstructOpenLinkTail(op, s, password, link_out, timeout_ms);
  return op;
}

uint32_t ConstructOpenLinkWithObjectsOperation(uint32_t op, uint32_t caller_call_id,
                                               uint32_t endpoint, uint32_t result_out,
                                               uint32_t password, uint32_t host, uint16_t port,
                                               uint32_t account, uint32_t data, uint32_t link_out,
                                               uint32_t timeout_ms) {
  vdk::guest::Enter<"ConstructOpenLinkWithObjectsOperation">();
  const OpenLinkShape& s = kOpenLinkWithObjects;
  // Follows the same order as the plain class, with the two holders in place of the account name
  // and without extra outputs. The account name is later read out of the account object.
  ConstructOpenLinkHead(op, s, OpenLinkWithObjectsOperationTable(), caller_call_id, host, port,
                        link_out);
  ConstructOpenLinkCalls(op, s);
  ConstructOpenLinkAddresses(op, s, endpoint);
  OpWord(op, s.result_out) = result_out;
  // The two holders take the given holders' objects; a missing holder gives none.
  for (const auto& [own, given] :
       {std::pair{s.account_holder, account}, std::pair{s.data_holder, data}}) {
    // Both branches leave the operation's holder constructed, so the teardown can destroy it
    // whether or not an object was given.
    if (vdk::guest::Holds<protocol_types::OwningPointerRecord>(given)) {
      call_handlers::TransferObjectHolder(op + own, given);
    } else {
      call_handlers::InitObjectHolder(op + own);
    }
  }
  for (uint32_t i = 0; i < 3; ++i)
    At<OpenLinkWithObjectsOperationRecord>(op).zero_words[i] = 0;
  // Last again, because it arms the first step.
  ConstructOpenLinkTail(op, s, password, link_out, timeout_ms);
  return op;
}

// Destroys the members but does not free the memory; the delete slot does that when its flags ask
// for it.
void DestroyOpenLinkOperation(uint32_t op) {
  vdk::guest::Enter<"DestroyOpenLinkOperation">();
  DestroyOpenLinkMembers(op, kOpenLink, OpenLinkOperationTable());
}

void DestroyOpenLinkWithObjectsOperation(uint32_t op) {
  vdk::guest::Enter<"DestroyOpenLinkWithObjectsOperation">();
  DestroyOpenLinkMembers(op, kOpenLinkWithObjects, OpenLinkWithObjectsOperationTable());
}

uint32_t DeleteOpenLinkOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeleteOpenLinkOperationEntry);
  // Destruction comes first and the free follows only for bit 0 of `flags`, so storage managed
  // elsewhere can be torn down with flags 0.
  DestroyOpenLinkOperation(op);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(op);
  return op;
}
VDK_GUEST_FUNCTION(kDeleteOpenLinkOperationEntry, DeleteOpenLinkOperation);

uint32_t DeleteOpenLinkWithObjectsOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeleteOpenLinkWithObjectsOperationEntry);
  // Uses the destroy of the class with objects, so that the two holders are destroyed and no
  // account name string is looked for.
  DestroyOpenLinkWithObjectsOperation(op);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(op);
  return op;
}
VDK_GUEST_FUNCTION(kDeleteOpenLinkWithObjectsOperationEntry, DeleteOpenLinkWithObjectsOperation);

// Only marks the operation: a call in progress is not interrupted, and the chain ends with the
// stopped code when StepQueryDone finds the byte set.
void StopOpenLink(uint32_t op) {
  vdk::guest::Enter<"StopOpenLink">();
  // Only an open-link operation has the byte: another object in the endpoint's open slot keeps
  // its bytes.
  if (const OpenLinkShape* s = OpenLinkShapeOf(op); s != nullptr)
    At<vdk::be_u8>(op + s->stopped) = 1;
}

// `result` is the address of a result record. It is copied into the operation, unless a release
// has already begun, so it need not outlive the call.
void FinishOpenLink(uint32_t op, uint32_t result) {
  vdk::guest::Enter<"FinishOpenLink">();
  FinishOpen(op, kOpenLink, result);
}

// The same finish with the other shape. Calling it on a plain operation would use the wrong
// offsets, since the class is not checked here.
void FinishOpenLinkWithObjects(uint32_t op, uint32_t result) {
  vdk::guest::Enter<"FinishOpenLinkWithObjects">();
  FinishOpen(op, kOpenLinkWithObjects, result);
}

PeerLinkNeighbours DefaultPeerLinkNeighbours() {
  PeerLinkNeighbours n;
  // Returns the endpoint's peer word unchecked; EndpointLinkOf does the test for a whole link
  // record.
  n.endpoint_link = [](uint32_t endpoint) -> uint32_t {
    if (!vdk::guest::Holds<PeerEndpointRecord>(endpoint)) return 0;
    return At<PeerEndpointRecord>(endpoint).peer;
  };
  // Gives the address of the holder inside the endpoint, not the object in it, because
  // StepConnectSecondary replaces the object through the holder.
  n.endpoint_peer_holder = [](uint32_t endpoint) -> uint32_t {
    if (!vdk::guest::Holds<PeerEndpointRecord>(endpoint)) return 0;
    return endpoint + static_cast<uint32_t>(offsetof(PeerEndpointRecord, peer_holder));
  };
  // The endpoint's neighbours are fetched when the callback runs, not when it is made, so a set
  // installed later is used without rebuilding this one. A missing function counts as not started.
  n.start_close = [](uint32_t transport, uint32_t call, uint32_t connection) {
    const PeerEndpointNeighbours peer = GetPeerEndpointNeighbours();
    return peer.start_connection_close != nullptr &&
           peer.start_connection_close(transport, call, connection);
  };
  // Works on the same set, so the assignments below win over anything it stored in the same
  // members.
  AddLinkConnectorNeighbours(n);
  n.link_service_client = [](uint32_t endpoint) -> uint32_t {
    const PeerEndpointNeighbours peer = GetPeerEndpointNeighbours();
    return peer.link_service_client != nullptr ? peer.link_service_client(endpoint) : 0;
  };
  n.link_second_service = [](uint32_t endpoint) -> uint32_t {
    const PeerEndpointNeighbours peer = GetPeerEndpointNeighbours();
    return peer.link_second_service != nullptr ? peer.link_second_service(endpoint) : 0;
  };
  // The first cell is the value of the client's reply container, the other two are addresses
  // inside the client record. They are therefore valid only as long as the client itself.
  n.client_cells = [](uint32_t client) {
    if (!vdk::guest::Holds<TimedServiceClientRecord>(client)) return LinkServiceClientCells{};
    return LinkServiceClientCells{
        At<TimedServiceClientRecord>(client).reply_container,
        client + static_cast<uint32_t>(offsetof(TimedServiceClientRecord, reserved)),
        client + static_cast<uint32_t>(offsetof(TimedServiceClientRecord, deadline))};
  };
  n.set_held_object = [](uint32_t client, uint32_t object) { AttachHeldObject(client, object); };
  n.attach_held_object = [](uint32_t service, uint32_t object) {
    AttachHeldObject(service, object);
  };
  n.start_query = [](const QueryTaskStart& q) {
    return StartQueryTask(q.owner, q.call, q.reported, q.account_name, q.password, q.reply_word,
                          q.addresses, q.extra_out1, q.extra_out2);
  };
  n.start_fetch = [](const FetchTaskStart& f) {
    return StartFetchTask(f.owner, f.call, f.reported, f.password, f.reply_word, f.addresses,
                          f.account);
  };
  // A failed open uses the same release as an ordinary one; FinishOpen waits for it on the
  // operation's own call.
  n.start_link_release = [](uint32_t endpoint, uint32_t call, uint32_t link) {
    return StartLinkRelease(endpoint, call, link);
  };
  // The service call reports its start as a number, and anything but zero counts as started.
  n.update_local_addresses = [](uint32_t service, uint32_t call, uint32_t result, uint32_t address,
                                uint32_t options) {
    return UpdateLocalAddresses(service, call, result, address, options) != 0;
  };
  return n;
}

void SetPeerLinkNeighbours(PeerLinkNeighbours neighbours) {
  // The set arrives by value and is moved in under the lock, so a reader gets the old set or the
  // new one and not a mixture.
  const std::lock_guard held(peer_link_neighbours_mutex);
  PeerLinkNeighboursStore() = std::move(neighbours);
}

PeerLinkNeighbours GetPeerLinkNeighbours() {
  // Returns a copy, so the callbacks run without this mutex held and may call back here. A step
  // that took its copy keeps using it even if the set is replaced meanwhile.
  const std::lock_guard held(peer_link_neighbours_mutex);
  return PeerLinkNeighboursStore();
}

// The step slot: the armed step; a step that left the operation Running (nothing armed, no wait)
// runs again on the scheduler's next pass. An operation with no step armed is finished.
uint32_t RunOpenLinkStep(uint32_t op) {
  vdk::guest::Enter(kRunOpenLinkStepEntry);
  auto& timed = At<core_runtime::TimedOperationRecord>(op);
  // The armed step is read but not cleared. A step that neither arms another nor starts a wait is
  // therefore called again on the next run.
  const uint32_t step = timed.callback_record[0];
  if (step == 0) {
    core_runtime::AsyncOperationFinish(op);
    return 0;
  }
  // The state is read after the step returns, so the operation's record has to outlive its own
  // step.
  vdk::guest::Call<void(uint32_t)>(step, op);
  if (timed.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kRunning))
    core_runtime::AsyncOperationYield(op);
  return 0;
}
VDK_GUEST_FUNCTION(kRunOpenLinkStepEntry, RunOpenLinkStep);

// The step entries: one body per step, run with the class's shape.
#define OPEN_LINK_STEP(name, entry, body, shape) \
  void name(uint32_t op) {                       \
    vdk::guest::Enter(entry);                    \
    body(op, shape);                             \
  }                                              \
  VDK_GUEST_FUNCTION(entry, name)

// The twelve entries of the plain class. Each must stand in kPeerLinkMethods at 4 plus its
// LinkStep value, because arming goes by index and not by name: this one at 4, OpenLinkDone at 14.
OPEN_LINK_STEP(OpenLinkCheckArguments, kOpenLinkCheckArgumentsEntry, StepCheckArguments, kOpenLink);
OPEN_LINK_STEP(OpenLinkConnect, kOpenLinkConnectEntry, StepConnect, kOpenLink);
OPEN_LINK_STEP(OpenLinkConnected, kOpenLinkConnectedEntry, StepConnected, kOpenLink);
OPEN_LINK_STEP(OpenLinkStartQuery, kOpenLinkStartQueryEntry, StepStartQuery, kOpenLink);
OPEN_LINK_STEP(OpenLinkQueryDone, kOpenLinkQueryDoneEntry, StepQueryDone, kOpenLink);
OPEN_LINK_STEP(OpenLinkConnectSecondary, kOpenLinkConnectSecondaryEntry, StepConnectSecondary,
               kOpenLink);
OPEN_LINK_STEP(OpenLinkSecondaryConnected, kOpenLinkSecondaryConnectedEntry, StepSecondaryConnected,
               kOpenLink);
OPEN_LINK_STEP(OpenLinkUpdateAddresses, kOpenLinkUpdateAddressesEntry, StepUpdateAddresses,
               kOpenLink);
OPEN_LINK_STEP(OpenLinkLinked, kOpenLinkLinkedEntry, StepLinked, kOpenLink);
OPEN_LINK_STEP(OpenLinkReplacePrimary, kOpenLinkReplacePrimaryEntry, StepReplacePrimary, kOpenLink);
OPEN_LINK_STEP(OpenLinkDone, kOpenLinkDoneEntry, StepDone, kOpenLink);
// Index 15, armed by FinishOpen for a failed open and not by the step before it.
OPEN_LINK_STEP(FinishOpenLinkAfterRelease, kOpenLinkAfterReleaseEntry, StepAfterRelease, kOpenLink);

// The same bodies with the other shape, at indexes 16 to 27. A change to a shared body changes
// both classes, so anything meant for one of them has to test `objects`.
OPEN_LINK_STEP(OpenLinkWithObjectsCheckArguments, kOpenLinkWithObjectsCheckArgumentsEntry,
               StepCheckArguments, kOpenLinkWithObjects);
OPEN_LINK_STEP(OpenLinkWithObjectsConnect, kOpenLinkWithObjectsConnectEntry, StepConnect,
               kOpenLinkWithObjects);
OPEN_LINK_STEP(OpenLinkWithObjectsConnected, kOpenLinkWithObjectsConnectedEntry, StepConnected,
               kOpenLinkWithObjects);
// Runs the same body as the query step; the shape's `objects` value makes it start the fetch
// instead.
OPEN_LINK_STEP(OpenLinkWithObjectsStartFetch, kOpenLinkWithObjectsStartFetchEntry, StepStartQuery,
               kOpenLinkWithObjects);
OPEN_LINK_STEP(OpenLinkWithObjectsFetchDone, kOpenLinkWithObjectsFetchDoneEntry, StepQueryDone,
               kOpenLinkWithObjects);
OPEN_LINK_STEP(OpenLinkWithObjectsConnectSecondary, kOpenLinkWithObjectsConnectSecondaryEntry,
               StepConnectSecondary, kOpenLinkWithObjects);
OPEN_LINK_STEP(OpenLinkWithObjectsSecondaryConnected, kOpenLinkWithObjectsSecondaryConnectedEntry,
               StepSecondaryConnected, kOpenLinkWithObjects);
OPEN_LINK_STEP(OpenLinkWithObjectsUpdateAddresses, kOpenLinkWithObjectsUpdateAddressesEntry,
               StepUpdateAddresses, kOpenLinkWithObjects);
OPEN_LINK_STEP(OpenLinkWithObjectsLinked, kOpenLinkWithObjectsLinkedEntry, StepLinked,
               kOpenLinkWithObjects);
OPEN_LINK_STEP(OpenLinkWithObjectsReplacePrimary, kOpenLinkWithObjectsReplacePrimaryEntry,
               StepReplacePrimary, kOpenLinkWithObjects);
OPEN_LINK_STEP(OpenLinkWithObjectsDone, kOpenLinkWithObjectsDoneEntry, StepDone,
               kOpenLinkWithObjects);
// Index 27, the last of this class's range and the counterpart of 15 in the plain class.
OPEN_LINK_STEP(FinishOpenLinkWithObjectsAfterRelease, kOpenLinkWithObjectsAfterReleaseEntry,
               StepAfterRelease, kOpenLinkWithObjects);

#undef OPEN_LINK_STEP

}  // namespace tavo::online::remote_calls
