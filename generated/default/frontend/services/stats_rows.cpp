// The statistics rows of the last read, the read completions, the cancel and the update steps.
#include <algorithm>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "frontend/services/signin_records.h"
#include "frontend/services/stats_api.h"
#include "frontend/services/stats_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

namespace {

// True when [address, address + bytes) lies inside the manager's results buffer.
bool InResults(const StatsManager& m, uint32_t address, uint64_t bytes) {
  // Sums are done in 64 bits so a range near the top of the address space can't wrap round and
  // pass: 0xFFFFFFF8 plus 16 gives 0x100000008, past any end. The end is exclusive, so with
  // results at 0x1000 and a size of 0x100, a 48-byte row at 0x10D0 just fits and one at 0x10D1
  // doesn't. No buffer (results 0) fails every check.
  const uint64_t first = m.results;
  const uint64_t end = first + m.results_size;
  return first != 0 && address >= first && uint64_t{address} + bytes <= end;
}

}  // namespace

uint32_t StatsViewCount(GuestPtr<StatsManager> manager) {
  const StatsManager& m = *manager;
  // The header must lie in the buffer before its count is read; a buffer shorter than 8 bytes
  // counts as no views.
  if (m.results == 0 || !InResults(m, m.results, sizeof(StatsResults))) return 0;
  return vdk::guest::At<StatsResults>(m.results).view_count;
}

GuestPtr<StatsResultsView> StatsView(GuestPtr<StatsManager> manager, uint32_t view) {
  const StatsManager& m = *manager;
  // The count comes from the buffer itself, so passing this test doesn't prove the record is
  // there. The range check below settles that for each view.
  if (view >= StatsViewCount(manager)) return GuestPtr<StatsResultsView>(0);
  const uint32_t views = vdk::guest::At<StatsResults>(m.results).views;
  const uint64_t at = uint64_t{views} + uint64_t{view} * sizeof(StatsResultsView);
  // Tested before the cast, which would otherwise cut a too-large address down to a low one that
  // might look valid.
  if (at > 0xFFFFFFFFu || !InResults(m, static_cast<uint32_t>(at), sizeof(StatsResultsView))) {
    return GuestPtr<StatsResultsView>(0);
  }
  return GuestPtr<StatsResultsView>(static_cast<uint32_t>(at));
}

// Row `index` of the view as stored (no skipped rows applied), or 0 past its rows or the buffer.
GuestPtr<StatsRow> StatsStoredRow(GuestPtr<StatsManager> manager, uint32_t view, uint64_t index) {
  const GuestPtr<StatsResultsView> v = StatsView(manager, view);
  // With the index below a 32-bit row count, the 64-bit product with the row size can't overflow.
  if (v.address() == 0 || index >= v->row_count) return GuestPtr<StatsRow>(0);
  const uint64_t at = uint64_t{v->rows} + index * sizeof(StatsRow);
  if (at > 0xFFFFFFFFu || !InResults(*manager, static_cast<uint32_t>(at), sizeof(StatsRow))) {
    return GuestPtr<StatsRow>(0);
  }
  return GuestPtr<StatsRow>(static_cast<uint32_t>(at));
}

// Row i as the page sees it: row i + skippedRows of view 0.
GuestPtr<StatsRow> StatsPageRow(GuestPtr<StatsManager> manager, uint32_t row) {
  // The sum is widened first: row 0xFFFFFFFF with one skipped row becomes 0x100000000 and is
  // refused, where a 32-bit sum would wrap to row 0.
  return StatsStoredRow(manager, 0, uint64_t{row} + manager->skipped_rows);
}

uint32_t GetStatsRowCount(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter<"GetStatsRowCount">();
  // Rows are reported for a result of exactly one view, and none while a read is in flight, so a
  // page walking by this count stays off a half-filled buffer.
  if (manager->busy != 0 || StatsViewCount(manager) != 1) return 0;
  const GuestPtr<StatsResultsView> v = StatsView(manager, 0);
  if (v.address() == 0) return 0;
  // No more rows than the buffer holds from the view's row array on, whatever the view claims:
  // the page walks this many rows every frame.
  const StatsManager& m = *manager;
  const uint64_t end = uint64_t{m.results} + m.results_size;
  const uint64_t rows_at = v->rows;
  // Whole rows that fit after the array's start. For an array 100 bytes into a 1000-byte buffer,
  // 900 / 48 gives 18; if the view claims 25 rows and 3 are skipped, the result is 18 - 3 = 15.
  const uint64_t held =
      rows_at >= m.results && rows_at <= end ? (end - rows_at) / sizeof(StatsRow) : 0;
  const uint32_t rows = static_cast<uint32_t>(std::min<uint64_t>(v->row_count, held));
  const uint32_t skipped = m.skipped_rows;
  return rows > skipped ? rows - skipped : 0;
}

