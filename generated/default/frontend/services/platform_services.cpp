// The platform services object: created on first use, started once, ticked every frame,
// destroyed at shutdown; the owner of the task manager, the friend list, the online glue and the
// notices.
#include <cstdio>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/services/services_api.h"
#include "online/strings/text/framework_string.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// Only the first byte decides: a text that is already there stays untouched, so repeated calls are
// harmless. The limit of 64 bytes keeps a text inside its own slot of the placed globals.
void WriteDefaultText(uint32_t address, const char* text) {
  if (At<uint8_t>(address) == 0) {
    vdk::guest::WriteString(address, text, platform_globals::kConstantTextBytes);
  }
}

}  // namespace

// Several entry points call this, so it has to be repeatable: the method tables are rewritten with
// the same addresses each time, while the constants are filled in only where they are still zero.
void WritePlatformObjectTables() {
  WriteFunctionCallbackTable();
  At<vdk::be_u32>(platform_globals::kPlatformServicesTable) = kPlatformServicesDelete.kAddress;
  At<vdk::be_u32>(platform_globals::kPlatformNoticeTable) = kPlatformNoticeDelete.kAddress;
  // Slots are four-byte words, so the update method in slot 1 sits at +4, after the deleting
  // destructor in slot 0.
  At<vdk::be_u32>(platform_globals::kPlatformNoticeTable + 4) = kPlatformNoticeUpdate.kAddress;
  At<vdk::be_u32>(platform_globals::kOnlineGlueTable) = kOnlineGlueDelete.kAddress;
  // The image's constants, where nothing planted them: the report texts and the glue's names.
  if (At<vdk::be_u32>(platform_globals::kStartupFixedValue) == 0) {
    At<vdk::be_u32>(platform_globals::kStartupFixedValue) = 1;
  }
  WriteDefaultText(platform_globals::kStartupKey, "startup");
  // The two numbers and the string must stay in step with the argument list that
  // StartPlatformLayer passes to Snprintf.
  WriteDefaultText(platform_globals::kStartupFormat, "v=%d;build=%d;locale=%s");
  WriteDefaultText(platform_globals::kShutdownKey, "level");
  WriteDefaultText(platform_globals::kShutdownValue, "none");
  WriteDefaultText(platform_globals::kGlueServerName, "title");
  WriteDefaultText(platform_globals::kGlueServiceName, "service");
  WriteDefaultText(platform_globals::kGlueSourceName, "online_glue.cpp");
}

// The object is created by whichever caller comes first, and that includes the shutdown functions.
// The result is null when the allocation was refused, so callers have to check it or pass it to a
// function that does.
GuestPtr<PlatformServices> GetPlatformServices() {
  vdk::guest::Enter<"GetPlatformServices">();
  auto& guard = At<vdk::be_u32>(platform_globals::kCreationGuard);
  auto& instance = At<vdk::be_u32>(platform_globals::kInstance);
  if (guard == 0) {
    // Set before the allocation and left set if that fails, so a refused object is not tried again
    // on later calls; they return the stored 0. PlatformServicesDelete clears the guard, which
    // allows a new creation.
    guard = 1;
    // The tables must be filled before an object's methods word points at them.
    WritePlatformObjectTables();
    const uint32_t object = vdk::crt::OperatorNew(sizeof(PlatformServices));
    if (object != 0) {
      auto& services = At<PlatformServices>(object);
      services.methods = platform_globals::kPlatformServicesTable;
      // Zeroed members let PlatformServicesDelete run on an object that was never initialized,
      // since it skips each member that is 0. The capacity and online_active are set later, by
      // InitPlatformServices.
      services.task_manager = 0;
      services.token = 0;
      services.friend_list = 0;
      services.online_glue = 0;
      services.notices = 0;
    } else {
      VDK_LOG_WARN(PlatformLog(), "the platform services object could not be allocated");
    }
    instance = object;
  }
  return GuestPtr<PlatformServices>(instance);
}

