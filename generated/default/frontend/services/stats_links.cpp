// What the statistics code takes from the rest of the platform layer and from the console.
#include <utility>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/services.h>

#include "frontend/services/achievements_api.h"
#include "frontend/services/platform_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/services/stats_internal.h"
#include "frontend/services/tasks_api.h"

namespace tavo::frontend::services {

namespace {

// Connects the statistics code to the services around it: the platform object, the task manager,
// the friend list, the game session and the console. The statistics read and the enumerator build
// their parameters or output cells in a zeroed guest block that lives for one call, then go to an
// installed StatsConsole function or, where that member is empty, to the system software. Calls
// that need the platform object look it up each time and give 0, false or nothing when it is
// absent. The console table is one function-local static, shared by the setter and both request
// paths.
StatsConsole& InstalledConsole() {
  static StatsConsole console;
  return console;
}

}  // namespace

void SetStatsConsole(StatsConsole console) {
  // The whole table is replaced, not merged: installing one with only start_io_request set puts
  // the enumerator back on the system software.
  InstalledConsole() = std::move(console);
}

}  // namespace tavo::frontend::services

namespace tavo::frontend::services::stats_links {

using vdk::GuestPtr;

namespace {

uint32_t StartIoRequest(uint32_t service, uint32_t message,
                        GuestPtr<vdk::files::XOverlapped> overlapped, uint32_t block,
                        uint32_t size) {
  if (const auto& call = InstalledConsole().start_io_request) {
    return call(service, message, overlapped, block, size);
  }
  return vdk::system::XMsgStartIORequest(service, message, overlapped, block, size);
}

// The title the statistics belong to: 0 names the running title.
inline constexpr uint32_t kRunningTitle = 0;

// A guest block for one console request's parameters and output cells, freed on scope exit.
class Scratch {
 public:
  // The block is zeroed byte by byte, so a field the request does not set reads as 0. After a
  // failed allocation the loop does nothing and address() is 0, which the user of the block must
  // test first.
  explicit Scratch(uint32_t size) : address_(vdk::crt::OperatorNew(size)) {
    for (uint32_t i = 0; address_ != 0 && i < size; ++i)
      vdk::guest::At<vdk::be_u8>(address_ + i) = 0;
  }
  ~Scratch() {
    if (address_ != 0) vdk::crt::OperatorDelete(address_);
  }
  // A copy would free the same guest block a second time.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  uint32_t address() const { return address_; }

 private:
  uint32_t address_;
};

// The size cell sits behind the parameter block in one allocation, so the block can point at it by
// guest address. The request is told only the block's own size.
struct ReadScratch {
  vdk::system::XgiStatsReadBlock block;
  vdk::be_u32 size;
};

// Serves both the size query and the real read. The size goes in through the cell, and size_out,
// when given, receives what the cell holds after the request.
uint32_t ReadRequest(uint32_t user_count, uint32_t ids, uint32_t query, uint32_t size,
                     uint32_t results, uint32_t* size_out) {
  Scratch scratch(sizeof(ReadScratch));
  if (scratch.address() == 0) return vdk::system::kErrorNotSupported;
  ReadScratch& s = vdk::guest::At<ReadScratch>(scratch.address());
  s.size = size;
  s.block.title_id = kRunningTitle;
  s.block.xuid_count = user_count;
  s.block.xuids = GuestPtr<vdk::be_u64>(ids);
  s.block.query_count = 1;
  s.block.queries = GuestPtr<vdk::system::XgiStatsQuery>(query);
  s.block.results_size = GuestPtr<vdk::be_u32>(scratch.address() + offsetof(ReadScratch, size));
  s.block.results = results;
  const uint32_t answer = StartIoRequest(vdk::system::kXgiService, vdk::system::kXgiStatsRead,
                                         GuestPtr<vdk::files::XOverlapped>(0), scratch.address(),
                                         sizeof(vdk::system::XgiStatsReadBlock));
  // Copied while the scratch block still exists, and whatever the answer is, since the size query
  // delivers its size together with an error code.
  if (size_out != nullptr) *size_out = s.size;
  return answer;
}

}  // namespace

vdk::LogCategoryId StatsLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("platform");
  return id;
}

uint32_t TaskManager() {
  const GuestPtr<PlatformServices> services = GetPlatformServices();
  return services.address() == 0 ? 0 : static_cast<uint32_t>(services->task_manager);
}

bool AddPlatformTask(GuestPtr<PlatformTask> task) {
  const uint32_t manager = TaskManager();
  if (manager == 0) {
    VDK_LOG_WARN(StatsLog(), "statistics: no task manager; the request is dropped");
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kTaskDestroySlot, task.address(), 1);
    return false;
  }
  const GuestPtr<services::TaskManager> tasks(manager);
  // A task the console refused while it was made settles inside AddTask; a task AddTask could
  // not list is finished and deleted there (the list did not grow), so it is not read after.
  const bool settled = IsTaskFinished(task);
  const uint32_t listed = tasks->count;
  AddTask(tasks, task);
  // Both tests come before the state is read, as in either case the task may be deleted by now.
  // With 3 tasks listed before the call, a count of 3 after it means the task was not taken.
  if (settled || tasks->count == listed) return false;
  // Pending and created both count as under way; a task in another state has settled and gives
  // false.
  const uint32_t state = task->state;
  return state == static_cast<uint32_t>(TaskState::kPending) ||
         state == static_cast<uint32_t>(TaskState::kCreated);
}

