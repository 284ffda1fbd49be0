/*
 * Computes and applies the position of the launcher window's controls, and returns the height they
 * need. LayoutWindow works out scaled metrics, places the header, lets one page method place the
 * current page and report its bottom edge, and then places the footer. Moves are queued in two
 * batches, one for the main window's controls and one for the page's, and applied together at the
 * end. Page methods work in unscrolled window coordinates; PlacePageControl converts them with
 * scrollY and bandTop, so bandTop must be set before a page is laid out.
 */
#include "window/layout.h"

#include <algorithm>
#include <string>

#include "app_state.h"

namespace tavo::launcher {
namespace {

// Both sizes include the terminating zero. Longer text is cut by GetWindowTextW, so only the first
// 2047 characters of a control count towards its measured height.
constexpr int kTextBufferChars = 2048;
constexpr int kButtonTextChars = 128;

// The numbers of one pass, every one already scaled.
struct Metrics {
  int margin;        // M
  int gap;           // G
  int width;         // W
  int column;        // C
  int contentWidth;  // CW
  int textHeight;    // T
  int rowHeight;     // R
};

// Per-page values of the setting-row procedure.
struct RowColumn {
  int x;
  int width;
  int helpWidth;
  int shrink;
  bool helpUnderCheckbox;
  int checkboxGap;
};

int TextHeightOf(HFONT font) {
  const WindowState& w = g_app_state.window;
  HDC dc = GetDC(w.mainWindow);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  // The previous font goes back into the device context before it is released, so the context does
  // not keep hold of a font owned by the window state.
  SelectObject(dc, previous);
  ReleaseDC(w.mainWindow, dc);
  return metrics.tmHeight;
}

// The single-line width of a button's text, '&' markers not counted.
int ButtonTextWidth(HWND button) {
  const WindowState& w = g_app_state.window;
  wchar_t text[kButtonTextChars] = {};
  GetWindowTextW(button, text, kButtonTextChars);
  HDC dc = GetDC(w.mainWindow);
  HGDIOBJ previous = SelectObject(dc, w.fontNormal);
  RECT rect = {0, 0, 0, 0};
  // DT_CALCRECT only measures and draws nothing. DT_NOPREFIX is left out on purpose for the '&'
  // markers, unlike in MeasureTextHeight.
  DrawTextW(dc, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, previous);
  ReleaseDC(w.mainWindow, dc);
  return rect.right;
}

// Places controls for one run of LayoutWindow. It keeps references to the page data, the window
// batch and the metrics, so these must outlive it. The batch has to be a reference because its
// handle can change with each queued move, and LayoutWindow must close the latest one.
class Pass {
 public:
  Pass(LayoutPass& page, HDWP& window_batch, const Metrics& m)
      : page_(page), window_batch_(window_batch), m_(m) {}

  int S(int length) const { return Scale(g_app_state.window, length); }