namespace {

// operator new of a member's record, null (and logged) when refused.
uint32_t NewMember(uint32_t size, const char* what) {
  const uint32_t object = vdk::crt::OperatorNew(size);
  if (object == 0) VDK_LOG_WARN(PlatformLog(), "no memory for the platform layer's {}", what);
  return object;
}

// A new member record built by its constructor, or null when refused.
template <typename Record>
uint32_t NewConstructedMember(const char* what, void (*construct)(GuestPtr<Record>)) {
  const uint32_t object = NewMember(sizeof(Record), what);
  // The constructor runs only on real storage; a refused member stays 0 in its field, and the
  // users of that field test for it.
  if (object != 0) construct(GuestPtr<Record>(object));
  return object;
}

}  // namespace

// Expects a fresh object, because the member fields are overwritten without releasing what they
// held. A refused member does not stop the start; the remaining members are still built.
void InitPlatformServices(GuestPtr<PlatformServices> services, uint32_t live_required,
                          uint32_t signin_pane_count, uint32_t achievement_capacity) {
  vdk::guest::Enter<"InitPlatformServices">();
  // A platform object whose creation failed is passed on: nothing to start.
  if (services.address() == 0) return;
  services->achievement_capacity = achievement_capacity;
  // Must be 0 before the RefreshPlatformOnline call at the end, so that the first refresh skips
  // the restart branch.
  services->online_active = 0;
  services->notices = NewConstructedMember<PlatformNotice>("notices", ConstructPlatformNotice);
  services->task_manager = NewConstructedMember<TaskManager>("task manager", ConstructTaskManager);
  services->token = NewMember(1, "token");
  services->friend_list = NewConstructedMember<FriendList>("friend list", ConstructFriendList);
  services->online_glue = NewConstructedMember<OnlineGlue>("online glue", ConstructOnlineGlue);
  GetOnlineServices();
  CreateNotificationListener(live_required, signin_pane_count);
  // Runs last because it uses the friend list and the glue built above. It also sets
  // online_active, so later refreshes count as restarts.
  RefreshPlatformOnline(services);
}

// Serves both as the first start, called from InitPlatformServices, and as the restart, called
// from OnSessionStartedRefresh once a session has started. The online_active field tells the two
// apart.
void RefreshPlatformOnline(GuestPtr<PlatformServices> services) {
  vdk::guest::Enter<"RefreshPlatformOnline">();
  if (services.address() == 0) return;
  if (services->online_active != 0) {
    // The restart: the online services first, then the friend list and the glue.
    UpdateOnlineServices(GetOnlineServices());
    ReloadOnlineServices(GetOnlineServices());
  }
  if (const uint32_t friends = services->friend_list; friends != 0) {
    RefreshFriendList(GuestPtr<FriendList>(friends), kSignIn->active_user_index, false);
  }
  if (const uint32_t glue = services->online_glue; glue != 0) {
    StartOnlineGlue(GuestPtr<OnlineGlue>(glue));
  }
  // Set even when the friend list or the glue is missing: it records that a first refresh has
  // happened, not that each part succeeded.
  services->online_active = 1;
}

void TickPlatformServices(GuestPtr<PlatformServices> services) {
  vdk::guest::Enter<"TickPlatformServices">();
  // The notifications need nothing of the object; a null object (its creation failed) has no
  // task manager.
  PollSystemNotifications();
  if (services.address() == 0) return;
  if (services->task_manager != 0) UpdateTasks(GuestPtr<TaskManager>(services->task_manager));
}

