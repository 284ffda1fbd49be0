// The platform services object and its facade, the online services holder, the notices and buffers,
// the online glue, start-up and shutdown: the islands the rest of the game calls.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/own_entries.h>

#include "frontend/services/platform_records.h"
#include "frontend/services/tasks_records.h"

namespace tavo::frontend::services {

// ---- Own entries of the layer's classes and callbacks (kPlatformObjectMethods) ----
namespace platform_slots {
inline constexpr uint32_t kFunctionCallbackInvoke = 0;
inline constexpr uint32_t kFunctionCallbackClone = 1;
inline constexpr uint32_t kFunctionCallbackDelete = 2;
inline constexpr uint32_t kPlatformServicesDelete = 3;
inline constexpr uint32_t kPlatformNoticeDelete = 4;
inline constexpr uint32_t kPlatformNoticeUpdate = 5;
inline constexpr uint32_t kOnlineGlueDelete = 6;
// 7 and 8 are not used.
inline constexpr uint32_t kOnSessionCreatedJoin = 9;
inline constexpr uint32_t kOnSessionJoinedStart = 10;
inline constexpr uint32_t kOnSessionStartedRefresh = 11;
inline constexpr uint32_t kOnLiveStateChanged = 12;
// The online framework's services the glue uses (reached through the function table, so a
// framework built later, or a test double, answers at these addresses).
inline constexpr uint32_t kPrepareServiceClient = 13;
inline constexpr uint32_t kConstructTitleServerConnection = 14;
inline constexpr uint32_t kGetServiceClient = 15;
inline constexpr uint32_t kReleaseServiceClient = 16;
inline constexpr uint32_t kServiceClientLogin = 17;
inline constexpr uint32_t kConstructProtocolHost = 18;
inline constexpr uint32_t kDestroyProtocolHost = 19;
inline constexpr uint32_t kConstructClientCall = 20;
inline constexpr uint32_t kCopyNameToGlobalBuffer = 21;
inline constexpr uint32_t kSetCallContextFlags = 22;
}  // namespace platform_slots

inline constexpr vdk::own::Block kPlatformObjectMethods = vdk::own::kPlatformObjectMethods;
// The own entry of one of the slots above.
template <uint32_t Slot, typename Signature>
using PlatformEntry = vdk::guest::Entry<kPlatformObjectMethods.Address(Slot), Signature>;

// FunctionCallback's slots: Invoke (callable, argument), Clone (callable) -> copy or 0, the
// deleting destructor (callable, flags).
inline constexpr PlatformEntry<platform_slots::kFunctionCallbackInvoke,
                               void(uint32_t callable, uint32_t argument)>
    kFunctionCallbackInvoke;
inline constexpr PlatformEntry<platform_slots::kFunctionCallbackClone, uint32_t(uint32_t callable)>
    kFunctionCallbackClone;
inline constexpr PlatformEntry<platform_slots::kFunctionCallbackDelete,
                               uint32_t(uint32_t callable, uint32_t flags)>
    kFunctionCallbackDelete;
inline constexpr PlatformEntry<platform_slots::kPlatformServicesDelete,
                               uint32_t(uint32_t services, uint32_t flags)>
    kPlatformServicesDelete;
inline constexpr PlatformEntry<platform_slots::kPlatformNoticeDelete,
                               uint32_t(uint32_t notice, uint32_t flags)>
    kPlatformNoticeDelete;
inline constexpr PlatformEntry<platform_slots::kPlatformNoticeUpdate, void(uint32_t notice)>
    kPlatformNoticeUpdate;
inline constexpr PlatformEntry<platform_slots::kOnlineGlueDelete,
                               uint32_t(uint32_t glue, uint32_t flags)>
    kOnlineGlueDelete;

// The start-up's session-chain and sign-in callbacks (each acts only on a non-zero argument,
// except the last, which handles both).
inline constexpr PlatformEntry<platform_slots::kOnSessionCreatedJoin, void(uint32_t succeeded)>
    kOnSessionCreatedJoin;
inline constexpr PlatformEntry<platform_slots::kOnSessionJoinedStart, void(uint32_t succeeded)>
    kOnSessionJoinedStart;
inline constexpr PlatformEntry<platform_slots::kOnSessionStartedRefresh, void(uint32_t succeeded)>
    kOnSessionStartedRefresh;
inline constexpr PlatformEntry<platform_slots::kOnLiveStateChanged, void(uint32_t signed_in)>
    kOnLiveStateChanged;

// The online framework's services (FrameworkString arguments are the addresses of string words).
inline constexpr PlatformEntry<platform_slots::kPrepareServiceClient, void(uint32_t name)>
    kPrepareServiceClient;
inline constexpr PlatformEntry<platform_slots::kConstructTitleServerConnection,
                               uint32_t(uint32_t memory, uint32_t server_name)>
    kConstructTitleServerConnection;
inline constexpr PlatformEntry<platform_slots::kGetServiceClient, uint32_t()> kGetServiceClient;
inline constexpr PlatformEntry<platform_slots::kReleaseServiceClient, void()> kReleaseServiceClient;
inline constexpr PlatformEntry<platform_slots::kServiceClientLogin,
                               uint32_t(uint32_t client, uint32_t call, uint32_t first,
                                        uint32_t second, int32_t timeout)>
    kServiceClientLogin;
inline constexpr PlatformEntry<platform_slots::kConstructProtocolHost, void(uint32_t host)>
    kConstructProtocolHost;
inline constexpr PlatformEntry<platform_slots::kDestroyProtocolHost, void(uint32_t host)>
    kDestroyProtocolHost;
inline constexpr PlatformEntry<platform_slots::kConstructClientCall,
                               uint32_t(uint32_t memory, uint32_t object)>
    kConstructClientCall;
inline constexpr PlatformEntry<platform_slots::kCopyNameToGlobalBuffer, void(uint32_t name)>
    kCopyNameToGlobalBuffer;
inline constexpr PlatformEntry<platform_slots::kSetCallContextFlags,
                               uint32_t(uint32_t context, uint32_t bits)>
    kSetCallContextFlags;

// The framework objects the glue drives through their method tables (the title-server connection
// is the framework's session: slot 0 its deleting destructor, slot 1 its refresh start).
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t connection, uint32_t flags)>
    kConnectionDelete;
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t connection, uint32_t call)>
    kConnectionStart;
