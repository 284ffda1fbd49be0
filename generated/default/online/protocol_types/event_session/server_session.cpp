// The server-session object: its installable class, the calls through it, the default class and
// the lookup result.
#include "online/protocol_types/event_session/server_session.h"

#include <array>
#include <atomic>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/utilities/atomic_words.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/sockets/host_resolution.h"
#include "online/protocol_types/event_session/event_session_methods.h"
#include "online/protocol_types/event_session/event_session_settings.h"
#include "online/protocol_types/event_session/protocol_types_event_session_records.h"
#include "online/remote_calls/service_client_session.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;
using core_runtime::AllocationCategory;

// Calls go by index, so the order here must match ServerSessionSlot: delete, lookup, login, log
// out, attach. Two entries swapped would still compile, and a call would then reach a function
// that reads its arguments differently.
constexpr std::array<uint32_t, kServerSessionSlotCount> kDefaultSlots{
    kDeleteServerSessionEntry.kAddress, kDefaultServerLookupEntry.kAddress,
    kDefaultServerLoginEntry.kAddress, kDefaultServerLogOutEntry.kAddress,
    kDefaultAttachExtensionEntry.kAddress};
constinit const foundation::FrameworkClass kServerSessionClass{"ServerSession", kDefaultSlots};

// Slot 0 takes the result and a flags word, slot 1 the result alone. Slot 1's function goes on to
// slot 0's with flag 1, so it always frees.
constexpr std::array<uint32_t, 2> kLookupResultSlots{kDeleteServerLookupResultEntry.kAddress,
                                                     kDestroyServerLookupResultEntry.kAddress};
constinit const foundation::FrameworkClass kLookupResultClass{"ServerLookupResult",
                                                              kLookupResultSlots};

// These callers read the table from the session given as first argument and jump to the slot's
// entry. An installed table must therefore keep the same argument lists as the default functions
// below.
inline constexpr vdk::guest::Method<kServerSessionDeleteSlot, uint32_t(uint32_t, uint32_t)>
    kDelete;
inline constexpr vdk::guest::Method<kServerSessionLookupSlot,
                                    uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kLookup;
// The port is widened to a full word here, although ServerSessionLogin takes it as 16 bits.
inline constexpr vdk::guest::Method<
    kServerSessionLoginSlot,
    uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kLogin;
inline constexpr vdk::guest::Method<kServerSessionLogOutSlot,
                                    uint32_t(uint32_t, uint32_t, uint32_t)>
    kLogOut;
inline constexpr vdk::guest::Method<kServerSessionAttachSlot,
                                    uint32_t(uint32_t, uint32_t, uint32_t)>
    kAttach;

// Guest address of the installed class table; 0 means none, and the default is used.
std::atomic<uint32_t> g_installed{0};
void ForgetInstalled() { g_installed.store(0); }
// The bool exists so that the registration runs during static initialisation. After a framework
// reset ServerSessionClass answers the default table again, not an address installed before the
// reset.
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ForgetInstalled);

// Checked by each wrapper before it calls through the table: a zero session, or one whose record
// is not readable in full, gives false or does nothing.
bool Readable(uint32_t session) { return session != 0 && vdk::guest::Holds<ServerSessionRecord>(session); }

}  // namespace

uint32_t DefaultServerSessionTable() { return kServerSessionClass.Table(); }

// Loads the word once, so that the test and the returned value agree even if an install or a reset
// comes between them.
uint32_t ServerSessionClass() {
  const uint32_t installed = g_installed.load();
  return installed != 0 ? installed : DefaultServerSessionTable();
}

// Affects only sessions created afterwards, since each session keeps the table written into it at
// creation. Installing 0 goes back to the default.
void InstallServerSessionClass(uint32_t table) { g_installed.store(table); }

uint32_t CreateServerSession() {
  vdk::guest::Enter<"CreateServerSession">();
  const uint32_t session =
      core_runtime::FrameworkAllocate(sizeof(ServerSessionRecord), AllocationCategory::kObject);
  if (session == 0) return 0;
  // Each field is set by hand, so nothing here depends on the allocator returning cleared memory.
  ServerSessionRecord& record = At<ServerSessionRecord>(session);
  record.table = ServerSessionClass();
  record.short_value = 0;
  record.words[0] = 0;
  record.words[1] = 0;
  return session;
}

void SetServerSessionShortValue(uint32_t session, uint16_t value) {
  if (Readable(session)) At<ServerSessionRecord>(session).short_value = value;
}

// True means that the lookup was started, not that the host was found; the outcome is read from
// the call. Only the low byte of the slot's answer counts as its bool: 0x100 is false, 0x101 is
// true.
bool LookupServer(uint32_t session, uint32_t call, uint32_t lookup_id, uint32_t host_name,
                  uint32_t result_word) {
  vdk::guest::Enter<"LookupServer">();
  return Readable(session) &&
         (kLookup(session, call, lookup_id, host_name, result_word) & 0xFF) != 0;
}