// Members are released first and the globals cleared after them, so a GetPlatformServices call
// made while a member is being destroyed still finds this object instead of creating a second one.
uint32_t PlatformServicesDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kPlatformServicesDelete);
  auto& services = At<PlatformServices>(object);
  services.methods = platform_globals::kPlatformServicesTable;
  if (const uint32_t manager = services.task_manager; manager != 0) {
    // The task manager is taken down in two steps, destruction and then freeing, whereas the glue
    // and the notices are passed to kDeleteObject with flag 1, which asks for both at once.
    DestroyTaskManager(GuestPtr<TaskManager>(manager));
    vdk::crt::OperatorDelete(manager);
  }
  if (const uint32_t token = services.token; token != 0) vdk::crt::OperatorDelete(token);
  if (const uint32_t glue = services.online_glue; glue != 0) kDeleteObject(glue, 1);
  if (const uint32_t notices = services.notices; notices != 0) kDeleteObject(notices, 1);
  // The friend list has no method table: its deleting destructor is called directly.
  if (const uint32_t friends = services.friend_list; friends != 0) {
    DeleteFriendList(GuestPtr<FriendList>(friends), 1);
  }
  // Guard and instance are cleared together: with the guard alone left set, GetPlatformServices
  // would go on returning 0 and never build a new object.
  At<vdk::be_u32>(platform_globals::kCreationGuard) = 0;
  At<vdk::be_u32>(platform_globals::kInstance) = 0;
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kPlatformServicesDelete, PlatformServicesDelete);

void ShutdownPlatformServices(GuestPtr<PlatformServices> services) {
  vdk::guest::Enter<"ShutdownPlatformServices">();
  if (services.address() == 0) return;
  // Flag 1 asks PlatformServicesDelete to free the object too, so the caller's pointer must not be
  // used afterwards.
  kDeleteObject(services.address(), 1);
}

void RefreshOnlineServices(GuestPtr<PlatformServices> services) {
  vdk::guest::Enter<"RefreshOnlineServices">();
  (void)services;
  // Lighter than RefreshPlatformOnline: no reload, no friend list and no glue restart. The holder
  // is shared, so the object passed in plays no part.
  UpdateOnlineServices(GetOnlineServices());
}

uint32_t GetAchievementCapacity(GuestPtr<PlatformServices> services) {
  vdk::guest::Enter<"GetAchievementCapacity">();
  if (services.address() == 0) return 0;
  return services->achievement_capacity;
}

// Null when either the platform object or its task manager could not be allocated, and also before
// InitPlatformServices has run.
vdk::GuestPtr<TaskManager> GetPlatformTaskManager() {
  vdk::guest::Enter<"GetPlatformTaskManager">();
  const GuestPtr<PlatformServices> services = GetPlatformServices();
  if (services.address() == 0) return GuestPtr<TaskManager>(0);
  return GuestPtr<TaskManager>(services->task_manager);
}

uint32_t PlatformAlwaysOne(GuestPtr<PlatformServices> services) {
  vdk::guest::Enter<"PlatformAlwaysOne">();
  (void)services;
  return 1;
}

// Key and value are guest addresses of zero-terminated texts. A missing object or missing glue
// counts as success and gives 1; 0 comes only from a request that the glue turned down.
uint32_t SendPlatformRequest(GuestPtr<PlatformServices> services, uint32_t key, uint32_t value) {
  vdk::guest::Enter<"SendPlatformRequest">();
  if (services.address() == 0 || services->online_glue == 0) return 1;
  vdk::guest::StackLocal<vdk::be_u32> value_string;
  vdk::guest::StackLocal<vdk::be_u32> key_string;
  online::strings::StringFromCString(value_string.address(), value);
  online::strings::StringFromCString(key_string.address(), key);
  const bool sent = SendGlueRequest(GuestPtr<OnlineGlue>(services->online_glue),
                                    key_string.address(), value_string.address());
  // Both strings belong to this function and are destroyed only after the glue call has returned,
  // in the reverse order of their creation.
  online::strings::StringDestroy(key_string.address());
  online::strings::StringDestroy(value_string.address());
  return sent ? 1 : 0;
}

uint32_t GetGameSession() {
  vdk::guest::Enter<"GetGameSession">();
  // May be 0 when the session's allocation failed, which is why callers test the result before
  // using it.
  return GetOnlineServices()->session;
}

uint32_t GetStatsManager() {
  vdk::guest::Enter<"GetStatsManager">();
  return GetOnlineServices()->stats;
}

uint32_t GetAchievementList() {
  vdk::guest::Enter<"GetAchievementList">();
  return GetOnlineServices()->achievements;
}

}  // namespace tavo::frontend::services
