// The statistics manager: construction, the reads and the queued writes.
#include <algorithm>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/system/services.h>

#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/services/stats_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

namespace {

// Runs the statistics manager: it starts leaderboard reads, holds the one results buffer they
// fill, and sends queued writes to the game session. A read asks the console for the size,
// allocates the buffer, makes a task and hands it over with a completion attached. The manager's
// flags carry the state between calls: busy and around_user_pending gate the reads, write_busy
// gates the writes. Flags that a completion clears are set before the hand-over, because a
// completion can run inside it. A page around the user takes two passes, first the user's own row
// for its rank, then the page itself.
inline constexpr uint32_t kInsufficientBuffer = vdk::system::kErrorInsufficientBuffer;

// An entry binds the guest address of one method slot to a C++ signature. The signature must match
// the function registered for it below and the calls made through that slot.
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsDeleteSlot),
                                   uint32_t(GuestPtr<StatsManager>, uint32_t)>
    kDeleteStatsManagerEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsReloadSlot),
                                   void(GuestPtr<StatsManager>)>
    kReloadStatsManagerEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsUpdateSlot),
                                   void(GuestPtr<StatsManager>)>
    kUpdateStatsManagerEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsClearResultsSlot),
                                   void(GuestPtr<StatsManager>)>
    kClearStatsResultsEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsFlushSessionSlot),
                                   bool(GuestPtr<StatsManager>)>
    kFlushSessionStatsEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsFlushWriteSlot),
                                   bool(GuestPtr<StatsManager>, uint32_t)>
    kFlushStatsWriteEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsReadPageSlot),
                                   bool(GuestPtr<StatsManager>, uint32_t, uint32_t, uint32_t,
                                        uint32_t, uint32_t)>
    kReadLeaderboardPageEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsReadFriendsSlot),
                                   bool(GuestPtr<StatsManager>, uint32_t, uint32_t, uint32_t)>
    kReadFriendsStatsEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsRowCountSlot),
                                   uint32_t(GuestPtr<StatsManager>)>
    kGetStatsRowCountEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsRowGamertagSlot),
                                   uint32_t(GuestPtr<StatsManager>, uint32_t)>
    kGetStatsRowGamertagEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsRowRankSlot),
                                   uint32_t(GuestPtr<StatsManager>, uint32_t)>
    kGetStatsRowRankEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsRowScoreSlot),
                                   int64_t(GuestPtr<StatsManager>, uint32_t)>
    kGetStatsRowScoreEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsSortFriendsSlot),
                                   void(GuestPtr<StatsManager>)>
    kSortFriendsRowsEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsListRowsSlot),
                                   void(GuestPtr<StatsManager>)>
    kListStatsRowsEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsReadOwnSlot),
                                   bool(GuestPtr<StatsManager>, bool)>
    kReadOwnStatsEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsOwnRatingSlot),
                                   int64_t(GuestPtr<StatsManager>, uint32_t, uint32_t)>
    kGetOwnViewRatingEntry;
// From here on the entries are not slots of the manager's own table. This one deletes a queued
// write, and the four after it are completions whose addresses are attached to tasks.
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsWriteViewsDeleteEntry),
                                   uint32_t(GuestPtr<StatsWriteViews>, uint32_t)>
    kDeleteStatsWriteViewsEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsOwnReadDoneEntry),
                                   void(GuestPtr<StatsManager>, GuestPtr<PlatformTask>)>
    kOnOwnStatsReadDoneEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsPageReadDoneEntry),
                                   void(GuestPtr<StatsManager>, GuestPtr<PlatformTask>)>
    kOnPageReadDoneEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsFriendsReadDoneEntry),
                                   void(GuestPtr<StatsManager>, GuestPtr<PlatformTask>)>
    kOnFriendsReadDoneEntry;
inline constexpr vdk::guest::Entry<vdk::own::kStatsMethods.Address(kStatsWriteDoneEntry),
                                   void(GuestPtr<StatsManager>, GuestPtr<PlatformTask>)>
    kOnStatsWriteDoneEntry;

