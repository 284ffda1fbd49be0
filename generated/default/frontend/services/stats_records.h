// The level play record, the statistics rows, the statistics manager and the leaderboard reads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::services {

// ---- the level play record ----

// The record of the level being played, reported through the online glue when it ends.
struct LevelPlayRecord {
  vdk::be_u32 progress;      // +0 last progress value; 0 at every begin
  vdk::be_s32 level_index;   // +4 -1 before the first begin
  vdk::be_u32 level_name;    // +8 owned zero-terminated copy (operator new), 0 when empty
  vdk::be_u32 event_count;   // +12
  vdk::be_u64 play_time_ms;  // +16
  vdk::be_u64 resume_tick;   // +24 tick (ms) of the begin or the last resume
  vdk::be_u32 end_state;     // +32 0, 1 or 2; set only by the end
  vdk::Pad<4> tail;          // +36
};
VDK_RECORD_SIZE(LevelPlayRecord, 40);
VDK_RECORD_OFFSET(LevelPlayRecord, play_time_ms, 16);
VDK_RECORD_OFFSET(LevelPlayRecord, end_state, 32);

// The game's one level play record.
inline constexpr vdk::GuestPtr<LevelPlayRecord> kCurrentLevelPlay{0x82874F20};

inline constexpr uint32_t kLevelPlayLineSize = 128;
inline constexpr uint32_t kLevelPlayStateCount = 3;
inline constexpr uint32_t kLevelPlayTextSize = 32;
// The longest level name the record copies.
inline constexpr uint32_t kLevelNameMax = 255;

// ---- the console's statistics records ----

inline constexpr uint32_t kStatsQueryMaxColumns = 64;

// The statistics query of a read: a view and its columns.
struct StatsQuery {
  vdk::be_u32 view_id;                         // +0
  vdk::be_u32 column_count;                    // +4
  vdk::be_u16 column_ids[kStatsQueryMaxColumns];  // +8
};
VDK_RECORD_SIZE(StatsQuery, 136);

// A typed value: one type byte, then the 8-byte value (or a pointer in its first word).
struct StatsValue {
  vdk::be_u8 type;    // +0
  vdk::Pad<7> pad;    // +1
  vdk::be_u64 value;  // +8
};
VDK_RECORD_SIZE(StatsValue, 16);

struct StatsColumn {
  vdk::be_u16 column_id;  // +0
  vdk::Pad<6> pad;        // +2
  StatsValue value;       // +8
};
VDK_RECORD_SIZE(StatsColumn, 24);

struct StatsRow {
  vdk::be_u64 xuid;          // +0
  vdk::be_u32 rank;          // +8 0 = unranked
  vdk::Pad<4> pad;           // +12
  vdk::be_s64 rating;        // +16
  char gamertag[16];         // +24
  vdk::be_u32 column_count;  // +40
  vdk::be_u32 columns;       // +44 StatsColumn array
};
VDK_RECORD_SIZE(StatsRow, 48);
VDK_RECORD_OFFSET(StatsRow, gamertag, 24);
VDK_RECORD_OFFSET(StatsRow, columns, 44);

struct StatsResultsView {
  vdk::be_u32 view_id;     // +0
  vdk::be_u32 total_rows;  // +4 rows of the whole view
  vdk::be_u32 row_count;   // +8 rows in this result
  vdk::be_u32 rows;        // +12 StatsRow array
};
VDK_RECORD_SIZE(StatsResultsView, 16);

struct StatsResults {
  vdk::be_u32 view_count;  // +0
  vdk::be_u32 views;       // +4 StatsResultsView array
};
VDK_RECORD_SIZE(StatsResults, 8);

// A property of a statistics write.
struct StatsProperty {
  vdk::be_u32 property_id;  // +0
  vdk::Pad<4> pad;          // +4
  StatsValue value;         // +8
};
VDK_RECORD_SIZE(StatsProperty, 24);

// Views of one statistics write and properties of one view the write copies, as many as the
// console's write takes.
inline constexpr uint32_t kStatsWriteMaxViews = 64;
inline constexpr uint32_t kStatsWriteMaxProperties = 64;

// A view of a statistics write.
struct StatsWriteView {
  vdk::be_u32 view_id;         // +0
  vdk::be_u32 property_count;  // +4
  vdk::be_u32 properties;      // +8 StatsProperty array
};
VDK_RECORD_SIZE(StatsWriteView, 12);

// A queued statistics write: its own copy of the view records and their property arrays.
struct StatsWriteViews {
  vdk::be_u32 methods;     // +0 slot 0: deleting destructor
  vdk::be_u32 views;       // +4 StatsWriteView array (platform buffer)
  vdk::be_u32 view_count;  // +8
};
VDK_RECORD_SIZE(StatsWriteViews, 12);

// ---- the statistics manager ----