uint32_t GetStatsRowGamertag(GuestPtr<StatsManager> manager, uint32_t row) {
  vdk::guest::Enter<"GetStatsRowGamertag">();
  if (manager->busy != 0) return 0;
  const GuestPtr<StatsRow> r = StatsPageRow(manager, row);
  if (r.address() == 0) return 0;
  // This is an address inside the results buffer, not a copy, so it holds only as long as that
  // buffer does.
  return r.Field(&StatsRow::gamertag).address();
}

uint32_t GetStatsRowRank(GuestPtr<StatsManager> manager, uint32_t row) {
  vdk::guest::Enter<"GetStatsRowRank">();
  // Unlike the gamertag and the score, the rank can be read during a busy spell while an
  // around-user request is pending.
  if (manager->busy != 0 && manager->around_user_pending == 0) return 0;
  const GuestPtr<StatsRow> r = StatsPageRow(manager, row);
  return r.address() == 0 ? 0 : static_cast<uint32_t>(r->rank);
}

int64_t GetStatsRowScore(GuestPtr<StatsManager> manager, uint32_t row) {
  vdk::guest::Enter<"GetStatsRowScore">();
  if (manager->busy != 0) return 0;
  const GuestPtr<StatsRow> r = StatsPageRow(manager, row);
  if (r.address() == 0 || r->column_count == 0) return 0;
  const uint32_t column = r->columns;
  // The row's column pointer is data from the buffer too, so it gets its own check. Only the first
  // column is used, and its 8 value bytes are taken as signed without looking at the type byte.
  if (!InResults(*manager, column, sizeof(StatsColumn))) return 0;
  return static_cast<int64_t>(
      static_cast<uint64_t>(vdk::guest::At<StatsColumn>(column).value.value));
}

uint64_t GetStatsRowXuid(GuestPtr<StatsManager> manager, uint32_t row) {
  vdk::guest::Enter<"GetStatsRowXuid">();
  // There is no busy test here; the lookup's range checks alone decide whether a row is found.
  const GuestPtr<StatsRow> r = StatsPageRow(manager, row);
  return r.address() == 0 ? 0 : static_cast<uint64_t>(r->xuid);
}

int64_t GetOwnViewRating(GuestPtr<StatsManager> manager, uint32_t /*ignored*/,
                         uint32_t view_index) {
  vdk::guest::Enter<"GetOwnViewRating">();
  if (manager->own_results_ready == 0 || manager->busy != 0) return 0;
  // Uses the stored row, not the page row, so skipped_rows doesn't shift it: the rating is that of
  // the view's first row.
  const GuestPtr<StatsRow> r = StatsStoredRow(manager, view_index, 0);
  return r.address() == 0 ? 0 : static_cast<int64_t>(r->rating);
}