// Builds the method table in guest memory and returns its address for the manager's first word.
// The position in the array is the slot number, so the order must follow the slot constants:
// delete is 0, reload 1, clear results 3. Swapping two entries would send virtual calls to the
// wrong method. The same table is rewritten with the same values for each manager constructed.
uint32_t ManagerMethods() {
  const uint32_t entries[kStatsManagerSlotCount] = {
      kDeleteStatsManagerEntry.kAddress,  kReloadStatsManagerEntry.kAddress,
      kUpdateStatsManagerEntry.kAddress,  kClearStatsResultsEntry.kAddress,
      kFlushSessionStatsEntry.kAddress,   kFlushStatsWriteEntry.kAddress,
      kReadLeaderboardPageEntry.kAddress, kReadFriendsStatsEntry.kAddress,
      kGetStatsRowCountEntry.kAddress,    kGetStatsRowGamertagEntry.kAddress,
      kGetStatsRowRankEntry.kAddress,     kGetStatsRowScoreEntry.kAddress,
      kSortFriendsRowsEntry.kAddress,     kListStatsRowsEntry.kAddress,
      kReadOwnStatsEntry.kAddress,        kGetOwnViewRatingEntry.kAddress,
  };
  for (uint32_t i = 0; i < kStatsManagerSlotCount; ++i)
    kStats->manager_methods[i] = entries[i];
  return kStats.Field(&StatsGlobals::manager_methods).address();
}

// Pointer and size are zeroed together, so a second call finds nothing to free and no reader sees
// a stale buffer.
void FreeResults(GuestPtr<StatsManager> manager) {
  if (manager->results != 0) stats_links::FreeBuffer(manager->results);
  manager->results = 0;
  manager->results_size = 0;
}

// The address of the local user's id in the sign-in block's table.
uint32_t UserXuidAddress(uint32_t user_index) {
  // The console reads ids from guest memory, so the table slot itself serves as an id array of
  // length one.
  return GetLocalUserXuidSlot(user_index).address();
}

uint32_t ActiveUser() {
  return GetActiveUserIndex();
}

// Hands a read or write task over once its completion is attached. A task the console refused
// while it was made is finished before its owner saw it; it runs its completion inside AddTask.
// True when the request is under way.
bool HandOver(GuestPtr<StatsManager> manager, uint32_t task, uint32_t completion,
              bool remember_id) {
  // The completion must be attached before the task is added, as a refused task runs its callbacks
  // inside AddTask and a later one would be missed.
  const GuestPtr<PlatformTask> t(task);
  stats_links::AttachCallback(t, manager.address(), completion);
  // The id is taken now because the task may already be deleted when AddPlatformTask returns.
  if (remember_id) manager->read_task_id = static_cast<uint32_t>(t->id);
  return stats_links::AddPlatformTask(t);
}

}  // namespace

uint64_t StatsUserXuid(uint32_t user_index) {
  return *GetLocalUserXuidSlot(user_index);
}

// Sets the fields one by one in place, since the manager lives in guest memory supplied by the
// caller. The manager's own view id starts at -1, while the one in the query starts at 0.
void ConstructStatsManager(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter<"ConstructStatsManager">();
  StatsManager& m = *manager;
  m.methods = ManagerMethods();
  m.own_results_ready = 0;
  m.busy = 0;
  m.write_busy = 0;
  m.view_id = -1;
  m.column_count = 0;
  m.query.view_id = 0;
  m.query.column_count = 0;
  for (auto& id : m.query.column_ids)
    id = 0;
  // Equal first and last pointers mean an empty queue; all three at 0 also mean that it has no
  // storage yet.
  m.write_queue_first = 0;
  m.write_queue_last = 0;
  m.write_queue_end = 0;
  m.results = 0;
  m.around_user_pending = 0;
  m.around_user_tag = 0;
  m.around_user_rows = 0;
  m.around_user_rows_above = 0;
  m.skipped_rows = 0;
  m.delivered_rows = 0;
  m.parked_flag = 0;
  m.parked_start = 0;
  m.parked_tag = 0;
  m.parked_rows = 0;
  m.read_task_id = 0;
  m.session_flush_pending = 0;
  m.results_size = 0;
  m.page_enumeration = 0;
}

