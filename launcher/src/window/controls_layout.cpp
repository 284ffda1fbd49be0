// The Controls page inside the layout pass: the tab buttons, then the Keyboard tab (layout choice,
// column headings, key rows in groups, help) or the Controller tab (status, restore, help,
// controller rows in groups). Grouped rows stand in two columns of about equal height.
#include <algorithm>
#include <vector>

#include "app_state.h"
#include "localized_text.h"
#include "window/key_names.h"
#include "window/layout.h"

namespace tavo::launcher {
namespace {

// One row: a label and up to two buttons. Keyboard rows fill both cells; controller rows leave the
// second null, and the placement loop skips it.
struct BindingEntry {
  HWND label = nullptr;
  HWND cells[2] = {nullptr, nullptr};
};

struct BindingGroup {
  HWND heading = nullptr;
  std::vector<BindingEntry> entries;
};

// Converts a design length to the window's scale; every fixed distance here goes through it.
int S(int length) {
  return Scale(g_app_state.window, length);
}

// Looks the heading up without inserting, and gives null for a group that has no heading window.
HWND HeaderOf(const std::map<std::wstring, HWND>& headers, const std::wstring& id) {
  const auto found = headers.find(id);
  return found == headers.end() ? nullptr : found->second;
}

// Places the groups in two columns from `start_y`; returns the lower column bottom.
int LayoutBindingGroups(LayoutPass& pass, const std::vector<BindingGroup>& groups, int start_y,
                        int cells, int cell_width) {
  const WindowState& w = g_app_state.window;
  const int column = (pass.contentWidth - S(24)) / 2;
  // What remains after each cell and the gap before it. Unscaled, a column of 400 with one cell of
  // 190 leaves 400 - 196 = 204; the cell then starts at 210 and ends exactly at 400.
  const int label_width = column - cells * (cell_width + S(6));
  if (groups.empty()) return start_y;

  // Heights are worked out before anything is placed, because the split needs all of them. The
  // sums must use the same row heights and gaps (4, 3 and 8) as the placement loop, or the columns
  // no longer balance.
  std::vector<int> heights;
  for (const BindingGroup& group : groups) {
    int height = MeasureTextHeight(group.heading, w.fontSemibold, column) + S(4);
    for (const BindingEntry& entry : group.entries) {
      height +=
          std::max(pass.rowHeight, MeasureTextHeight(entry.label, w.fontNormal, label_width)) +
          S(3);
    }
    heights.push_back(height + S(8));
  }

  // The first split whose larger side is the smallest; ties keep the smaller index.
  int total = 0;
  for (int h : heights)
    total += h;
  size_t split = 0;
  int best = total;
  int left = 0;
  // Here left is the height of the groups before i, and i may equal the group count, which puts
  // all in the left column. Heights 100, 60, 50 (total 210) give larger sides 210, 110, 160, 210,
  // so split is 1: the first group stands left, the other two right. For 50, 50, 50 the splits 1
  // and 2 tie at 100 and 1 stays.
  for (size_t i = 0; i <= groups.size(); ++i) {
    const int larger = std::max(left, total - left);
    if (i == 0 || larger < best) {
      best = larger;
      split = i;
    }
    if (i < groups.size()) left += heights[i];
  }

  // Each column keeps its own running y, so groups stay in model order within a column.
  int column_y[2] = {start_y, start_y};
  for (size_t g = 0; g < groups.size(); ++g) {
    const int side = g < split ? 0 : 1;
    const int x = pass.margin + (side == 0 ? 0 : column + S(24));
    int& y = column_y[side];
    const int heading_height = MeasureTextHeight(groups[g].heading, w.fontSemibold, column);
    PlacePageControl(pass, groups[g].heading, x, y, column, heading_height);
    y += heading_height + S(4);
    for (const BindingEntry& entry : groups[g].entries) {
      const int label_height = MeasureTextHeight(entry.label, w.fontNormal, label_width);
      // A label that wraps makes its row taller, and the shorter part is centred. With a row
      // height of 26 and a label of 40, the row is 40 and the buttons sit 7 lower.
      const int row = std::max(pass.rowHeight, label_height);
      PlacePageControl(pass, entry.label, x, y + std::max(0, (row - label_height) / 2), label_width,
                       label_height);
      for (int j = 0; j < cells; ++j) {
        if (entry.cells[j] == nullptr) continue;
        PlacePageControl(pass, entry.cells[j], x + label_width + S(6) + j * (cell_width + S(6)),
                         y + (row - pass.rowHeight) / 2, cell_width, pass.rowHeight);
      }
      y += row + S(3);
    }
    y += S(8);
  }
  // The result includes the gap of 8 after the last group, so a caller can place the next control
  // there directly.
  return std::max(column_y[0], column_y[1]);
}

int LayoutControllerTab(LayoutPass& pass, int y) {
  const SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  // Both tabs share one page, so each tab's layout hides the controls of the other.
  pass.hidden.insert(w.keyboardTabControls.begin(), w.keyboardTabControls.end());
  // Leaves room for the restore button (200) and a gap of 12. With a content width of 824 the
  // status gets 612 and the button starts at 624.
  const int status_width = pass.contentWidth - S(12) - S(200);
  const int status_height = MeasureTextHeight(w.padStatus, w.fontNormal, status_width);
  PlacePageControl(pass, w.padStatus, pass.margin, CentredInRow(pass, y, status_height),
                   status_width, status_height);
  // The button is one unit taller than the row at the top and at the bottom, which keeps it
  // centred on the row.
  PlacePageControl(pass, w.restorePadButton, pass.margin + pass.contentWidth - S(200), y - S(1),
                   S(200), pass.rowHeight + S(2));
  y += std::max(status_height, pass.rowHeight) + S(8);
  const int help_height = MeasureTextHeight(w.padHelp, w.fontNormal, pass.contentWidth);
  PlacePageControl(pass, w.padHelp, pass.margin, y, pass.contentWidth, help_height);

  std::vector<BindingGroup> groups;
  for (const TextPair& record : state.model.padGroups) {
    BindingGroup group;
    group.heading = HeaderOf(w.padGroupHeaders, record.first);
    // Groups follow the order of padGroups and rows the order of padActions. A row whose group is
    // not listed in padGroups is not placed here.
    for (const PadActionEntry& row : state.model.padActions) {
      if (row.group == record.first) group.entries.push_back({row.labelWindow, {row.button}});
    }
    // A group without rows hides its heading, so no title stands over an empty space.
    if (group.entries.empty()) {
      pass.hidden.insert(group.heading);
    } else {
      groups.push_back(std::move(group));
    }
  }
  return LayoutBindingGroups(pass, groups, y + help_height + S(12), 1, S(190));
}

// The width of the key cells: 96, or wider when a name of the key table would not fit a key
// button with a margin of 8 on each side, so no key name is clipped. The action column keeps at
// least 96.
int KeyCellWidth(const LayoutPass& pass) {
  const SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  // The names are measured with the font selected into the window's device context. The previous
  // font goes back before the release, as GDI expects.
  HDC dc = GetDC(w.mainWindow);
  HGDIOBJ previous = SelectObject(dc, w.fontNormal);
  int widest = 0;
  for (const KeyNameEntry& key : state.model.keyNames) {
    // Must be the same text that RefreshKeyRows writes on the buttons, otherwise the measured
    // width does not fit what is shown.
    const std::wstring text = LocalizeText(KeyDisplayName(key.id));
    RECT bounds = {0, 0, 0, 0};
    // DT_CALCRECT only fills in the rectangle; nothing is drawn.
    DrawTextW(dc, text.c_str(), -1, &bounds, DT_CALCRECT | DT_SINGLELINE);
    widest = std::max(widest, static_cast<int>(bounds.right));
  }
  SelectObject(dc, previous);
  ReleaseDC(w.mainWindow, dc);
  const int column = (pass.contentWidth - S(24)) / 2;
  // The cap that leaves 96 for the action text beside two cells and their gaps. Unscaled, a
  // content width of 824 gives a column of 400 and a cap of (400 - 96) / 2 - 6 = 146. A widest
  // name of 120 then gives cells of 136, and one of 150 is held at 146.
  const int widest_cell = std::max(S(96), (column - S(96)) / 2 - S(6));
  return std::min(widest_cell, std::max(S(96), widest + S(16)));
}

int LayoutKeyboardTab(LayoutPass& pass, int y) {
  const SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  pass.hidden.insert(w.controllerTabControls.begin(), w.controllerTabControls.end());
  const int label_height = MeasureTextHeight(w.layoutLabel, w.fontNormal, S(70));
  PlacePageControl(pass, w.layoutLabel, pass.margin, CentredInRow(pass, y, label_height), S(70),
                   label_height);
  // The height given to a drop-down combo box includes its opened list; the extra 120 is room for
  // that list.
  PlacePageControl(pass, w.layoutCombo, pass.margin + S(70) + S(8), y, S(240),
                   pass.rowHeight + S(120));
  PlacePageControl(pass, w.restoreKeysButton, pass.margin + pass.contentWidth - S(200), y - S(1),
                   S(200), pass.rowHeight + S(2));

  const int column = (pass.contentWidth - S(24)) / 2;
  const int cell = KeyCellWidth(pass);
  // Same formula as label_width in LayoutBindingGroups with two cells. The headings line up with
  // the rows below only while both agree, and so do the gaps in xs.
  const int action_width = column - 2 * (cell + S(6));
  const int widths[6] = {action_width, cell, cell, action_width, cell, cell};
  const int xs[6] = {pass.margin,
                     pass.margin + action_width + S(6),
                     pass.margin + action_width + S(6) + (cell + S(6)),
                     pass.margin + column + S(24),
                     pass.margin + column + S(24) + action_width + S(6),
                     pass.margin + column + S(24) + action_width + S(6) + (cell + S(6))};
  const int heads_y = y + pass.rowHeight + S(12);
  // All six headings take the height of the tallest, so the rule under them clears a heading that
  // wraps.
  int head_height = 0;
  for (int i = 0; i < 6; ++i)
    head_height =
        std::max(head_height, MeasureTextHeight(w.keyColumnHeads[i], w.fontSemibold, widths[i]));
  for (int i = 0; i < 6; ++i)
    PlacePageControl(pass, w.keyColumnHeads[i], xs[i], heads_y, widths[i], head_height);
  const int rule_y = heads_y + head_height + S(4);
  PlacePageControl(pass, w.keysRule, pass.margin, rule_y, pass.contentWidth, S(2));

  std::vector<BindingGroup> groups;
  for (const TextPair& record : state.model.keyGroups) {
    BindingGroup group;
    group.heading = HeaderOf(w.keyGroupHeaders, record.first);
    for (const KeyInputEntry& row : state.model.keyInputs) {
      if (row.group != record.first) continue;
      // Rows with this flag get no place on the page. Their three windows are hidden explicitly,
      // and a group made up only of such rows loses its heading too.
      if (row.firstFlag) {
        pass.hidden.insert({row.labelWindow, row.keyButton, row.secondKeyButton});
      } else {
        group.entries.push_back({row.labelWindow, {row.keyButton, row.secondKeyButton}});
      }
    }
    if (group.entries.empty()) {
      pass.hidden.insert(group.heading);
    } else {
      groups.push_back(std::move(group));
    }
  }
  const int bottom = LayoutBindingGroups(pass, groups, rule_y + S(8), 2, cell);
  const int help_height = MeasureTextHeight(w.keyHelp, w.fontNormal, pass.contentWidth);
  PlacePageControl(pass, w.keyHelp, pass.margin, bottom, pass.contentWidth, help_height);
  return bottom + help_height;
}

}  // namespace

// The tab buttons appear on both tabs; the chosen tab's content starts 28 + 12 = 40 units below
// the page start. Returns the bottom of that content.
int LayoutControlsPage(LayoutPass& pass, int page_start) {
  const WindowState& w = g_app_state.window;
  PlacePageControl(pass, w.keyboardTabButton, pass.margin, page_start, S(130), S(28));
  PlacePageControl(pass, w.controllerTabButton, pass.margin + S(130) + S(6), page_start, S(130),
                   S(28));
  const int y = page_start + S(28) + S(12);
  return w.controlsTab == kControllerTab ? LayoutControllerTab(pass, y)
                                         : LayoutKeyboardTab(pass, y);
}

}  // namespace tavo::launcher
