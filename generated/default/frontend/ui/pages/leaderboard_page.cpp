// The leaderboard page (page id 24): the read the front end requested finished (or its waiting
// text cycled), the two tabs, the title box, the headings, up to six result rows around the
// highlighted one between their bars, the scroll marker and the hint lines.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/menu_navigation_records.h"
#include "frontend/menus/storage_api.h"
#include "frontend/menus/storage_records.h"
#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/text/text_store_api.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend/ui/toolkit/ui_toolkit_records.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {
namespace {

// Draws the leaderboard page and completes the read it is waiting for. While kLeaderboardBusy is
// set, DrawLeaderboardPage shows the waiting text until the service is idle; FinishRead then picks
// the highlighted row and clears the flag, and the same call goes on to draw the rows.
// kLeaderboardRow is shared by the bars, the row window and the scroll marker, and -1 means there
// is no row to highlight. It is pulled back into the list before anything is drawn from it.
constexpr uint32_t kSelectedTabColour = 0xFFFFF9CD;
constexpr uint32_t kBoardTextColour = 0xFFFCA12B;
constexpr uint32_t kHeadingColour = 0xFF001C5A;
constexpr uint32_t kWaitingEntry = 152;
// Indexed by tab: the first entry labels the tab that is chosen while the friends-only setting is
// off.
constexpr uint32_t kTabEntries[2] = {144, 145};
constexpr uint32_t kHeadingEntries[3] = {146, 147, 148};
constexpr uint32_t kHintEntries[4] = {149, 150, 151, 35};
constexpr uint32_t kReadFailedError = 0x40000;
constexpr int32_t kTitleBoxCentre = 36;
constexpr uint32_t kWaitingCycleMs = 2000;
constexpr uint32_t kWaitingStepMs = 500;
// Screen rows: the first row's text height, the pitch and the end (six rows); the bars' top in
// sprite units is 37 plus 8 a row.
constexpr int32_t kFirstRowY = 410;
// The rows fall at 410, 490, 570, 650, 730 and 810. A change to the pitch or the end must keep
// kLastScreenRow in step, since the bars and the scrolling rely on it.
constexpr int32_t kRowPitch = 80;
constexpr int32_t kRowsEnd = 890;
constexpr int32_t kLastScreenRow = 5;
constexpr float kBarTop = 37.0f;
constexpr float kBarPitch = 8.0f;
// The rows a finished read is searched through for the player (reads ask for at most 101).
constexpr uint32_t kMostRows = 1024;
constexpr uint32_t kBoardLineBytes = 64;
constexpr uint32_t kWordMask = 0xFFFFFFFFu;

uint32_t Text(size_t field) { return UiFrameText(field); }

// The bar under the rows (0), the bar over them (1) and the scroll marker (2).
uint32_t LeaderboardMaterial(uint32_t which) {
  return *menus::MaterialSlot(kLeaderboardMaterialSlot + which);
}

void DrawBoardText(uint32_t format, std::initializer_list<vdk::crt::VarArg> args, uint32_t colour,
                   float x, float y) {
  vdk::guest::StackLocal<vdk::be_u8[kBoardLineBytes]> line;
  FormatUiLine(line.address(), kBoardLineBytes, format, args);
  DrawUiText(line.address(), colour, x, y);
}

// The read has finished: the highlighted row (the player's, last match winning, when the read was
// centred on the player), the first rank, and a failed read reported.
void FinishRead() {
  const uint32_t n = services::GetLeaderboardRowCount();
  // The count is read as signed, so a value with the top bit set is treated as an empty list.
  if (static_cast<int32_t>(n) < 1) {
    *menus::kLeaderboardRow = -1;
  } else {
    *menus::kLeaderboardRow = 0;
    // The request is used up by the first read that returns rows; an empty result leaves it set.
    if (*menus::kLeaderboardAroundPlayer == 1) {
      *menus::kLeaderboardAroundPlayer = 0;
      // Only the low 32 bits of the ids are compared, on both sides. With no match the highlight
      // stays on row 0.
      const uint32_t own = static_cast<uint32_t>(
          services::GetLocalUserXuid(menus::kStorageState->active_user) & kWordMask);
      const uint32_t rows = n < kMostRows ? n : kMostRows;
      for (uint32_t i = 0; i < rows; ++i) {
        if (static_cast<uint32_t>(services::GetLeaderboardRowXuid(i) & kWordMask) == own) {
          *menus::kLeaderboardRow = static_cast<int32_t>(i);
        }
      }
    }
    *menus::kLeaderboardFirstRank = services::GetLeaderboardRowRank(0);
  }
  *menus::kLeaderboardBusy = 0;
  // Reported after the busy flag is cleared, and whether or not rows arrived.
  if (services::GetLeaderboardReadStatus() != 0) menus::ReportSaveError(kReadFailedError, 0);
}

void DrawWaitingText() {
  const vdk::GuestPtr<UiFrameConstants> c = kUiFrameConstants;
  const uint32_t now = engine::game::kGetTimeMilliseconds();
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 is 0x200,
  // or 512 ms.
  uint32_t elapsed = now - *menus::kLeaderboardRequestTime;
  // Restarting overwrites the request time, which from then on marks the start of the current
  // cycle.
  if (elapsed > kWaitingCycleMs) {
    *menus::kLeaderboardRequestTime = now;
    elapsed = 0;
  }
  // The four formats take turns: 0 to 500 ms shows the first, 501 to 1000 the second, 1001 to 1500
  // the third, and the rest up to 2000 the fourth.
  uint32_t which = 3;
  if (elapsed <= kWaitingStepMs) {
    which = 0;
  } else if (elapsed <= 2 * kWaitingStepMs) {
    which = 1;
  } else if (elapsed <= 3 * kWaitingStepMs) {
    which = 2;
  }
  const uint32_t format =
      Text(offsetof(UiFrameConstants, board_waiting_formats)) + which * kUiFrameFormatBytes;
  // One value serves as both x and y.
  const float at = c->board_waiting_position;
  DrawBoardText(format, {GetFrontEndText(kWaitingEntry)}, kBoardTextColour, at, at);
}

void DrawBar(uint32_t material, int32_t row) {
  const vdk::GuestPtr<UiFrameConstants> c = kUiFrameConstants;
  // Rows past the sixth keep the bar on the last screen row, because the list scrolls under it:
  // row 7 gives r = 5 and a top of 37 + 8 * 5 = 77. Negative rows are not handled here; the
  // callers test for them.
  const int32_t r = row < kLastScreenRow ? row : kLastScreenRow;
  const float rf = static_cast<float>(r);
  render::passes::kDrawScreenSprite(*kCurrentTextView, c->board_bar_left, kBarTop + kBarPitch * rf,
                                    c->board_bar_right, kBarPitch * rf + c->board_bar_bottom,
                                    c->board_bar_uv[0], c->board_bar_uv[1], c->board_bar_uv[2],
                                    c->board_bar_uv[3], material);
}

}  // namespace