void DestroyStatsManager(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter<"DestroyStatsManager">();
  CloseStatsPageEnumeration(manager);
  if (manager->write_queue_first != 0) vdk::crt::OperatorDelete(manager->write_queue_first);
  // Zeroed after the free, so destroying the manager again does not free the storage twice.
  manager->write_queue_first = 0;
  manager->write_queue_last = 0;
  manager->write_queue_end = 0;
}

uint32_t DeleteStatsManager(GuestPtr<StatsManager> manager, uint32_t flags) {
  vdk::guest::Enter(kDeleteStatsManagerEntry);
  DestroyStatsManager(manager);
  // Without bit 0 the manager's memory stays with its owner and only its contents are torn down.
  // The address returned below is a plain number and is not read through.
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(manager.address());
  return manager.address();
}
VDK_GUEST_FUNCTION(kDeleteStatsManagerEntry, DeleteStatsManager);

void ReloadStatsManager(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter(kReloadStatsManagerEntry);
  // Rows are read on request only: an online restart has nothing to reload.
  (void)manager;
}
VDK_GUEST_FUNCTION(kReloadStatsManagerEntry, ReloadStatsManager);

void ClearStatsResults(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter(kClearStatsResultsEntry);
  // While a read is busy its task may still be filling the buffer, so the results are kept.
  if (manager->busy != 0) return;
  FreeResults(manager);
  manager->own_results_ready = 0;
}
VDK_GUEST_FUNCTION(kClearStatsResultsEntry, ClearStatsResults);

// Reads the active user's row for the query already stored in the manager. The synchronous form
// fills the buffer before it returns; the other form returns once the task is under way and leaves
// the rest to OnOwnStatsReadDone.
bool ReadOwnStats(GuestPtr<StatsManager> manager, bool synchronous) {
  vdk::guest::Enter(kReadOwnStatsEntry);
  if (manager->busy != 0) return false;
  const uint32_t user = ActiveUser();
  // An index of -1 means no active user, and then the earlier results are left as they are.
  if (static_cast<int32_t>(user) == -1) return false;
  manager->skipped_rows = 0;
  FreeResults(manager);
  const uint32_t ids = UserXuidAddress(user);
  const uint32_t query = manager.Field(&StatsManager::query).address();
  uint32_t size = 0;
  // The size query is expected to fail with the insufficient-buffer code, which is what says that
  // size is filled in. Another answer, even 0 for success, ends the read before a buffer is
  // allocated.
  if (stats_links::StatsReadSize(1, ids, query, &size) != kInsufficientBuffer) return false;
  const uint32_t results = stats_links::AllocBuffer(size);
  if (results == 0) {
    VDK_LOG_WARN(stats_links::StatsLog(), "statistics: no memory for {} bytes of results", size);
    return false;
  }
  // The manager owns the buffer from here on, and the size must be stored before the task is made,
  // because the task is given the address of this field.
  manager->results = results;
  manager->results_size = size;
  if (synchronous) {
    // A failed read is reported: the rows it would give are not there.
    if (stats_links::StatsReadNow(1, ids, query, size, results) != 0) return false;
    // Set only when the console answered 0, so a set flag goes with a filled row.
    manager->own_results_ready = 1;
    return true;
  }
  // The size cell is the manager's own results_size, not the local variable, since the task may
  // run on after this call returns.
  const uint32_t task = stats_links::NewReadStatsTask(
      1, ids, query, manager.Field(&StatsManager::results_size).address(), results);
  if (task == 0) return false;
  if (!HandOver(manager, task, kOnOwnStatsReadDoneEntry.kAddress, true)) {
    // Refused at once: the completion ran, but there is no row to be ready.
    manager->own_results_ready = 0;
    return false;
  }
  return true;
}
VDK_GUEST_FUNCTION(kReadOwnStatsEntry, ReadOwnStats);