bool CancelPlatformTask(uint32_t id) {
  const uint32_t manager = TaskManager();
  // The short circuit keeps a null manager out of CancelTaskById.
  return manager != 0 && CancelTaskById(GuestPtr<services::TaskManager>(manager), id);
}

void AttachCallback(GuestPtr<PlatformTask> task, uint32_t owner, uint32_t method) {
  AddTaskCallback(task.Field(&PlatformTask::callbacks), owner, method);
}

void CloseHandle(uint32_t handle) {
  // Handle 0 stands for no open enumeration and never reaches the kernel.
  if (handle != 0) vdk::kernel::NtClose(handle);
}

uint32_t AllocBuffer(uint32_t size) {
  return AllocPlatformBuffer(size);
}

void FreeBuffer(uint32_t address) {
  FreePlatformBuffer(address);
}

uint32_t TickCount() {
  return GetTickCountValue();
}

void SendRequest(uint32_t key, uint32_t value) {
  const GuestPtr<PlatformServices> services = GetPlatformServices();
  if (services.address() != 0) SendPlatformRequest(services, key, value);
}

uint32_t GameSession() {
  return GetGameSession();
}

bool SessionStarted(uint32_t session) {
  return kGameSessionIsStarted(session) != 0;
}

bool EndSession(uint32_t session) {
  return kGameSessionEnd(session) != 0;
}

uint32_t SessionHandle(uint32_t session) {
  return GuestPtr<services::GameSession>(session)->session_handle;
}

bool RefreshFriends(uint32_t user_index, uint32_t* ids, uint32_t* count) {
  const GuestPtr<PlatformServices> services = GetPlatformServices();
  if (services.address() == 0) return false;
  const uint32_t list = services->friend_list;
  if (list == 0) return false;
  const GuestPtr<FriendList> friends(list);
  // The outputs are written only after a successful refresh; on this return the caller's values
  // are unchanged.
  if (!RefreshFriendList(friends, user_index, true)) return false;
  *ids = friends->ids;
  *count = friends->friend_count;
  // A refreshed list without an id array also counts as a failure, although both outputs are
  // written by then.
  return *ids != 0;
}

uint32_t StatsReadSize(uint32_t user_count, uint32_t ids, uint32_t query, uint32_t* size) {
  // Size 0 and results address 0 turn the shared request into a size query.
  return ReadRequest(user_count, ids, query, 0, 0, size);
}

uint32_t StatsReadNow(uint32_t user_count, uint32_t ids, uint32_t query, uint32_t size,
                      uint32_t results) {
  return ReadRequest(user_count, ids, query, size, results, nullptr);
}

uint32_t CreateStatsEnumerator(uint32_t start_rank, uint64_t pivot_xuid, uint32_t row_count,
                               uint32_t query, uint32_t* size, uint32_t* handle) {
  // Two 4-byte cells: the size at offset 0 and the handle at offset 4. Because they start at zero,
  // the caller gets 0 for a cell the call leaves alone.
  Scratch cells(8);
  if (cells.address() == 0) return vdk::system::kErrorNotSupported;
  const GuestPtr<vdk::be_u32> size_cell(cells.address());
  const GuestPtr<vdk::be_u32> handle_cell(cells.address() + 4);
  const auto& call = InstalledConsole().create_stats_enumerator;
  const uint32_t answer =
      call
          ? call(kRunningTitle, start_rank, pivot_xuid, row_count, 1, query, size_cell, handle_cell)
          : vdk::system::XamUserCreateStatsEnumerator(kRunningTitle, start_rank, pivot_xuid,
                                                      row_count, 1, query, size_cell, handle_cell);
  *size = vdk::guest::At<vdk::be_u32>(cells.address());
  *handle = vdk::guest::At<vdk::be_u32>(cells.address() + 4);
  return answer;
}

void ShowGamerCardOfActiveUser(uint64_t xuid) {
  vdk::system::XamShowGamerCardUIForXUID(GetActiveUserIndex(), xuid);
}

void OpenGamerCard(uint64_t xuid) {
  ShowGamerCard(xuid);
}

uint32_t NewReadStatsTask(uint32_t user_count, uint32_t ids, uint32_t query, uint32_t size_cell,
                          uint32_t results) {
  // The task can outlive this call, so size_cell must be lasting guest memory; the callers pass a
  // field of the manager, not a scratch cell.
  return services::NewReadStatsTask(kRunningTitle, user_count, ids, 1, query, size_cell, results);
}

uint32_t NewEnumerateTask(uint32_t handle, uint32_t buffer, uint32_t size) {
  return services::NewEnumerateTask(handle, buffer, size, 0);
}

uint32_t NewWriteSessionStatsTask(uint32_t session_handle, uint64_t xuid, uint32_t view_count,
                                  uint32_t views) {
  return services::NewWriteSessionStatsTask(session_handle, xuid, view_count, views);
}

uint32_t NewFlushSessionStatsTask(uint32_t session_handle) {
  return services::NewFlushSessionStatsTask(session_handle);
}

GuestPtr<StatsManager> OnlineStatsManager() {
  return GuestPtr<StatsManager>(GetStatsManager());
}

}  // namespace tavo::frontend::services::stats_links