int32_t CompareRowsByRank(GuestPtr<StatsRow> a, GuestPtr<StatsRow> b) {
  const uint32_t ra = a->rank;
  const uint32_t rb = b->rank;
  // Compared rather than subtracted, since the ranks are unsigned and a difference above
  // 0x7FFFFFFF would turn negative as a signed result.
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// Sorts by ascending rank, which puts unranked rows (rank 0) in front, and counts them into
// skipped_rows so the page accessors start after them. Ranks 5, 0, 2, 0 become 0, 0, 2, 5 with two
// rows skipped, so page row 0 has rank 2. The count is added to the value already there, and rows
// of equal rank may end in either order.
void SortFriendsRows(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter<"SortFriendsRows">();
  const GuestPtr<StatsResultsView> v = StatsView(manager, 0);
  if (v.address() == 0) return;
  // Only the rows that lie inside the results buffer take part.
  std::vector<StatsRow> rows;
  for (uint32_t i = 0; i < v->row_count; ++i) {
    const GuestPtr<StatsRow> r = StatsStoredRow(manager, 0, i);
    // Rows are contiguous, so once one falls outside the buffer all later ones do as well.
    if (r.address() == 0) break;
    rows.push_back(*r);
    if (r->rank == 0) manager->skipped_rows += 1;
  }
  std::sort(rows.begin(), rows.end(), [](const StatsRow& a, const StatsRow& b) {
    return static_cast<uint32_t>(a.rank) < static_cast<uint32_t>(b.rank);
  });
  // Each index here passed the lookup in the first loop, so no address is 0. Column pointers are
  // absolute and stay right when a row moves.
  for (uint32_t i = 0; i < rows.size(); ++i)
    *StatsStoredRow(manager, 0, i) = rows[i];
}

void ListStatsRows(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter<"ListStatsRows">();
  // The diagnostic print of every row prints nothing in this build.
  (void)manager;
}

void OnOwnStatsReadDone(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> /*task*/) {
  vdk::guest::Enter<"OnOwnStatsReadDone">();
  manager->own_results_ready = 1;
  // An around-user request waits for the own read to finish; its saved tag and row counts now
  // start the page read.
  if (manager->around_user_pending != 0) {
    ReadLeaderboardPage(manager, 0, manager->around_user_tag, 0, manager->around_user_rows,
                        manager->around_user_rows_above);
  }
}

void OnPageReadDone(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> task) {
  vdk::guest::Enter<"OnPageReadDone">();
  // Without a task the previous delivered_rows stays.
  if (task.address() != 0) manager->delivered_rows = static_cast<uint32_t>(task->result);
  CloseStatsPageEnumeration(manager);
  manager->around_user_pending = 0;
  manager->busy = 0;
}

void OnFriendsReadDone(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> task) {
  vdk::guest::Enter<"OnFriendsReadDone">();
  if (task.address() != 0) manager->delivered_rows = static_cast<uint32_t>(task->result);
  // The sort runs before busy is cleared, so the row count stays 0 until the rows are in order and
  // skipped_rows is final.
  vdk::guest::CallMethod<void(uint32_t)>(kStatsSortFriendsSlot, manager.address());
  manager->busy = 0;
}

void CloseStatsPageEnumeration(GuestPtr<StatsManager> manager) {
  stats_links::CloseHandle(manager->page_enumeration);
  // Cleared so a later close doesn't pass on the same handle again; both the completion and the
  // cancel come through here.
  manager->page_enumeration = 0;
}

void StartReadTask(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> task) {
  vdk::guest::Enter<"StartReadTask">();
  // The id is stored before the task is handed over, so CancelStatsRead has it from the moment the
  // task can run.
  manager->read_task_id = static_cast<uint32_t>(task->id);
  stats_links::AddPlatformTask(task);
}

void CancelStatsRead(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter<"CancelStatsRead">();
  stats_links::CancelPlatformTask(manager->read_task_id);
  CloseStatsPageEnumeration(manager);
  manager->around_user_pending = 0;
  manager->busy = 0;
  // GetOwnViewRating returns 0 from here until another own read completes.
  manager->own_results_ready = 0;
}

void UpdateStatsManager(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter<"UpdateStatsManager">();
  // Equal first and last pointers mean an empty queue. Both steps go through the method table and
  // are tried again on every update while their condition holds.
  if (manager->write_queue_first != manager->write_queue_last) {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(
        kStatsFlushWriteSlot, manager.address(), static_cast<uint32_t>(kSignIn->active_user_index));
  }
  if (manager->session_flush_pending != 0) {
    vdk::guest::CallMethod<uint32_t(uint32_t)>(kStatsFlushSessionSlot, manager.address());
  }
}

bool FlushSessionStats(GuestPtr<StatsManager> manager) {
  vdk::guest::Enter<"FlushSessionStats">();
  const uint32_t session = stats_links::GameSession();
  if (session == 0 || !stats_links::SessionStarted(session)) return false;
  if (!stats_links::EndSession(session)) {
    // The session couldn't be ended yet; the mark makes UpdateStatsManager call this again.
    manager->session_flush_pending = 1;
    return false;
  }
  manager->session_flush_pending = 0;
  const uint32_t task = stats_links::NewFlushSessionStatsTask(stats_links::SessionHandle(session));
  if (task == 0) {
    VDK_LOG_WARN(stats_links::StatsLog(), "statistics: no memory for the session flush task");
    return false;
  }
  manager->read_task_id = static_cast<uint32_t>(GuestPtr<PlatformTask>(task)->id);
  stats_links::AddPlatformTask(GuestPtr<PlatformTask>(task));
  return true;
}

namespace {

// A request of all ones when the product does not fit in 32 bits.
uint32_t ArrayBytes(uint32_t count, uint32_t size) {
  const uint64_t bytes = uint64_t{count} * size;
  // Without the cap, 357913942 views of 12 bytes would wrap to a request of 8 bytes, and the copy
  // loop would write far beyond it.
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

}  // namespace

void ConstructStatsWriteViews(GuestPtr<StatsWriteViews> object, uint32_t view_count,
                              uint32_t views) {
  vdk::guest::Enter<"ConstructStatsWriteViews">();
  kStats->write_views_methods[0] = vdk::own::kStatsMethods.Address(kStatsWriteViewsDeleteEntry);
  object->methods = kStats.Field(&StatsGlobals::write_views_methods).address();
  object->view_count = view_count;
  // Set before the allocation so that destroying an object whose allocation failed finds no array
  // to free.
  object->views = 0;
  const uint32_t copy = stats_links::AllocBuffer(ArrayBytes(view_count, sizeof(StatsWriteView)));
  if (copy == 0) {
    // Nothing to write: an empty write the flush hands on as zero views.
    VDK_LOG_WARN(stats_links::StatsLog(), "statistics: no memory for a write of {} views",
                 view_count);
    object->view_count = 0;
    return;
  }
  object->views = copy;
  for (uint32_t i = 0; i < view_count; ++i) {
    const StatsWriteView source =
        vdk::guest::At<StatsWriteView>(views + i * sizeof(StatsWriteView));
    StatsWriteView& target = vdk::guest::At<StatsWriteView>(copy + i * sizeof(StatsWriteView));
    target.view_id = source.view_id;
    target.property_count = source.property_count;
    // The source's pointer must not stay in the copy: the destructor frees every nonzero
    // properties pointer, and this one stays 0 on the paths that drop the properties.
    target.properties = 0;
    const uint32_t count = source.property_count;
    if (count > kStatsWriteMaxProperties ||
        (count != 0 && !vdk::guest::Holds<StatsProperty>(source.properties, count))) {
      // More than a write takes, or not in guest memory: the view is written without them.
      VDK_LOG_WARN(stats_links::StatsLog(), "statistics: {} properties of view {} are dropped",
                   count, uint32_t{source.view_id});
      target.property_count = 0;
      continue;
    }
    const uint32_t properties = stats_links::AllocBuffer(ArrayBytes(count, sizeof(StatsProperty)));
    if (properties == 0) {
      VDK_LOG_WARN(stats_links::StatsLog(), "statistics: no memory for {} properties", count);
      target.property_count = 0;
      continue;
    }
    target.properties = properties;
    for (uint32_t p = 0; p < count; ++p) {
      vdk::guest::At<StatsProperty>(properties + p * sizeof(StatsProperty)) =
          vdk::guest::At<StatsProperty>(source.properties + p * sizeof(StatsProperty));
    }
  }
}

void DestroyStatsWriteViews(GuestPtr<StatsWriteViews> object) {
  vdk::guest::Enter<"DestroyStatsWriteViews">();
  const uint32_t views = object->views;
  const uint32_t count = object->view_count;
  // An empty or already destroyed object ends here, because the fields are zeroed at the end.
  if (views == 0 || static_cast<int32_t>(count) <= 0) return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t properties =
        vdk::guest::At<StatsWriteView>(views + i * sizeof(StatsWriteView)).properties;
    if (properties != 0) stats_links::FreeBuffer(properties);
  }
  // The view array goes last, since the property pointers are read from it.
  stats_links::FreeBuffer(views);
  object->views = 0;
  object->view_count = 0;
}

uint32_t DeleteStatsWriteViews(GuestPtr<StatsWriteViews> object, uint32_t flags) {
  vdk::guest::Enter<"DeleteStatsWriteViews">();
  DestroyStatsWriteViews(object);
  // Bit 0 of the flags asks for the object's own memory to be freed: 1 and 3 free it, 0 and 2 only
  // destroy the contents. The returned address is then just a number and must not be read through.
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(object.address());
  return object.address();
}

}  // namespace tavo::frontend::services