// Start rank 0 asks for a page around the user and needs two calls: the first starts the own-row
// read, the second, made while around_user_pending is set, turns that row's rank into a start
// rank. A nonzero start rank goes straight to the enumerator, or pivots on the user when
// pivot_on_user is set.
bool ReadLeaderboardPage(GuestPtr<StatsManager> manager, uint32_t start_rank, uint32_t tag,
                         uint32_t pivot_on_user, uint32_t row_count, uint32_t rows_above) {
  vdk::guest::Enter(kReadLeaderboardPageEntry);
  // A busy manager is let through while an around-user request is pending; otherwise the second
  // pass could never run.
  if (manager->busy != 0 && manager->around_user_pending == 0) return false;
  manager->delivered_rows = 0;
  manager->skipped_rows = 0;
  uint32_t start = start_rank;
  const bool resuming = start_rank == 0 && manager->around_user_pending != 0;
  if (start_rank == 0) {
    if (!resuming) {
      // Called through the method table with synchronous 0, so the own row arrives later. If the
      // read can't start, no pending state is left behind.
      if (vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kStatsReadOwnSlot, manager.address(),
                                                               0) == 0) {
        return false;
      }
      // The page can be requested only once the rank is known, so its parameters are kept in the
      // manager and busy holds off other reads until then.
      manager->around_user_tag = tag;
      manager->around_user_rows = row_count;
      manager->around_user_rows_above = rows_above;
      manager->around_user_pending = 1;
      manager->busy = 1;
      return true;
    }
    // Row 0 is the user's own row from the first pass. It has to be read before FreeResults below
    // drops that buffer.
    const uint32_t rank = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(
        kStatsRowRankSlot, manager.address(), 0);
    // Rank 0 gives nothing to centre a page on. The request ends here with no rows and no buffer,
    // and still returns true.
    if (rank == 0) {
      FreeResults(manager);
      manager->around_user_pending = 0;
      manager->busy = 0;
      return true;
    }
    // Signed 64-bit arithmetic keeps the difference from wrapping, and the start is held at rank 1
    // or above. Rank 120 with 10 rows above starts at 110; rank 5 with 10 rows above gives -5 and
    // starts at 1.
    const int64_t first = int64_t{rank} - int64_t{rows_above};
    start = static_cast<uint32_t>(std::max<int64_t>(first, 1));
    // The start rank now places the page, so the pivot must be off; with it on, the enumerator
    // would get start 0 and the user's id instead.
    pivot_on_user = 0;
  } else if (manager->around_user_pending != 0) {
    // A page with its own start rank that arrives during the first pass is noted here and not
    // started. There is room for one, so a later request overwrites an earlier one.
    manager->parked_flag = 1;
    manager->parked_start = start_rank;
    manager->parked_tag = tag;
    manager->parked_rows = row_count;
    return false;
  }
  FreeResults(manager);
  CloseStatsPageEnumeration(manager);
  // Pivot 0 tells the enumerator to start from the rank.
  const uint64_t pivot = pivot_on_user != 0 ? StatsUserXuid(ActiveUser()) : 0;
  uint32_t size = 0;
  uint32_t handle = 0;
  const uint32_t query = manager.Field(&StatsManager::query).address();
  // Resuming around the user, a refused enumerator ends that request: nothing else would.
  auto give_up = [&] {
    if (resuming) {
      manager->around_user_pending = 0;
      manager->busy = 0;
    }
    return false;
  };
  // The enumerator gets either a rank or a user id: with a pivot the start is passed as 0.
  if (stats_links::CreateStatsEnumerator(pivot_on_user != 0 ? 0 : start, pivot, row_count, query,
                                         &size, &handle) != 0) {
    return give_up();
  }
  const uint32_t results = stats_links::AllocBuffer(size);
  if (results == 0) {
    VDK_LOG_WARN(stats_links::StatsLog(), "statistics: no memory for a page of {} bytes", size);
    // The handle is not yet stored in page_enumeration, so the failure paths before the hand-over
    // close it themselves.
    stats_links::CloseHandle(handle);
    return give_up();
  }
  manager->results = results;
  manager->results_size = size;
  const uint32_t task = stats_links::NewEnumerateTask(handle, results, size);
  if (task == 0) {
    stats_links::CloseHandle(handle);
    FreeResults(manager);
    return give_up();
  }
  // busy is set before the hand-over, so a completion run inside it clears it. The page's
  // completion closes the enumeration, which nothing else would.
  manager->busy = 1;
  manager->page_enumeration = handle;
  // False can mean that the completion already ran or, with no task manager, that none will. The
  // state is therefore reset here in both cases.
  if (!HandOver(manager, task, kOnPageReadDoneEntry.kAddress, true)) {
    CloseStatsPageEnumeration(manager);
    manager->busy = 0;
    manager->around_user_pending = 0;
    manager->delivered_rows = 0;
    return false;
  }
  return true;
}
VDK_GUEST_FUNCTION(kReadLeaderboardPageEntry, ReadLeaderboardPage);