// The flag is cleared while the page is being drawn, so this can still return true after the
// service has gone idle.
bool IsLeaderboardReadPending() {
  vdk::guest::Enter<"IsLeaderboardReadPending">();
  return *menus::kLeaderboardBusy != 0;
}

void DrawLeaderboardPage() {
  vdk::guest::Enter<"DrawLeaderboardPage">();
  const vdk::GuestPtr<UiFrameConstants> c = kUiFrameConstants;
  if (*menus::kLeaderboardBusy != 0) {
    if (!services::IsLeaderboardIdle()) {
      DrawWaitingText();
    } else {
      FinishRead();
    }
  }

  const uint32_t selected = Text(offsetof(UiFrameConstants, board_selected_format));
  const uint32_t plain = Text(offsetof(UiFrameConstants, board_plain_format));
  const bool friends = *menus::kLeaderboardFriendsOnly != 0;
  for (uint32_t tab = 0; tab < 2; ++tab) {
    // With friends off, tab 0 gives true != false and is chosen; with friends on, tab 1 gives
    // false != true and is chosen.
    const bool chosen = (tab == 0) != friends;
    DrawBoardText(chosen ? selected : plain, {GetFrontEndText(kTabEntries[tab])},
                  chosen ? kSelectedTabColour : kBoardTextColour, c->board_tab_x[tab],
                  c->board_tab_y);
  }
  DrawPageTitleBox(kTitleBoxCentre);

  // Counted after FinishRead, so rows that have just arrived are drawn in this same call.
  const int32_t n = static_cast<int32_t>(services::GetLeaderboardRowCount());
  if (*menus::kLeaderboardRow != -1) {
    // A row past a list that shrank is pulled back to the last row.
    if (!(*menus::kLeaderboardRow < n)) *menus::kLeaderboardRow = n - 1;
    // Tested again because an empty list has just turned the row into -1. This bar is drawn before
    // the texts so that they lie on top of it.
    if (*menus::kLeaderboardRow >= 0) DrawBar(LeaderboardMaterial(0), *menus::kLeaderboardRow);
  }
  for (uint32_t i = 0; i < 3; ++i) {
    DrawBoardText(plain, {GetFrontEndText(kHeadingEntries[i])}, kHeadingColour,
                  c->board_heading_x[i], c->board_heading_y);
  }

  const int32_t row = *menus::kLeaderboardRow;
  if (row != -1) {
    const uint32_t number = Text(offsetof(UiFrameConstants, board_number_format));
    const uint32_t name = Text(offsetof(UiFrameConstants, board_name_format));
    // Rows 0 to 5 show the list from its start. From there on the window follows the highlight:
    // row 8 starts at index 3 and lands on the sixth line, where DrawBar puts its bar.
    int32_t index = row < kLastScreenRow + 1 ? 0 : row - kLastScreenRow;
    for (int32_t y = kFirstRowY; y < kRowsEnd && index < n; y += kRowPitch, ++index) {
      const uint32_t i = static_cast<uint32_t>(index);
      const float fy = static_cast<float>(y);
      DrawBoardText(number, {services::GetLeaderboardRowRank(i)}, kBoardTextColour,
                    c->board_column_x[0], fy);
      DrawBoardText(name, {services::GetLeaderboardRowGamertag(i)}, kBoardTextColour,
                    c->board_column_x[1], fy);
      DrawBoardText(number,
                    {static_cast<uint32_t>(services::GetLeaderboardRowScore(i) & kWordMask)},
                    kBoardTextColour, c->board_column_x[2], fy);
    }
  }
  if (row >= 0) {
    DrawBar(LeaderboardMaterial(1), row);
    // A list of one row would divide by zero, so it uses a fixed offset. Otherwise the marker
    // moves in proportion: in a list of 11, row 0 gives 0, row 5 half the track length and row 10
    // all of it.
    const float offset = n < 2 ? float{c->board_track_start}
                               : static_cast<float>(row) * (c->board_track_length /
                                                            static_cast<float>(n - 1));
    const UiSpriteRect& m = c->board_marker;
    render::passes::kDrawScreenSprite(*kCurrentTextView, m.left, m.top + offset, m.right,
                                      m.bottom + offset, m.u_left, m.u_right, m.v_top,
                                      m.v_bottom, LeaderboardMaterial(2));
  }
  // Drawn in every state of the page, also while a read is pending or the list is empty.
  for (uint32_t i = 0; i < 4; ++i) {
    DrawBoardText(plain, {GetFrontEndText(kHintEntries[i])}, kBoardTextColour, c->board_hint_x[i],
                  c->board_hint_y);
  }
}

}  // namespace tavo::frontend::ui
