// Start-up, the per-frame pump and shutdown of the platform layer, and the function callbacks
// the start-up registers on the session's and the sign-in's event lists.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/system/completions.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using vdk::guest::At;

namespace {
inline constexpr uint32_t kStartupReportBytes = 128;

// The address of one of the session's event lists.
uint32_t SessionEventList(uint32_t session, size_t event) {
  // The event argument is a byte offset inside SessionEvents, not an index. Three offsets add up:
  // the events block in the session, the event in that block, and the list in the event.
  return session + static_cast<uint32_t>(offsetof(GameSession, events) + event +
                                         offsetof(SessionEvent, list));
}
}  // namespace

vdk::LogCategoryId PlatformLog() {
  // The function-local static registers the category once, on the first call, and later calls
  // return the same id.
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("platform");
  return id;
}

void WriteFunctionCallbackTable() {
  const uint32_t table = platform_globals::kFunctionCallbackTable;
  // The slot constants count words, so they are multiplied by 4 to give byte offsets in the table.
  At<vdk::be_u32>(table + 4 * kCallableInvokeSlot) = kFunctionCallbackInvoke.kAddress;
  At<vdk::be_u32>(table + 4 * kCallableCloneSlot) = kFunctionCallbackClone.kAddress;
  At<vdk::be_u32>(table + 4 * kCallableDestroySlot) = kFunctionCallbackDelete.kAddress;
}

uint32_t NewFunctionCallback(uint32_t function) {
  vdk::guest::Enter<"NewFunctionCallback">();
  const uint32_t callable = vdk::crt::OperatorNew(sizeof(FunctionCallback));
  if (callable == 0) return 0;
  // Filling the table here makes a callback usable even if the platform services object has not
  // been created yet.
  WriteFunctionCallbackTable();
  auto& record = At<FunctionCallback>(callable);
  record.methods = platform_globals::kFunctionCallbackTable;
  record.function = function;
  return callable;
}

void FunctionCallbackInvoke(uint32_t callable, uint32_t argument) {
  vdk::guest::Enter(kFunctionCallbackInvoke);
  const uint32_t function = At<FunctionCallback>(callable).function;
  // The stored guest address is called with the one argument word passed through unchanged.
  vdk::guest::Call<void(uint32_t)>(function, argument);
}
VDK_GUEST_FUNCTION(kFunctionCallbackInvoke, FunctionCallbackInvoke);

uint32_t FunctionCallbackClone(uint32_t callable) {
  vdk::guest::Enter(kFunctionCallbackClone);
  // The clone is a separate allocation with the same function address, so either one can be
  // deleted without touching the other. It is 0 when memory is refused.
  return NewFunctionCallback(At<FunctionCallback>(callable).function);
}
VDK_GUEST_FUNCTION(kFunctionCallbackClone, FunctionCallbackClone);

uint32_t FunctionCallbackDelete(uint32_t callable, uint32_t flags) {
  vdk::guest::Enter(kFunctionCallbackDelete);
  // The base destructor only resets the class word.
  At<FunctionCallback>(callable).methods = platform_globals::kFunctionCallbackTable;
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(callable);
  return callable;
}
VDK_GUEST_FUNCTION(kFunctionCallbackDelete, FunctionCallbackDelete);

// Builds a holder and a callable and appends them only when both exist, so a failure leaves the
// list as it was. The same function is not looked for first, so adding it twice makes two entries.
bool AddEventListener(uint32_t list, uint32_t function) {
  vdk::guest::Enter<"AddEventListener">();
  const uint32_t holder = vdk::crt::OperatorNew(sizeof(CallbackHolder));
  if (holder == 0) {
    VDK_LOG_WARN(PlatformLog(), "event listener {:08X} not added: no memory for its holder",
                 function);
    return false;
  }
  const uint32_t callable = NewFunctionCallback(function);
  if (callable == 0) {
    // A holder without a callable would be passed over by every firing: leave it out.
    vdk::crt::OperatorDelete(holder);
    VDK_LOG_WARN(PlatformLog(), "event listener {:08X} not added: no memory for its callable",
                 function);
    return false;
  }
  // The callable is stored before the holder joins the list, so the list never receives an empty
  // holder from here.
  At<CallbackHolder>(holder).callable = callable;
  AppendCallbackHolder(GuestPtr<CallbackList>(list), holder);
  return true;
}

void EmptyDestructor(uint32_t object) {
  vdk::guest::Enter(kEmptyDestructor);
  (void)object;
}
VDK_GUEST_FUNCTION(kEmptyDestructor, EmptyDestructor);