  void PlaceMain(HWND control, int x, int y, int width, int height) {
    if (control == nullptr) return;
    // DeferWindowPos may return a different handle, which must replace the old one. SWP_NOCOPYBITS
    // drops the old pixels, so a moved or resized control is painted afresh.
    window_batch_ = DeferWindowPos(window_batch_, control, nullptr, x, y, width, height,
                                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }

  // One setting row at y; returns the y after it.
  int PlaceSettingRow(const SettingEntry& row, const RowColumn& column, int y) {
    const WindowState& w = g_app_state.window;
    const int check_indent = S(22);
    if (IsCheckboxRow(row)) {
      // The indent is the part of the width taken by the check mark, so the text wraps in what
      // remains. With a row height of 24 and a shrink of 8 the row is at least 16 high, and it
      // grows when the text wraps to more.
      const int text_height =
          MeasureTextHeight(row.controlWindow, w.fontNormal, column.width - check_indent);
      const int height = std::max(m_.rowHeight - S(column.shrink), text_height);
      PlacePageControl(page_, row.controlWindow, column.x, y, column.width, height);
      y += height;
      if (column.helpUnderCheckbox && row.helpWindow != nullptr) {
        const int help_height =
            MeasureTextHeight(row.helpWindow, w.fontNormal, column.width - check_indent);
        PlacePageControl(page_, row.helpWindow, column.x + check_indent, y,
                         column.width - check_indent, help_height);
        y += help_height;
      }
      return y + S(column.checkboxGap);
    }
    const int label_width = S(150);
    const int label_height = MeasureTextHeight(row.labelWindow, w.fontNormal, label_width);
    PlacePageControl(page_, row.labelWindow, column.x, CentredInRow(page_, y, label_height),
                     label_width, label_height);
    const int control_x = column.x + label_width + S(8);
    if (row.isSlider) {
      // Leaves room for the label, two gaps and the value text. Unscaled, a column of 386 gives
      // 386 - 48 - 8 - 6 - 150 = 174, and the value text then ends exactly at the column's right
      // edge.
      const int slider_width = column.width - S(48) - S(8) - S(6) - label_width;
      PlacePageControl(page_, row.controlWindow, control_x, y, slider_width, m_.rowHeight);
      const int value_height = MeasureTextHeight(row.sliderValueWindow, w.fontNormal, S(48));
      PlacePageControl(page_, row.sliderValueWindow, control_x + slider_width + S(6),
                       CentredInRow(page_, y, value_height), S(48), value_height);
    } else {
      // The height of a combo box includes its drop-down list, hence the extra 200. The step to
      // the next row below uses only the row height, so the list's space is not reserved on the
      // page.
      PlacePageControl(page_, row.controlWindow, control_x, y, column.width - S(8) - label_width,
                       S(200) + m_.rowHeight);
    }
    // A label that wraps to more lines than the row height holds pushes the help text and the next
    // row down.
    y += std::max(label_height, m_.rowHeight) + S(4);
    if (row.helpWindow != nullptr) {
      const int help_height = MeasureTextHeight(row.helpWindow, w.fontNormal, column.helpWidth);
      PlacePageControl(page_, row.helpWindow, column.x, y, column.helpWidth, help_height);
      y += help_height;
    }
    return y + S(10);
  }

  int LayoutSettingsPage(int page_start) {
    const SettingsAppState& state = g_app_state;
    const WindowState& w = state.window;
    // Tested with contains() first because at() throws for a missing key. A missing heading is not
    // placed, but MeasureTextHeight still gives it the height of one line.
    HWND heading = w.namedHeaders.contains(L"profile") ? w.namedHeaders.at(L"profile") : nullptr;
    const int heading_height = MeasureTextHeight(heading, w.fontSemibold, m_.column);
    PlacePageControl(page_, heading, m_.margin, page_start, m_.column, heading_height);
    int y = page_start + heading_height + S(8);
    for (int i = 0; i < 3; ++i) {
      const int button_height = m_.rowHeight - S(4);
      PlacePageControl(page_, w.profileButtons[i], m_.margin, y, m_.column, button_height);
      const int description_height =
          MeasureTextHeight(w.profileDescriptions[i], w.fontNormal, m_.column - S(22));
      // The description is indented by 22 and is measured with the same reduced width, so its
      // measured height matches the way it wraps.
      PlacePageControl(page_, w.profileDescriptions[i], m_.margin + S(22), y + button_height,
                       m_.column - S(22), description_height);
      y += button_height + description_height + S(3);
    }
    const int note_height = MeasureTextHeight(w.profileNote, w.fontNormal, m_.column);
    PlacePageControl(page_, w.profileNote, m_.margin, y, m_.column, note_height);
    const int left_bottom = y + note_height;

    // The right column. Unscaled it starts at 20 + 386 + 28 = 434 and ends at 820, which leaves
    // the same margin of 20 as on the left.
    const RowColumn column = {m_.margin + m_.column + m_.gap, m_.column, m_.column, 8, true, 4};
    int right = page_start;
    for (const TextPair& group : state.model.groups) {
      // These two groups have pages of their own.
      if (group.first == L"corrections" || group.first == L"advanced") continue;
      // The space of 18 goes between groups only, so the first heading lines up with the top of
      // the left column.
      if (right != page_start) right += S(18);
      HWND group_heading =
          w.namedHeaders.contains(group.first) ? w.namedHeaders.at(group.first) : nullptr;
      const int height = MeasureTextHeight(group_heading, w.fontSemibold, m_.column);
      PlacePageControl(page_, group_heading, column.x, right, m_.column, height);
      right += height + S(8);
      for (const SettingEntry& row : state.model.settings) {
        if (EffectiveGroup(row) == group.first) right = PlaceSettingRow(row, column, right);
      }
    }
    // The columns grow independently, and the longer one decides where the page ends.
    return std::max(left_bottom, right);
  }

  int LayoutAdvancedPage(int page_start) {
    const SettingsAppState& state = g_app_state;
    const WindowState& w = state.window;
    const int title_height = MeasureTextHeight(w.advancedTitle, w.fontSemibold, m_.contentWidth);
    PlacePageControl(page_, w.advancedTitle, m_.margin, page_start, m_.contentWidth, title_height);
    const int help_y = page_start + title_height + S(4);
    const int help_height = MeasureTextHeight(w.advancedHelp, w.fontNormal, m_.contentWidth);
    PlacePageControl(page_, w.advancedHelp, m_.margin, help_y, m_.contentWidth, help_height);
    int y = help_y + help_height + S(14);
    // Controls keep to one column here, while the help below a labelled row may run across the
    // full content width.
    const RowColumn column = {m_.margin, m_.column, m_.contentWidth, 4, false, 10};
    for (const TextPair& group : state.model.groups) {
      // The heading and the rows appear only if the model lists this group; the folder button
      // below is placed either way.
      if (group.first != L"advanced") continue;
      HWND heading =
          w.namedHeaders.contains(L"advanced") ? w.namedHeaders.at(L"advanced") : nullptr;
      const int height = MeasureTextHeight(heading, w.fontSemibold, m_.column);
      PlacePageControl(page_, heading, m_.margin, y, m_.column, height);
      y += height + S(8);
      for (const SettingEntry& row : state.model.settings) {
        if (row.group == L"advanced") y = PlaceSettingRow(row, column, y);
      }
    }
    PlacePageControl(page_, w.openFolderButton, m_.margin, y + S(6), S(240), S(30));
    // The button starts at y + 6 and is 30 high, so this is its bottom edge.
    return y + S(36);
  }

  int LayoutModsPage(int page_start) {
    const WindowState& w = g_app_state.window;
    // Unscaled, the list is 800 - 150 - 12 = 638 wide and the buttons start at 670, so they end at
    // the right margin.
    const int list_width = m_.contentWidth - S(150) - S(12);
    const int buttons_x = m_.margin + list_width + S(12);
    const int title_height = MeasureTextHeight(w.modsTitle, w.fontSemibold, m_.contentWidth);
    PlacePageControl(page_, w.modsTitle, m_.margin, page_start, m_.contentWidth, title_height);
    const int y1 = page_start + title_height + S(4);
    const int help_height = MeasureTextHeight(w.modsHelp, w.fontNormal, m_.contentWidth);
    PlacePageControl(page_, w.modsHelp, m_.margin, y1, m_.contentWidth, help_height);
    const int y2 = y1 + help_height + S(12);
    PlacePageControl(page_, w.modsList, m_.margin, y2, list_width, S(190));
    PlacePageControl(page_, w.installZipButton, buttons_x, y2, S(150), S(30));
    PlacePageControl(page_, w.installFolderButton, buttons_x, y2 + S(36), S(150), S(30));
    // The second install button starts 36 below the first. Another 36 and a gap of 8 set the mod
    // buttons apart from the install buttons, at y2 + 80 unscaled.
    const int s = y2 + S(36) + S(36) + S(8);
    PlacePageControl(page_, w.modToggle, buttons_x, s, S(150), S(28));
    PlacePageControl(page_, w.modUpButton, buttons_x, s + S(32), S(150), S(28));
    PlacePageControl(page_, w.modDownButton, buttons_x, s + S(32) + S(32), S(150), S(28));
    PlacePageControl(page_, w.modRemoveButton, buttons_x, s + S(32) + S(32) + S(32), S(150), S(28));
    // The detail box starts 10 below the taller of the button column and the list. Unscaled, the
    // buttons take 80 + 4 * 32 = 208 against 190 for the list, so the box starts at y2 + 218.
    // Adding another button to the column means extending this sum.
    const int d = y2 + S(10) + std::max(s + S(32) + S(32) + S(32) + S(32) - y2, S(190));
    const int detail_height = 6 * m_.textHeight + S(8);
    PlacePageControl(page_, w.modDetailBox, m_.margin, d, m_.contentWidth, detail_height);
    const int note_y = d + detail_height + S(8);
    const int note_height = MeasureTextHeight(w.modsNote, w.fontNormal, m_.contentWidth);
    PlacePageControl(page_, w.modsNote, m_.margin, note_y, m_.contentWidth, note_height);
    // A list box does not work out its horizontal scroll range itself, so it is set again on each
    // layout of this page.
    UpdateModsListExtent();
    return note_y + note_height;
  }

  int LayoutCorrectionsPage(int page_start) {
    const SettingsAppState& state = g_app_state;
    const WindowState& w = state.window;
    HWND heading =
        w.namedHeaders.contains(L"corrections") ? w.namedHeaders.at(L"corrections") : nullptr;
    const int heading_height = MeasureTextHeight(heading, w.fontSemibold, m_.contentWidth);
    PlacePageControl(page_, heading, m_.margin, page_start, m_.contentWidth, heading_height);
    const int note_y = page_start + heading_height + S(4);
    const int note_height =
        MeasureTextHeight(w.correctionsProfileNote, w.fontNormal, m_.contentWidth);
    PlacePageControl(page_, w.correctionsProfileNote, m_.margin, note_y, m_.contentWidth,
                     note_height);
    int y = note_y + note_height + S(12);
    const RowColumn column = {m_.margin, m_.contentWidth, m_.contentWidth, 4, true, 10};
    for (const SettingEntry& row : state.model.settings) {
      if (EffectiveGroup(row) == L"corrections") y = PlaceSettingRow(row, column, y);
    }
    return y;
  }

 private:
  // The list's horizontal extent: 8 + its widest item.
  static void UpdateModsListExtent() {
    const WindowState& w = g_app_state.window;
    HDC dc = GetDC(w.mainWindow);
    HGDIOBJ previous = SelectObject(dc, w.fontNormal);
    int widest = 0;
    const LRESULT count = SendMessageW(w.modsList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      const LRESULT length = SendMessageW(w.modsList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      // Skips empty items, which cannot be the widest, and the negative LB_ERR result, which would
      // make a bad buffer size.
      if (length <= 0) continue;
      // LB_GETTEXTLEN does not count the terminating zero, but LB_GETTEXT writes it, hence the
      // extra character.
      std::wstring text(static_cast<size_t>(length) + 1, L'\0');
      SendMessageW(w.modsList, LB_GETTEXT, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(text.data()));
      SIZE size = {};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(length), &size);
      widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, previous);
    ReleaseDC(w.mainWindow, dc);
    SendMessageW(w.modsList, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(8 + widest), 0);
  }

  LayoutPass& page_;
  HDWP& window_batch_;
  const Metrics& m_;
};

void ShowPageList(const std::vector<HWND>& list, bool current, const std::set<HWND>& hidden) {
  for (HWND control : list) {
    if (control == nullptr) continue;
    // A control in the hidden set stays hidden even on the current page. SW_SHOWNA shows a control
    // without activating it, so a new layout does not take the focus away.
    ShowWindow(control, current && !hidden.contains(control) ? SW_SHOWNA : SW_HIDE);
  }
}

void SetCheck(HWND button, bool checked) {
  if (button != nullptr)
    SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

// Measures the height that the control's text needs when wrapped to the given width. A null
// control or an empty text is measured as a single space, so it still takes one line and the
// controls below keep their distance. '&' is counted as an ordinary character.
int MeasureTextHeight(HWND control, HFONT font, int width) {
  const WindowState& w = g_app_state.window;
  wchar_t text[kTextBufferChars] = {};
  if (control != nullptr) GetWindowTextW(control, text, kTextBufferChars);
  HDC dc = GetDC(w.mainWindow);
  HGDIOBJ previous = SelectObject(dc, font);
  RECT rect = {0, 0, width, 0};
  DrawTextW(dc, text[0] != L'\0' ? text : L" ", -1, &rect,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  SelectObject(dc, previous);
  ReleaseDC(w.mainWindow, dc);
  return rect.bottom;
}

// Converts from unscrolled window coordinates to those of the page window, whose top edge lies at
// bandTop. With y = 150, bandTop = 120 and scrollY = 40 the control goes to -10, partly above the
// visible band. A null control is skipped, so optional controls need no check by the caller.
void PlacePageControl(LayoutPass& pass, HWND control, int x, int y, int width, int height) {
  if (control == nullptr) return;
  const WindowState& w = g_app_state.window;
  pass.pageBatch = DeferWindowPos(pass.pageBatch, control, nullptr, x, y - w.scrollY - w.bandTop,
                                  width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

int CentredInRow(const LayoutPass& pass, int y, int height) {
  // A text of 16 in a row of 24 starts 4 lower. A text taller than the row starts at y and is not
  // moved up into the row before it.
  return y + std::max(0, (pass.rowHeight - height) / 2);
}

// Returns the full height of header, page and footer without scrolling, or 0 when there is no main
// window. Only the current page is laid out; the controls of the others are hidden. It also stores
// bandTop and bandBottom, the limits of the page area, in the window state.
int LayoutWindow() {
  WindowState& w = g_app_state.window;
  if (!IsWindow(w.mainWindow)) return 0;
  const auto S = [&w](int length) { return Scale(w, length); };
  Metrics m = {};
  m.margin = S(20);
  m.gap = S(28);
  m.width = S(840);
  // Two columns, the gap and both margins fill the width: unscaled, (840 - 28 - 40) / 2 = 386.
  m.column = (m.width - m.gap - 2 * m.margin) / 2;
  m.contentWidth = m.width - 2 * m.margin;
  m.textHeight = TextHeightOf(w.fontNormal);
  // At least 24 scaled, but a larger font makes the row grow: a text height of 20 gives 26.
  m.rowHeight = std::max(S(24), m.textHeight + S(6));
  // Read from the window's present style. It decides below whether the footer sticks to the bottom
  // of the client area or follows the content.
  const bool scrolling = (GetWindowLongPtrW(w.mainWindow, GWL_STYLE) & WS_VSCROLL) != 0;
  RECT client = {};
  GetClientRect(w.mainWindow, &client);

  LayoutPass page;
  page.margin = m.margin;
  page.contentWidth = m.contentWidth;
  page.rowHeight = m.rowHeight;
  // The counts are only starting sizes; a batch grows when more windows are added.
  HDWP window_batch = BeginDeferWindowPos(24);
  page.pageBatch = BeginDeferWindowPos(160);
  Pass pass(page, window_batch, m);

  // Header.
  const int y0 = S(16);
  const int title_height = MeasureTextHeight(w.titleLabel, w.fontTitle, m.width);
  pass.PlaceMain(w.titleLabel, m.margin, y0, m.column + m.gap, title_height);
  pass.PlaceMain(w.versionLabel, m.margin + m.column + m.gap,
                 y0 + title_height - S(2) - m.textHeight, m.column, m.textHeight);
  const int y1 = y0 + title_height + S(2);
  const int line_y = y1 + (m.rowHeight - m.textHeight) / 2;
  pass.PlaceMain(w.installFolderLabel, m.margin, line_y, m.column, m.textHeight);
  // Unscaled, the label runs from 522 to 662 and the combo box starts at 670, which leaves 8
  // between them.
  pass.PlaceMain(w.interfaceLanguageLabel, m.width - m.margin - S(150) - S(148), line_y, S(140),
                 m.textHeight);
  pass.PlaceMain(w.interfaceLanguageCombo, m.width - m.margin - S(150), y1, S(150),
                 m.rowHeight + S(80));
  const int y2 = y1 + m.rowHeight + S(1);
  const int banner_height = MeasureTextHeight(w.installStatusLabel, w.fontNormal, m.contentWidth);
  pass.PlaceMain(w.installStatusLabel, m.margin, y2, m.contentWidth, banner_height);
  const int y3 = y2 + banner_height + S(12);
  pass.PlaceMain(w.headerRule, m.margin, y3, m.contentWidth, S(2));
  // Must come before the page is laid out, because PlacePageControl subtracts it. The page content
  // starts 8 below this edge.
  w.bandTop = y3 + S(6);
  const int page_start = y3 + S(14);

  int content_bottom = page_start;
  switch (w.page) {
    case kControlsPage:
      content_bottom = LayoutControlsPage(page, page_start);
      break;
    case kAdvancedPage:
      content_bottom = pass.LayoutAdvancedPage(page_start);
      break;
    case kModsPage:
      content_bottom = pass.LayoutModsPage(page_start);
      break;
    case kCorrectionsPage:
      content_bottom = pass.LayoutCorrectionsPage(page_start);
      break;
    // An unknown page value gets the settings page, in line with the choice of the current page
    // further down.
    default:
      content_bottom = pass.LayoutSettingsPage(page_start);
      break;
  }

  // Footer.
  const int status_height =
      std::max(m.textHeight, MeasureTextHeight(w.statusLine, w.fontNormal, m.contentWidth));
  HWND page_buttons[5] = {w.settingsPageButton, w.correctionsPageButton, w.controlsPageButton,
                          w.advancedPageButton, w.modsPageButton};
  // The page buttons share one width, that of the longest text plus 20 and never less than 84, so
  // a longer translation widens all of them.
  int page_button_width = S(84);
  for (HWND button : page_buttons)
    page_button_width = std::max(page_button_width, ButtonTextWidth(button) + S(20));
  const int button_width = S(100);
  const int button_height = S(30);
  const int gap = S(8);
  const int save_x = m.width - 3 * button_width - 2 * gap - m.margin;
  // Moves the save, play and close buttons to a second row when the page buttons would reach them.
  // Unscaled, save_x is 504: buttons of 84 end at 488 with their spacing and fit, while buttons of
  // 88 give 508 and add 38 to the footer.
  const int extra =
      m.margin + 5 * page_button_width + 4 * gap + S(16) > save_x ? gap + button_height : 0;
  // Adds up 8 above the rule, 12 from the rule to the status line, 10 from there to the buttons
  // and 16 below them. Unscaled, a status line of 15 gives 91 for one row of buttons. A change to
  // the spacing below has to be made here too.
  const int footer_height = S(8) + button_height + status_height + S(12) + S(10) + S(16) + extra;
  // With a scroll bar the footer is fixed to the bottom of the client area. The lower limit at
  // bandTop keeps the page window's height from going negative in a very low window.
  const int footer_top = scrolling ? std::max<int>(client.bottom - footer_height, w.bandTop) + S(8)
                                   : content_bottom + S(8);
  const int buttons_y = footer_top + S(12) + status_height + S(10);
  pass.PlaceMain(w.footerRule, m.margin, footer_top, m.contentWidth, S(2));
  pass.PlaceMain(w.statusLine, m.margin, footer_top + S(12), m.contentWidth, status_height);
  for (int i = 0; i < 5; ++i) {
    pass.PlaceMain(page_buttons[i], m.margin + i * (page_button_width + gap), buttons_y,
                   page_button_width, button_height);
  }
  pass.PlaceMain(w.saveButton, save_x, buttons_y + extra, button_width, button_height);
  pass.PlaceMain(w.playButton, m.width - 2 * button_width - gap - m.margin, buttons_y + extra,
                 button_width, button_height);
  pass.PlaceMain(w.closeButton, m.width - button_width - m.margin, buttons_y + extra, button_width,
                 button_height);
  // The page window covers just the band between header and footer, so scrolled page controls are
  // clipped there and do not cover either.
  pass.PlaceMain(w.pageWindow, 0, w.bandTop, m.width, footer_top - S(8) - w.bandTop);

  // The queued moves take effect here. Both calls use the handles as last updated by the placing
  // functions.
  EndDeferWindowPos(page.pageBatch);
  EndDeferWindowPos(window_batch);
  w.bandBottom = footer_top - S(8);

  const int pages[5] = {kSettingsPage, kControlsPage, kAdvancedPage, kModsPage, kCorrectionsPage};
  // The range test works only while the constants of all pages other than settings lie between
  // kControlsPage and kCorrectionsPage.
  const int current =
      w.page >= kControlsPage && w.page <= kCorrectionsPage ? w.page : kSettingsPage;
  // Goes through all the pages, so the controls of a page that was just left are hidden as well.
  for (int p : pages)
    ShowPageList(PageControls(w, p), p == current, page.hidden);

  // The checked look of the page and tab buttons is set from the stored state at each layout, so
  // it also follows a change that did not come from a click.
  SetCheck(w.settingsPageButton, w.page == kSettingsPage);
  SetCheck(w.controlsPageButton, w.page == kControlsPage);
  SetCheck(w.advancedPageButton, w.page == kAdvancedPage);
  SetCheck(w.modsPageButton, w.page == kModsPage);
  SetCheck(w.correctionsPageButton, w.page == kCorrectionsPage);
  SetCheck(w.keyboardTabButton, w.controlsTab == kKeyboardTab);
  SetCheck(w.controllerTabButton, w.controlsTab == kControllerTab);
  return content_bottom + footer_height;
}

}  // namespace tavo::launcher