bool ServerSessionLogin(uint32_t session, uint32_t call, uint32_t login_name, uint32_t login_text,
                        uint32_t address_text, uint16_t port, uint32_t record_word) {
  vdk::guest::Enter<"ServerSessionLogin">();
  return Readable(session) &&
         (kLogin(session, call, login_name, login_text, address_text, port, record_word) & 0xFF) !=
             0;
}

bool ServerSessionLogOut(uint32_t session, uint32_t call, uint32_t record) {
  vdk::guest::Enter<"ServerSessionLogOut">();
  return Readable(session) && (kLogOut(session, call, record) & 0xFF) != 0;
}

bool AttachProtocolExtension(uint32_t session, uint32_t client, uint32_t record) {
  vdk::guest::Enter<"AttachProtocolExtension">();
  return Readable(session) && (kAttach(session, client, record) & 0xFF) != 0;
}

// Runs the log-out on a temporary call context: allocate, construct, start, wait, read the state,
// delete. False covers a log-out that did not start, failed or ran out of time, so a caller cannot
// tell these apart.
bool ServerSessionLogOutAndWait(uint32_t session, uint32_t record) {
  vdk::guest::Enter<"ServerSessionLogOutAndWait">();
  const uint32_t call = core_runtime::FrameworkAllocate(sizeof(foundation::CallContextRecord),
                                                        AllocationCategory::kObject);
  // Without a context the log-out is not even attempted, so the record has not been given up.
  if (call == 0) return false;
  connections::ConstructCallContext(call);
  bool done = false;
  if (ServerSessionLogOut(session, call, record)) {
    // Bounded: a server that never answers its log-out must not hold up the game's exit.
    connection_manager::WaitForCall(call, EventLogOutLimitMs());
    // Read once after the wait, so the answer and the decision to cancel rest on the same state.
    // Only a call still in progress is cancelled; one that has already ended in failure is left as
    // it is and gives false.
    const uint32_t state = At<foundation::CallContextRecord>(call).state;
    done = state == static_cast<uint32_t>(foundation::CallState::kSucceeded);
    if (state == static_cast<uint32_t>(foundation::CallState::kInProgress))
      connections::RequestCallState(call, static_cast<uint32_t>(foundation::CallState::kCancelled));
  }
  // Reached whether or not the log-out started, because the context was constructed in both cases.
  connections::DeleteCallContext(call, 1);
  return done;
}

// Goes through slot 0 instead of freeing directly, so that an installed class can first release
// what it keeps in its two words.
void DeleteServerSessionObject(uint32_t session) {
  if (Readable(session)) kDelete(session, 1);
}

// Bit 0 of the flags asks for the memory to be freed, under the category CreateServerSession
// allocated it with. The default class stores nothing in its words, so there is nothing else to
// undo. The address is returned even after freeing and must not be read through then.
uint32_t DeleteServerSession(uint32_t session, uint32_t flags) {
  vdk::guest::Enter(kDeleteServerSessionEntry);
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(session, AllocationCategory::kObject);
  return session;
}
VDK_GUEST_FUNCTION(kDeleteServerSessionEntry, DeleteServerSession);

// Finishes before it returns: the call is already marked succeeded or failed when the answer is 1.
// The answer 0 means only that the call could not begin; a name that does not resolve still
// answers 1, with the failure in the call.
uint32_t DefaultServerLookup(uint32_t /*session*/, uint32_t call, uint32_t /*lookup_id*/,
                             uint32_t host_name, uint32_t result_word) {
  vdk::guest::Enter(kDefaultServerLookupEntry);
  if (!connections::BeginCall(call)) return 0;
  // The layer's lookup, bounded by its time-out; only addresses its reach policy allows answer.
  const uint32_t name = host_name != 0 ? At<vdk::be_u32>(host_name) : 0;
  // The resolver writes its answer to guest memory, hence this four-byte block. It is freed below
  // on each path, including the one where an empty name skips the resolver.
  const uint32_t out = core_runtime::FrameworkAllocate(4, AllocationCategory::kObject);
  bool found = false;
  // Built byte by byte, so the host's own byte order does not matter: bytes 1, 2, 3, 4 become
  // 0x01020304.
  uint32_t address = 0;
  if (out != 0 && name != 0) {
    found = foundation::ResolveHostAddress(out, name) == 1;
    // The socket word is in network order: its bytes are the address, most significant first.
    for (uint32_t i = 0; i < 4; ++i)
      address = address << 8 | At<uint8_t>(out + i);
  }
  if (out != 0) core_runtime::FrameworkRelease(out, AllocationCategory::kObject);
  // A dotted address answers without a lookup: it must be one the reach policy allows too.
  const bool reachable = found && address != 0 &&
                         CurrentEventSessionPlatform().connect_status(address) == kConnectedStatus;
  const uint32_t result = reachable ? CreateServerLookupResult(address) : 0;
  // An unresolved name, a refused address and a failed allocation all end here, with result_word
  // left untouched.
  if (result == 0) {
    call_handlers::MarkCallFailedDefault(call);
    return 1;
  }
  // The old reference is dropped before the new one is stored. The result starts with count 1, the
  // word takes its own reference (2), and the release gives up the creator's (back to 1), leaving
  // the word as sole holder.
  call_handlers::ExchangeCountedRef(result_word);
  call_handlers::InitCountedRef(result_word, result);
  call_handlers::CountedRelease(result);
  // Marked last, so whoever sees the call succeeded finds the result already in place.
  call_handlers::MarkCallSucceededDefault(call);
  return 1;
}
VDK_GUEST_FUNCTION(kDefaultServerLookupEntry, DefaultServerLookup);