// Must run before the session and sign-in events are expected, as it registers their listeners.
// The return value is 0 whatever happened on the way; a refused listener is logged by
// AddEventListener and the start goes on.
uint32_t StartPlatformLayer() {
  vdk::guest::Enter(kStartPlatformLayer);
  const GuestPtr<PlatformServices> services = GetPlatformServices();
  WritePlatformObjectTables();
  // A null object is accepted and simply starts nothing. The steps below still run, and each copes
  // with the missing object.
  InitPlatformServices(services, 0, 1, 12);
  // The session chain: created, then join; joined, then start; started, then refresh.
  if (const uint32_t session = GetGameSession(); session != 0) {
    // Each listener starts the next step only after its own event reports success, so a listener
    // that could not be added ends the chain at that point.
    AddEventListener(SessionEventList(session, offsetof(SessionEvents, created)),
                     kOnSessionCreatedJoin.kAddress);
    AddEventListener(SessionEventList(session, offsetof(SessionEvents, joined)),
                     kOnSessionJoinedStart.kAddress);
    AddEventListener(SessionEventList(session, offsetof(SessionEvents, started)),
                     kOnSessionStartedRefresh.kAddress);
  }
  // Registered even without a session, because OnLiveStateChanged looks the session up itself at
  // the time of the event.
  AddEventListener(kLiveStateEvent.address(), kOnLiveStateChanged.kAddress);
  vdk::guest::StackLocal<uint8_t[16]> locale;
  BuildLocaleName(locale.address());
  // The start-up report: a 128-byte text made with the image's format, always terminated.
  vdk::guest::StackLocal<uint8_t[kStartupReportBytes]> report;
  // At most 127 bytes are offered to the formatter, and byte 127 is then set to zero, so a long
  // text is cut but still ends. With the built-in format and a fixed value of 1, the report starts
  // "v=1;build=1;locale=".
  vdk::crt::Snprintf(report.address(), kStartupReportBytes - 1, platform_globals::kStartupFormat,
                     {PlatformAlwaysOne(services),
                      static_cast<uint32_t>(At<vdk::be_u32>(platform_globals::kStartupFixedValue)),
                      locale.address()});
  At<uint8_t>(report.address() + kStartupReportBytes - 1) = 0;
  SendPlatformRequest(services, platform_globals::kStartupKey, report.address());
  SetActiveUserContext(0, 21);
  SetActiveUserPresence(1);
  return 0;
}
VDK_GUEST_FUNCTION(kStartPlatformLayer, StartPlatformLayer);

void PumpPlatformNotifications() {
  vdk::guest::Enter(kPumpPlatformNotifications);
  // The frame boundary of the console requests that complete later, before the tasks poll.
  vdk::system::AdvanceSystemFrame();
  // The object is fetched anew each frame; when it is null, the system notifications are still
  // polled and only the tasks are skipped.
  TickPlatformServices(GetPlatformServices());
}
VDK_GUEST_FUNCTION(kPumpPlatformNotifications, PumpPlatformNotifications);

void ShutdownPlatformLayer() {
  vdk::guest::Enter(kShutdownPlatformLayer);
  const GuestPtr<PlatformServices> services = GetPlatformServices();
  WritePlatformObjectTables();
  // Has to come before the shutdown, because the request goes through the glue that the shutdown
  // destroys. The tables were written just above so that the key and the value are in place.
  SendPlatformRequest(services, platform_globals::kShutdownKey, platform_globals::kShutdownValue);
  ShutdownPlatformServices(services);
}
VDK_GUEST_FUNCTION(kShutdownPlatformLayer, ShutdownPlatformLayer);

// With each step succeeding, a sign-in leads to create, join, start and then
// RefreshPlatformOnline. A zero result stops the sequence here, and nothing in this listener tries
// again.
void OnSessionCreatedJoin(uint32_t succeeded) {
  vdk::guest::Enter(kOnSessionCreatedJoin);
  if (succeeded == 0) return;
  if (const uint32_t session = GetGameSession(); session != 0) {
    kGameSessionJoin(session);
  }
}
VDK_GUEST_FUNCTION(kOnSessionCreatedJoin, OnSessionCreatedJoin);

void OnSessionJoinedStart(uint32_t succeeded) {
  vdk::guest::Enter(kOnSessionJoinedStart);
  if (succeeded == 0) return;
  // The session is looked up again at each event instead of being remembered from registration, so
  // an absent one is skipped.
  if (const uint32_t session = GetGameSession(); session != 0) {
    kGameSessionStart(session);
  }
}
VDK_GUEST_FUNCTION(kOnSessionJoinedStart, OnSessionJoinedStart);

void OnSessionStartedRefresh(uint32_t succeeded) {
  vdk::guest::Enter(kOnSessionStartedRefresh);
  // InitPlatformServices has normally refreshed once by now, so online_active is 1 and this call
  // takes the restart branch, which updates and reloads the online services first.
  if (succeeded != 0) RefreshPlatformOnline(GetPlatformServices());
}
VDK_GUEST_FUNCTION(kOnSessionStartedRefresh, OnSessionStartedRefresh);

// Entry to the session chain: any non-zero state asks for a new session, while zero tells the
// existing one that the live connection is gone. Without a session both are ignored.
void OnLiveStateChanged(uint32_t signed_in) {
  vdk::guest::Enter(kOnLiveStateChanged);
  const uint32_t session = GetGameSession();
  if (session == 0) return;
  if (signed_in != 0) {
    kGameSessionCreate(session);
  } else {
    kGameSessionLiveLost(session);
  }
}
VDK_GUEST_FUNCTION(kOnLiveStateChanged, OnLiveStateChanged);

}  // namespace tavo::frontend::services