struct StatsManager {
  vdk::be_u32 methods;                 // +0
  vdk::be_u32 own_results_ready;       // +4
  vdk::be_u32 busy;                    // +8 a page or friends read in flight
  vdk::be_u32 write_busy;              // +12
  vdk::be_s32 view_id;                 // +16 -1 at construction
  vdk::be_u32 column_count;            // +20
  StatsQuery query;                    // +24
  vdk::be_u32 write_queue_first;       // +160 StatsWriteViews pointers
  vdk::be_u32 write_queue_last;        // +164
  vdk::be_u32 write_queue_end;         // +168
  vdk::be_u32 results;                 // +172 StatsResults (platform buffer) or 0
  vdk::be_u32 around_user_pending;     // +176
  vdk::be_u32 around_user_tag;         // +180
  vdk::be_u32 around_user_rows;        // +184
  vdk::be_u32 around_user_rows_above;  // +188
  vdk::be_u32 skipped_rows;            // +192
  vdk::be_u32 delivered_rows;          // +196
  vdk::be_u32 parked_flag;             // +200
  vdk::be_u32 parked_start;            // +204
  vdk::be_u32 parked_tag;              // +208
  vdk::be_u32 parked_rows;             // +212
  vdk::be_u32 read_task_id;            // +216
  vdk::be_u32 session_flush_pending;   // +220 the class's own words
  vdk::be_u32 results_size;            // +224 bytes of the results buffer (bounds every walk)
  vdk::be_u32 page_enumeration;        // +228 the enumeration of the last page read, 0 when none
};
VDK_RECORD_SIZE(StatsManager, 232);
VDK_RECORD_OFFSET(StatsManager, query, 24);
VDK_RECORD_OFFSET(StatsManager, results, 172);
VDK_RECORD_OFFSET(StatsManager, session_flush_pending, 220);

// The manager's method table slots.
inline constexpr uint32_t kStatsDeleteSlot = 0;        // (mgr, flags) -> mgr
inline constexpr uint32_t kStatsReloadSlot = 1;        // (mgr)
inline constexpr uint32_t kStatsUpdateSlot = 2;        // (mgr)
inline constexpr uint32_t kStatsClearResultsSlot = 3;  // (mgr)
inline constexpr uint32_t kStatsFlushSessionSlot = 4;  // (mgr) -> bool
inline constexpr uint32_t kStatsFlushWriteSlot = 5;    // (mgr, user) -> bool
inline constexpr uint32_t kStatsReadPageSlot = 6;      // (mgr, start, tag, pivot, rows, above)
inline constexpr uint32_t kStatsReadFriendsSlot = 7;   // (mgr, ignored, user, max rows)
inline constexpr uint32_t kStatsRowCountSlot = 8;      // (mgr) -> u32
inline constexpr uint32_t kStatsRowGamertagSlot = 9;   // (mgr, row) -> text
inline constexpr uint32_t kStatsRowRankSlot = 10;      // (mgr, row) -> u32
inline constexpr uint32_t kStatsRowScoreSlot = 11;     // (mgr, row) -> s64
inline constexpr uint32_t kStatsSortFriendsSlot = 12;  // (mgr)
inline constexpr uint32_t kStatsListRowsSlot = 13;     // (mgr)
inline constexpr uint32_t kStatsReadOwnSlot = 14;      // (mgr, synchronous) -> bool
inline constexpr uint32_t kStatsOwnRatingSlot = 15;    // (mgr, ignored, view) -> s64
inline constexpr uint32_t kStatsManagerSlotCount = 16;

// Own entries: the manager's slots, then the write views' deleting destructor and the
// completion methods the reads and the write attach to their tasks.
inline constexpr uint32_t kStatsWriteViewsDeleteEntry = 16;
inline constexpr uint32_t kStatsOwnReadDoneEntry = 17;
inline constexpr uint32_t kStatsPageReadDoneEntry = 18;
inline constexpr uint32_t kStatsFriendsReadDoneEntry = 19;
inline constexpr uint32_t kStatsWriteDoneEntry = 20;

// The statistics' placed globals: the method tables and the level play record's game texts.
struct StatsGlobals {
  vdk::be_u32 manager_methods[kStatsManagerSlotCount];                 // +0
  vdk::be_u32 write_views_methods[1];                                  // +64
  vdk::be_u32 texts_installed;                                         // +68
  vdk::be_f64 seconds_divisor;                                         // +72
  char begin_key[kLevelPlayTextSize];                                  // +80
  char report_key[kLevelPlayTextSize];                                 // +112
  char report_format[kLevelPlayTextSize];                              // +144
  char state_names[kLevelPlayStateCount][kLevelPlayTextSize];          // +176
  char empty_text[4];                                                  // +272
  char no_state_text[kLevelPlayTextSize];                              // +276
  char report_line[kLevelPlayLineSize + 4];                            // +308 always terminated
};
VDK_RECORD_SIZE(StatsGlobals, 440);

inline constexpr vdk::GuestPtr<StatsGlobals> kStats{placed::kStatsGlobals.first};
static_assert(sizeof(StatsGlobals) <= placed::kStatsGlobals.size);

}  // namespace tavo::frontend::services