// Reads the rows of the user and the user's friends with one request, using the friend list's id
// array directly. The rows come in one piece, so there is no enumeration to keep open.
bool ReadFriendsStats(GuestPtr<StatsManager> manager, uint32_t /*ignored*/, uint32_t user_index,
                      uint32_t max_rows) {
  vdk::guest::Enter(kReadFriendsStatsEntry);
  if (manager->busy != 0 || manager->around_user_pending != 0) return false;
  manager->delivered_rows = 0;
  FreeResults(manager);
  manager->skipped_rows = 0;
  uint32_t ids = 0;
  uint32_t friends = 0;
  if (!stats_links::RefreshFriends(user_index, &ids, &friends)) return false;
  // One is added for the local user, whom the refreshed list includes. The sum is 64-bit so that
  // it can't wrap to 0. With 12 friends, a limit of 100 gives 13 rows and a limit of 10 gives 10.
  const uint32_t count = std::min<uint64_t>(max_rows, uint64_t{friends} + 1);
  const uint32_t query = manager.Field(&StatsManager::query).address();
  uint32_t size = 0;
  if (stats_links::StatsReadSize(count, ids, query, &size) != kInsufficientBuffer) return false;
  const uint32_t results = stats_links::AllocBuffer(size);
  if (results == 0) {
    VDK_LOG_WARN(stats_links::StatsLog(), "statistics: no memory for {} friends' rows", count);
    return false;
  }
  manager->results = results;
  manager->results_size = size;
  const uint32_t task = stats_links::NewReadStatsTask(
      count, ids, query, manager.Field(&StatsManager::results_size).address(), results);
  if (task == 0) {
    // With no task to fill it, the buffer is freed, so it can't be taken for results.
    FreeResults(manager);
    return false;
  }
  manager->busy = 1;
  if (!HandOver(manager, task, kOnFriendsReadDoneEntry.kAddress, true)) {
    manager->busy = 0;
    manager->delivered_rows = 0;
    return false;
  }
  return true;
}
VDK_GUEST_FUNCTION(kReadFriendsStatsEntry, ReadFriendsStats);

// Copies the views into a StatsWriteViews object and puts it in the queue; sending is left to
// FlushStatsWrite. A request that does not fit is dropped without a result for the caller.
void QueueStatsWrite(GuestPtr<StatsManager> manager, int32_t view_count, uint32_t views) {
  vdk::guest::Enter<"QueueStatsWrite">();
  if (view_count <= 0 || views == 0) return;
  if (manager->write_queue_first != manager->write_queue_last) return;  // one write at a time
  // The cast is sound because zero and negative counts have already returned. The limit is tested
  // before the check of the caller's array, so that check sees only counts up to
  // kStatsWriteMaxViews.
  if (static_cast<uint32_t>(view_count) > kStatsWriteMaxViews ||
      !vdk::guest::Holds<StatsWriteView>(views, static_cast<uint32_t>(view_count))) {
    VDK_LOG_WARN(stats_links::StatsLog(), "statistics: a write of {} views is dropped", view_count);
    return;
  }
  const uint32_t object = vdk::crt::OperatorNew(sizeof(StatsWriteViews));
  if (object == 0) {
    VDK_LOG_WARN(stats_links::StatsLog(), "statistics: no memory to queue a write");
    return;
  }
  ConstructStatsWriteViews(GuestPtr<StatsWriteViews>(object), static_cast<uint32_t>(view_count),
                           views);
  // Storage for a single 4-byte entry is allocated on first use and kept. Later writes reuse it,
  // because completing a write moves only the last pointer back.
  if (manager->write_queue_first == 0 || manager->write_queue_end == manager->write_queue_first) {
    const uint32_t storage = vdk::crt::OperatorNew(4);
    if (storage == 0) {
      VDK_LOG_WARN(stats_links::StatsLog(), "statistics: no memory for the write queue");
      // The queue never took the object, so it is deleted here, its memory included.
      DeleteStatsWriteViews(GuestPtr<StatsWriteViews>(object), 1);
      return;
    }
    if (manager->write_queue_first != 0) vdk::crt::OperatorDelete(manager->write_queue_first);
    manager->write_queue_first = storage;
    manager->write_queue_end = storage + 4;
  }
  // The entry is stored first and then last moves on. With first at 4000, last becomes 4004, which
  // marks one waiting write.
  vdk::guest::At<vdk::be_u32>(manager->write_queue_first) = object;
  manager->write_queue_last = manager->write_queue_first + 4;
}

