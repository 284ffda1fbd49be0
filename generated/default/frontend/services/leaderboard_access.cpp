// The leaderboard facade of the UI: row queries, reads and writes on the statistics manager.
#include <vdk/guest/guest.h>

#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/services/stats_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

// Puts the UI's leaderboard calls in front of a single statistics manager, which each function
// fetches anew and tests for address 0 before using it. Without a manager the two idle tests
// answer true, so a caller waiting for idle is not held up, while the other queries answer 0 and
// reads and writes give false or do nothing. A read first stores its view and columns in the
// manager and then calls a slot that works from them. The row getters pass the row number on
// unchanged.
bool IsLeaderboardIdle() {
  vdk::guest::Enter<"IsLeaderboardIdle">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  return m.address() == 0 || m->busy == 0;
}

uint32_t GetLeaderboardRowCount() {
  vdk::guest::Enter<"GetLeaderboardRowCount">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return 0;
  // The first uint32_t of the slot's signature is the manager itself, so this slot takes no
  // further argument.
  return CallStatsSlot<uint32_t(uint32_t)>(kStatsRowCountSlot, m);
}

// A result of 0 may simply mean that there is no manager. The row is not compared with
// GetLeaderboardRowCount here.
uint32_t GetLeaderboardRowGamertag(uint32_t row) {
  vdk::guest::Enter<"GetLeaderboardRowGamertag">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return 0;
  return CallStatsSlot<uint32_t(uint32_t, uint32_t)>(kStatsRowGamertagSlot, m, row);
}

uint32_t GetLeaderboardRowRank(uint32_t row) {
  vdk::guest::Enter<"GetLeaderboardRowRank">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return 0;
  return CallStatsSlot<uint32_t(uint32_t, uint32_t)>(kStatsRowRankSlot, m, row);
}

int64_t GetLeaderboardRowScore(uint32_t row) {
  vdk::guest::Enter<"GetLeaderboardRowScore">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return 0;
  // The signature must name int64_t as its result, or the upper half of a large score would be
  // lost.
  return CallStatsSlot<int64_t(uint32_t, uint32_t)>(kStatsRowScoreSlot, m, row);
}

uint64_t GetLeaderboardRowXuid(uint32_t row) {
  vdk::guest::Enter<"GetLeaderboardRowXuid">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  // The id comes from GetStatsRowXuid and not from a direct slot call. ShowLeaderboardRowGamerCard
  // takes 0 from the same helper as nothing to show.
  return m.address() == 0 ? 0 : GetStatsRowXuid(m, row);
}

uint32_t GetLeaderboardDeliveredRows() {
  vdk::guest::Enter<"GetLeaderboardDeliveredRows">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  // This count is read from a field, whereas GetLeaderboardRowCount asks a slot, so the two should
  // not be swapped for each other.
  return m.address() == 0 ? 0 : static_cast<uint32_t>(m->delivered_rows);
}

uint32_t GetLeaderboardReadStatus() {
  vdk::guest::Enter<"GetLeaderboardReadStatus">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  // Gives 1 only when a manager exists and its results field is 0. A missing manager and a nonzero
  // field both give 0, so the caller cannot tell them apart.
  return m.address() != 0 && m->results == 0u ? 1u : 0u;
}

void ShowLeaderboardRowGamerCard(uint32_t row) {
  vdk::guest::Enter<"ShowLeaderboardRowGamerCard">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return;
  const uint64_t xuid = GetStatsRowXuid(m, row);
  // A row whose id is 0 opens no card.
  if (xuid != 0) stats_links::ShowGamerCardOfActiveUser(xuid);
}

void OpenRowGamerCard(uint32_t row) {
  vdk::guest::Enter<"OpenRowGamerCard">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return;
  stats_links::OpenGamerCard(GetStatsRowXuid(m, row));
}