// Unlike the lookup and the log-out, this does not begin the call itself: it passes the call on
// and returns the answer unchanged.
uint32_t DefaultServerLogin(uint32_t /*session*/, uint32_t call, uint32_t login_name,
                            uint32_t login_text, uint32_t /*address_text*/, uint32_t /*port*/,
                            uint32_t record_word) {
  vdk::guest::Enter(kDefaultServerLoginEntry);
  // The service client's login against the program's own server: its connection context is the
  // session record. The address and port are the lookup's; the server is the ticket source's.
  return remote_calls::ServiceClientSessionLogin(call, login_name, login_text, record_word);
}
VDK_GUEST_FUNCTION(kDefaultServerLoginEntry, DefaultServerLogin);

uint32_t DefaultServerLogOut(uint32_t /*session*/, uint32_t call, uint32_t record) {
  vdk::guest::Enter(kDefaultServerLogOutEntry);
  // If the call cannot begin, the record is not released and still holds its reference.
  if (!connections::BeginCall(call)) return 0;
  // A record of the service client's login holds a reference on its context.
  remote_calls::ReleaseServiceClientSessionRecord(record);
  call_handlers::MarkCallSucceededDefault(call);
  return 1;
}
VDK_GUEST_FUNCTION(kDefaultServerLogOutEntry, DefaultServerLogOut);

uint32_t DefaultAttachExtension(uint32_t /*session*/, uint32_t client, uint32_t record) {
  vdk::guest::Enter(kDefaultAttachExtensionEntry);
  if (client == 0 || record == 0 || !vdk::guest::Holds<ProtocolExtensionRecord>(client)) return 0;
  // A service-client login's record carries its calls on the context's service connection.
  const uint32_t connection = remote_calls::IsServiceClientSessionRecord(record)
                                  ? remote_calls::ServiceClientSessionConnection(record)
                                  : record;
  // Refused before either field is written, so the client keeps its earlier attachment.
  if (connection == 0) return 0;
  At<ProtocolExtensionRecord>(client).attachment = connection;
  At<ProtocolExtensionRecord>(client).attached = 1;
  return 1;
}
VDK_GUEST_FUNCTION(kDefaultAttachExtensionEntry, DefaultAttachExtension);

// The count of 1 belongs to the caller, who must release it once a word holds the result.
uint32_t CreateServerLookupResult(uint32_t address) {
  vdk::guest::Enter<"CreateServerLookupResult">();
  const uint32_t result =
      core_runtime::FrameworkAllocate(sizeof(ServerLookupResultRecord), AllocationCategory::kObject);
  if (result == 0) return 0;
  ServerLookupResultRecord& record = At<ServerLookupResultRecord>(result);
  record.table = kLookupResultClass.Table();
  record.count = 1;
  record.address = address;
  return result;
}

// Takes the address of the word, not the result itself. The default lookup never stores address 0,
// so 0 can stand for no result.
uint32_t LookedUpAddress(uint32_t result_word) {
  const uint32_t result = At<vdk::be_u32>(result_word);
  if (result == 0 || !vdk::guest::Holds<ServerLookupResultRecord>(result)) return 0;
  return At<ServerLookupResultRecord>(result).address;
}

uint32_t DeleteServerLookupResult(uint32_t result, uint32_t flags) {
  vdk::guest::Enter(kDeleteServerLookupResultEntry);
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(result, AllocationCategory::kObject);
  return result;
}
VDK_GUEST_FUNCTION(kDeleteServerLookupResultEntry, DeleteServerLookupResult);

// Calls the default delete directly, not through the table, and drops the returned address.
void DestroyServerLookupResult(uint32_t result) {
  vdk::guest::Enter(kDestroyServerLookupResultEntry);
  DeleteServerLookupResult(result, 1);
}
VDK_GUEST_FUNCTION(kDestroyServerLookupResultEntry, DestroyServerLookupResult);

}  // namespace tavo::online::protocol_types