// Sends the oldest queued write to the running game session. Until a session has started the write
// stays queued, so the call can be repeated later.
bool FlushStatsWrite(GuestPtr<StatsManager> manager, uint32_t user_index) {
  vdk::guest::Enter(kFlushStatsWriteEntry);
  if (manager->write_busy != 0) return false;
  const uint32_t session = stats_links::GameSession();
  if (session == 0 || !stats_links::SessionStarted(session)) return false;
  if (manager->write_queue_first == manager->write_queue_last) return false;
  const uint32_t entry = vdk::guest::At<vdk::be_u32>(manager->write_queue_first);
  if (entry == 0) return false;
  const GuestPtr<StatsWriteViews> views(entry);
  // The task is given the views inside the queued object, not a copy made here. The object must
  // therefore stay in the queue until OnStatsWriteDone removes it.
  const uint32_t task = stats_links::NewWriteSessionStatsTask(stats_links::SessionHandle(session),
                                                              StatsUserXuid(user_index),
                                                              views->view_count, views->views);
  if (task == 0) return false;
  // write_busy is set before the hand-over, so a completion run inside it clears it.
  manager->write_busy = 1;
  // The id is not remembered: read_task_id belongs to the reads, and a write must not replace it.
  HandOver(manager, task, kOnStatsWriteDoneEntry.kAddress, false);
  return true;
}
VDK_GUEST_FUNCTION(kFlushStatsWriteEntry, FlushStatsWrite);

// Completion of a write. The task is not looked at, so the queued entry is removed whatever the
// outcome was.
void OnStatsWriteDone(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> /*task*/) {
  vdk::guest::Enter(kOnStatsWriteDoneEntry);
  manager->write_busy = 0;
  const uint32_t first = manager->write_queue_first;
  const uint32_t last = manager->write_queue_last;
  if (first != last && first != 0) {
    const uint32_t entry = vdk::guest::At<vdk::be_u32>(first);
    // The entry is deleted through its own method table, which has its delete method at the same
    // slot number as the manager's; flag 1 frees the memory too.
    if (entry != 0) kStatsDelete(entry, 1);
    // Closes the gap at the front. With 12 bytes between first and last the count is 3, so entries
    // 1 and 2 move to 0 and 1 and last drops by 4. With one entry the loop does not run and the
    // queue becomes empty, its storage kept.
    const uint32_t count = (last - first) / 4;
    for (uint32_t i = 1; i < count; ++i) {
      vdk::guest::At<vdk::be_u32>(first + 4 * (i - 1)) = vdk::guest::At<vdk::be_u32>(first + 4 * i);
    }
    manager->write_queue_last = last - 4;
  }
  // Called last, when write_busy is clear and the entry is gone, so the session flush sees the
  // queue as it now is.
  vdk::guest::CallMethod<uint32_t(uint32_t)>(kStatsFlushSessionSlot, manager.address());
}
VDK_GUEST_FUNCTION(kOnStatsWriteDoneEntry, OnStatsWriteDone);