// column_ids is a guest address of 32-bit ids, which SetStatsRequest copies. True means that the
// slot answered exactly 1; another nonzero answer counts as failure.
bool ReadLeaderboard(uint32_t view_id, uint32_t column_count, uint32_t column_ids,
                     uint32_t start_rank, uint32_t extra, uint32_t row_count, uint32_t rows_above,
                     uint32_t pivot_on_user, uint32_t /*context*/) {
  vdk::guest::Enter<"ReadLeaderboard">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return false;
  // The request has to be stored before the slot call, because the slot receives neither the view
  // nor the columns as arguments.
  SetStatsRequest(m, view_id, column_count, column_ids);
  // The slot's order differs from the parameter order: pivot_on_user comes before row_count and
  // rows_above. All of them are uint32_t, so the compiler would not notice a swap.
  return CallStatsSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
             kStatsReadPageSlot, m, start_rank, extra, pivot_on_user, row_count, rows_above) == 1;
}

bool ReadFriendsLeaderboard(uint32_t view_id, uint32_t column_count, uint32_t column_ids,
                            uint32_t pass_through, uint32_t /*ignored*/, uint32_t max_rows,
                            uint32_t /*context*/) {
  vdk::guest::Enter<"ReadFriendsLeaderboard">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return false;
  SetStatsRequest(m, view_id, column_count, column_ids);
  // The active user's index is taken at the moment of the call and sits between pass_through and
  // max_rows.
  return CallStatsSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
             kStatsReadFriendsSlot, m, pass_through, GetActiveUserIndex(), max_rows) == 1;
}

void ReadOwnLeaderboardStats(bool synchronous, uint32_t view_id, uint32_t column_count,
                             uint32_t column_ids, uint32_t /*context*/) {
  vdk::guest::Enter<"ReadOwnLeaderboardStats">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return;
  SetStatsRequest(m, view_id, column_count, column_ids);
  // The slot's answer is dropped, so the caller gets no result from this function. The bool
  // becomes exactly 1 or 0 for the guest call.
  CallStatsSlot<uint32_t(uint32_t, uint32_t)>(kStatsReadOwnSlot, m, synchronous ? 1u : 0u);
}

bool SubmitLeaderboardStats(int32_t view_count, uint32_t views) {
  vdk::guest::Enter<"SubmitLeaderboardStats">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return false;
  // The views are queued first, since the flush slot is given only the manager and the user index.
  // Unlike the page and friends reads, the flush counts any nonzero answer as success.
  QueueStatsWrite(m, view_count, views);
  return CallStatsSlot<uint32_t(uint32_t, uint32_t)>(kStatsFlushWriteSlot, m,
                                                     GetActiveUserIndex()) != 0;
}

bool IsStatsWriteIdle() {
  vdk::guest::Enter<"IsStatsWriteIdle">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  // Writes have their own flag: IsLeaderboardIdle looks at busy and says nothing about a write.
  return m.address() == 0 || m->write_busy == 0;
}

bool FlushLeaderboardSession(uint32_t /*context*/) {
  vdk::guest::Enter<"FlushLeaderboardSession">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return false;
  return CallStatsSlot<uint32_t(uint32_t)>(kStatsFlushSessionSlot, m) != 0;
}

void ListLeaderboardRows() {
  vdk::guest::Enter<"ListLeaderboardRows">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() != 0) CallStatsSlot<void(uint32_t)>(kStatsListRowsSlot, m);
}

int64_t GetLeaderboardOwnRating(uint32_t view_index) {
  vdk::guest::Enter<"GetLeaderboardOwnRating">();
  const GuestPtr<StatsManager> m = stats_links::OnlineStatsManager();
  if (m.address() == 0) return 0;
  // The slot's second argument is fixed at 0 and view_index comes third. A rating of 0 looks the
  // same as having no manager.
  return CallStatsSlot<int64_t(uint32_t, uint32_t, uint32_t)>(kStatsOwnRatingSlot, m, 0u,
                                                              view_index);
}

}  // namespace tavo::frontend::services