// The framework objects' sizes the glue allocates (a protocol host, the framework's client
// endpoint, lives on the guest stack); each holds the object built in it.
inline constexpr uint32_t kTitleServerConnectionBytes = 256;
inline constexpr uint32_t kClientCallBytes = 96;
inline constexpr uint32_t kProtocolHostBytes = 256;

// The owned members' deleting destructors (slot 0) and the holder members' update (slot 2) and
// reload (slot 1) steps.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)> kDeleteObject;
inline constexpr vdk::guest::Method<1, void(uint32_t object)> kOnlineMemberReload;
inline constexpr vdk::guest::Method<2, void(uint32_t object)> kOnlineMemberUpdate;

// The platform layer's log category.
vdk::LogCategoryId PlatformLog();

// ---- Start-up, the per-frame pump, shutdown, function callbacks ----
// The start-up sequence; answers 0 (the word the entry's thunk passes on).
uint32_t StartPlatformLayer();
void PumpPlatformNotifications();
void ShutdownPlatformLayer();
void EmptyDestructor(uint32_t object);
// Appends a new holder with a new FunctionCallback of the function to the list; false (nothing
// appended) when the holder or the callable could not be allocated.
bool AddEventListener(uint32_t list, uint32_t function);
// A new FunctionCallback of the function (operator new), or 0.
uint32_t NewFunctionCallback(uint32_t function);
// Writes the function callback's method table into its placed block.
void WriteFunctionCallbackTable();

// ---- The platform services object ----
vdk::GuestPtr<PlatformServices> GetPlatformServices();
void InitPlatformServices(vdk::GuestPtr<PlatformServices> services, uint32_t live_required,
                          uint32_t signin_pane_count, uint32_t achievement_capacity);
void RefreshPlatformOnline(vdk::GuestPtr<PlatformServices> services);
void TickPlatformServices(vdk::GuestPtr<PlatformServices> services);
void ShutdownPlatformServices(vdk::GuestPtr<PlatformServices> services);
void RefreshOnlineServices(vdk::GuestPtr<PlatformServices> services);
uint32_t GetAchievementCapacity(vdk::GuestPtr<PlatformServices> services);
// The platform services object's task manager (0 when the object or the manager is absent).
vdk::GuestPtr<TaskManager> GetPlatformTaskManager();
uint32_t PlatformAlwaysOne(vdk::GuestPtr<PlatformServices> services);
// key and value are guest C strings.
uint32_t SendPlatformRequest(vdk::GuestPtr<PlatformServices> services, uint32_t key,
                             uint32_t value);
// The online services holder's members (the holder built on first use); 0 when absent.
uint32_t GetGameSession();
uint32_t GetStatsManager();
uint32_t GetAchievementList();
// Writes the layer's image constants (report texts, glue names) where still empty, and the
// method tables of its classes.
void WritePlatformObjectTables();

// ---- The online services holder ----
vdk::GuestPtr<OnlineServices> GetOnlineServices();
void ConstructOnlineServices(vdk::GuestPtr<OnlineServices> holder);
void UpdateOnlineServices(vdk::GuestPtr<OnlineServices> holder);
void ReloadOnlineServices(vdk::GuestPtr<OnlineServices> holder);
void ResetOnlineServicesMark();

// ---- The online glue ----
void ConstructOnlineGlue(vdk::GuestPtr<OnlineGlue> glue);
bool StartOnlineGlue(vdk::GuestPtr<OnlineGlue> glue);
void ConnectOnlineGlue(vdk::GuestPtr<OnlineGlue> glue);
// first and second are the addresses of FrameworkString words.
bool SendGlueRequest(vdk::GuestPtr<OnlineGlue> glue, uint32_t first, uint32_t second);
void StopOnlineGlue(vdk::GuestPtr<OnlineGlue> glue);
void DestroyOnlineGlue(vdk::GuestPtr<OnlineGlue> glue);

// ---- The facade, notices and buffers ----
void StartPlatformServices(uint32_t live_required, uint32_t capacity, uint32_t b, uint32_t c,
                           uint32_t d);
void UpdatePlatform();
void ShutdownPlatform();
bool SendOnlineRequest(uint32_t key, uint32_t value);
void ConstructPlatformNotice(vdk::GuestPtr<PlatformNotice> notice);
void SetPlatformNotice(vdk::GuestPtr<PlatformNotice> notice, int32_t kind, uint32_t argument);
// Select kind 0 (argument's address passed on) and kinds 1 to 4 of the platform's notice.
void SelectPlatformNotice0(uint32_t unused, uint32_t argument);
void SelectPlatformNotice(int32_t kind);
// new[] of size bytes, 0 when refused; delete[] of a non-null pointer; realloc keeping the old
// block when a non-zero resize fails.
uint32_t AllocPlatformBuffer(uint32_t size);
void FreePlatformBuffer(uint32_t pointer);
uint32_t ReallocKeepOnFailure(uint32_t pointer, uint32_t size);
void PlatformDebugBreak();

}  // namespace tavo::frontend::services