// The slots whose bodies live beside the rows.
namespace {

// This wrapper and those after it announce their own entry and pass the arguments on unchanged.
// Direct C++ calls to the function behind a wrapper do not go through it.
void UpdateStatsManagerSlot(GuestPtr<StatsManager> m) {
  vdk::guest::Enter(kUpdateStatsManagerEntry);
  UpdateStatsManager(m);
}
bool FlushSessionStatsSlot(GuestPtr<StatsManager> m) {
  vdk::guest::Enter(kFlushSessionStatsEntry);
  return FlushSessionStats(m);
}
uint32_t GetStatsRowCountSlot(GuestPtr<StatsManager> m) {
  vdk::guest::Enter(kGetStatsRowCountEntry);
  return GetStatsRowCount(m);
}
uint32_t GetStatsRowGamertagSlot(GuestPtr<StatsManager> m, uint32_t row) {
  vdk::guest::Enter(kGetStatsRowGamertagEntry);
  return GetStatsRowGamertag(m, row);
}
uint32_t GetStatsRowRankSlot(GuestPtr<StatsManager> m, uint32_t row) {
  vdk::guest::Enter(kGetStatsRowRankEntry);
  return GetStatsRowRank(m, row);
}
int64_t GetStatsRowScoreSlot(GuestPtr<StatsManager> m, uint32_t row) {
  vdk::guest::Enter(kGetStatsRowScoreEntry);
  return GetStatsRowScore(m, row);
}
void SortFriendsRowsSlot(GuestPtr<StatsManager> m) {
  vdk::guest::Enter(kSortFriendsRowsEntry);
  SortFriendsRows(m);
}
void ListStatsRowsSlot(GuestPtr<StatsManager> m) {
  vdk::guest::Enter(kListStatsRowsEntry);
  ListStatsRows(m);
}
int64_t GetOwnViewRatingSlot(GuestPtr<StatsManager> m, uint32_t ignored, uint32_t view) {
  vdk::guest::Enter(kGetOwnViewRatingEntry);
  return GetOwnViewRating(m, ignored, view);
}
// Takes a queued write, not the manager. OnStatsWriteDone reaches it through the entry's method
// table.
uint32_t DeleteStatsWriteViewsSlot(GuestPtr<StatsWriteViews> object, uint32_t flags) {
  vdk::guest::Enter(kDeleteStatsWriteViewsEntry);
  return DeleteStatsWriteViews(object, flags);
}
// The three completions are called with the owner given to AttachCallback, here the manager, and
// then the task, so their parameters must stay in that order.
void OnOwnStatsReadDoneSlot(GuestPtr<StatsManager> m, GuestPtr<PlatformTask> task) {
  vdk::guest::Enter(kOnOwnStatsReadDoneEntry);
  OnOwnStatsReadDone(m, task);
}
void OnPageReadDoneSlot(GuestPtr<StatsManager> m, GuestPtr<PlatformTask> task) {
  vdk::guest::Enter(kOnPageReadDoneEntry);
  OnPageReadDone(m, task);
}
void OnFriendsReadDoneSlot(GuestPtr<StatsManager> m, GuestPtr<PlatformTask> task) {
  vdk::guest::Enter(kOnFriendsReadDoneEntry);
  OnFriendsReadDone(m, task);
}

}  // namespace

// The wrappers are registered, not the functions they forward to. An entry must be registered with
// the function whose signature it declares, as the method table and the task callbacks hold only
// its address.
VDK_GUEST_FUNCTION(kUpdateStatsManagerEntry, UpdateStatsManagerSlot);
VDK_GUEST_FUNCTION(kFlushSessionStatsEntry, FlushSessionStatsSlot);
VDK_GUEST_FUNCTION(kGetStatsRowCountEntry, GetStatsRowCountSlot);
VDK_GUEST_FUNCTION(kGetStatsRowGamertagEntry, GetStatsRowGamertagSlot);
VDK_GUEST_FUNCTION(kGetStatsRowRankEntry, GetStatsRowRankSlot);
VDK_GUEST_FUNCTION(kGetStatsRowScoreEntry, GetStatsRowScoreSlot);
VDK_GUEST_FUNCTION(kSortFriendsRowsEntry, SortFriendsRowsSlot);
VDK_GUEST_FUNCTION(kListStatsRowsEntry, ListStatsRowsSlot);
VDK_GUEST_FUNCTION(kGetOwnViewRatingEntry, GetOwnViewRatingSlot);
VDK_GUEST_FUNCTION(kDeleteStatsWriteViewsEntry, DeleteStatsWriteViewsSlot);
VDK_GUEST_FUNCTION(kOnOwnStatsReadDoneEntry, OnOwnStatsReadDoneSlot);
VDK_GUEST_FUNCTION(kOnPageReadDoneEntry, OnPageReadDoneSlot);
VDK_GUEST_FUNCTION(kOnFriendsReadDoneEntry, OnFriendsReadDoneSlot);

}  // namespace tavo::frontend::services
