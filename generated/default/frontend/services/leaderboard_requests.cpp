// The front end's leaderboard reads: a page from a rank, around the user, the friends; the cancel.
#include <vdk/guest/guest.h>

#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/services/stats_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

namespace {

// The one column the game's leaderboard pages show.
inline constexpr uint16_t kShownColumn = 4;

// Stores the view and the count twice, on the manager and in the query, and both places must
// agree. The three Request functions below call it before their slot, which takes no view or
// columns itself.
void FillShownColumn(GuestPtr<StatsManager> m, uint32_t view_id) {
  m->view_id = static_cast<int32_t>(view_id);
  m->column_count = 1;
  m->query.view_id = view_id;
  m->query.column_count = 1;
  m->query.column_ids[0] = kShownColumn;
}

}  // namespace

void SetStatsRequest(GuestPtr<StatsManager> request, uint32_t view_id, uint32_t column_count,
                     uint32_t column_ids) {
  vdk::guest::Enter<"SetStatsRequest">();
  // The query holds 64 columns: ids past them are not copied, and the query the
  // console reads claims no more ids than it holds.
  const uint32_t copied =
      column_count < kStatsQueryMaxColumns ? column_count : kStatsQueryMaxColumns;
  request->view_id = static_cast<int32_t>(view_id);
  // The manager keeps the count as asked while the query gets the limited one: 70 ids leave 70
  // here and 64 in the query.
  request->column_count = column_count;
  request->query.view_id = view_id;
  request->query.column_count = copied;
  for (uint32_t i = 0; i < copied; ++i) {
    // The ids lie 4 bytes apart in big-endian guest memory, so i = 2 reads column_ids + 8. Each is
    // narrowed to 16 bits, which means an id must fit in 65535 to survive the copy.
    request->query.column_ids[i] =
        static_cast<uint16_t>(vdk::guest::At<vdk::be_u32>(column_ids + 4 * i));
  }
}

void RequestLeaderboardRead(uint32_t view_id, uint32_t start_rank, uint32_t row_count) {
  vdk::guest::Enter<"RequestLeaderboardRead">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return;
  FillShownColumn(m, view_id);
  // The zeros are the pivot flag and the rows above, so the page runs from start_rank and not
  // around the user. The slot's answer is dropped.
  CallStatsSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kStatsReadPageSlot, m, start_rank, GetActiveUserIndex(), 0u, row_count, 0u);
}

void RequestLeaderboardAroundUser(uint32_t view_id, uint32_t row_count) {
  vdk::guest::Enter<"RequestLeaderboardAroundUser">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return;
  FillShownColumn(m, view_id);
  // Same slot as the read from a rank, but the pivot flag is 1 and the start rank is fixed at 1.
  CallStatsSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kStatsReadPageSlot, m, 1u, GetActiveUserIndex(), 1u, row_count, 0u);
}

void RequestFriendsLeaderboard(uint32_t view_id, uint32_t ignored, uint32_t max_rows) {
  vdk::guest::Enter<"RequestFriendsLeaderboard">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return;
  FillShownColumn(m, view_id);
  // Despite its name, ignored is handed to the slot, in the place where ReadFriendsLeaderboard
  // puts pass_through.
  CallStatsSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kStatsReadFriendsSlot, m, ignored,
                                                                  GetActiveUserIndex(), max_rows);
}

void CancelLeaderboardRead() {
  vdk::guest::Enter<"CancelLeaderboardRead">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() != 0) CancelStatsRead(m);
}

}  // namespace tavo::frontend::services
