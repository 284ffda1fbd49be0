// The dump's first sections: profile and language, the window header, the visible windows, the
// profile and footer buttons, the setting rows, the Mods page, the tab order, focus and layout.
#include "ui_test/state_dump.h"

#include <commctrl.h>

#include "app_state.h"
#include "mods.h"

namespace tavo::launcher {
namespace {

std::wstring Flag(BOOL value) {
  return value ? L"1" : L"0";
}

// The key and value go in unescaped, so a line break inside a value would split the entry in two.
// Callers that pass multi-line window text flatten it with Replace first.
void Line(std::wstring& text, const std::wstring& key, const std::wstring& value) {
  text += key;
  text += L'=';
  text += value;
  text += L'\n';
}

std::wstring Replace(std::wstring text, wchar_t from, const wchar_t* to) {
  std::wstring result;
  for (wchar_t c : text) {
    if (c == from) {
      result += to;
    } else {
      result += c;
    }
  }
  return result;
}

// Serves combo boxes and list boxes alike, because CB_GETLBTEXT and LB_GETTEXT both take the index
// in wParam and the buffer in lParam and return the length without the terminator. CB_ERR and
// LB_ERR are negative, so a failed read gives an empty string.
std::wstring ItemText(HWND control, UINT message, WPARAM index) {
  std::wstring buffer(4096, L'\0');
  const LRESULT length =
      SendMessageW(control, message, index, reinterpret_cast<LPARAM>(buffer.data()));
  buffer.resize(length > 0 && length < 4096 ? static_cast<size_t>(length) : 0);
  return buffer;
}

// ModStateText of a sample row with the given state, covered flag and reason.
std::wstring SampleModState(const wchar_t* state, int32_t covered, const wchar_t* reason) {
  ModRow row;
  row.state = state;
  row.partlyCovered = covered;
  row.code = reason;
  return DescribeModState(row);
}

void AppendHeader(std::wstring& text) {
  const WindowState& w = g_app_state.window;
  Line(text, L"window_title", DumpWindowText(w.mainWindow, 512));
  Line(text, L"interface_language_label", DumpWindowText(w.interfaceLanguageLabel, 128));
  Line(text, L"interface_language_visible", Flag(IsWindowVisible(w.interfaceLanguageCombo)));
  Line(text, L"version_visible", Flag(IsWindowVisible(w.versionLabel)));
  std::wstring options;
  const LRESULT count = SendMessageW(w.interfaceLanguageCombo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; count != CB_ERR && i < count; ++i) {
    if (i > 0) options += L',';
    options += ItemText(w.interfaceLanguageCombo, CB_GETLBTEXT, static_cast<WPARAM>(i));
  }
  Line(text, L"interface_language_options", options);

  HDC dc = GetDC(w.mainWindow);
  // Glyph lookup and text measuring both depend on the font selected in the device context, so the
  // window's own font goes in first. The previous object is put back before the context is
  // released.
  HGDIOBJ previous = SelectObject(dc, w.fontNormal);
  const wchar_t letters[] =
      L"\u011f\u011e\u015f\u015e\u0131\u0130\u00e7\u00c7\u00f6\u00d6\u00fc\u00dc";
  WORD indices[12] = {};
  // The flag makes GDI return 0xFFFF for a character the font lacks. One such index among the
  // twelve letters, or a failed call, turns turkish_glyphs into 0.
  bool glyphs =
      GetGlyphIndicesW(dc, letters, 12, indices, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
  for (WORD index : indices)
    glyphs = glyphs && index != 0xFFFF;
  int clipped = 0;
  for (HWND label : {w.interfaceLanguageLabel, w.versionLabel}) {
    const std::wstring label_text = DumpWindowText(label, 512);
    SIZE size = {};
    GetTextExtentPoint32W(dc, label_text.c_str(), static_cast<int>(label_text.size()), &size);
    RECT client = {};
    GetClientRect(label, &client);
    // A client rectangle starts at 0,0, so right and bottom are the label's width and height. Text
    // 130 pixels wide in a label 120 wide adds one; with two labels checked, header_clipped runs
    // from 0 to 2.
    if (size.cx > client.right || size.cy > client.bottom) ++clipped;
  }
  SelectObject(dc, previous);
  ReleaseDC(w.mainWindow, dc);
  Line(text, L"turkish_glyphs", glyphs ? L"1" : L"0");
  Line(text, L"header_clipped", std::to_wstring(clipped));
}

// EnumChildWindows also walks nested children and goes on as long as TRUE comes back, so hidden
// windows return TRUE too. IsWindowVisible also looks at the parents, so a control on a hidden
// parent is left out. The key is the control ID, and controls that share an ID therefore repeat
// the key.
BOOL CALLBACK DumpVisibleChild(HWND window, LPARAM parameter) {
  if (!IsWindowVisible(window)) return TRUE;
  std::wstring& text = *reinterpret_cast<std::wstring*>(parameter);
  // Each line feed and each carriage return becomes its own space, so a CR LF pair shows as two
  // spaces in the dump.
  const std::wstring caption =
      Replace(Replace(DumpWindowText(window, 4096), L'\n', L" "), L'\r', L" ");
  Line(text, L"visible." + std::to_wstring(GetDlgCtrlID(window)), caption);
  return TRUE;
}

void AppendSettingRows(std::wstring& text) {
  SettingsAppState& state = g_app_state;
  for (const SettingEntry& row : state.model.settings) {
    // The value comes from the edited settings in memory while the enabled flag is read from the
    // live control. A second loop adds the slider lines, which keeps all setting lines together
    // ahead of them.
    Line(text, L"setting." + row.key,
         state.editValues[row.key] + L" enabled=" + Flag(IsWindowEnabled(row.controlWindow)));
  }
  for (const SettingEntry& row : state.model.settings) {
    if (!row.isSlider) continue;
    // The position is an index into the row's choices, not the setting's value; the text shown
    // beside the slider is read separately as value.
    Line(text, L"slider." + row.key,
         L"pos=" + std::to_wstring(SendMessageW(row.controlWindow, TBM_GETPOS, 0, 0)) + L" max=" +
             std::to_wstring(SendMessageW(row.controlWindow, TBM_GETRANGEMAX, 0, 0)) +
             L" visible=" + Flag(IsWindowVisible(row.controlWindow)) + L" value=" +
             DumpWindowText(row.sliderValueWindow, 64) + L" label=" +
             DumpWindowText(row.labelWindow, 256));
  }
}

void AppendMods(std::wstring& text) {
  const SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  Line(text, L"page", PageName(w.page));
  Line(text, L"mods_visible",
       Flag(IsWindowVisible(w.modsList)) + L" mods_count=" +
           std::to_wstring(SendMessageW(w.modsList, LB_GETCOUNT, 0, 0)) + L" mods_selected=" +
           std::to_wstring(SendMessageW(w.modsList, LB_GETCURSEL, 0, 0)));
  // These lines hold what the list box shows, while the mod lines after them come from modRows, so
  // a test can compare the list with the data behind it.
  for (LRESULT i = 0; i < SendMessageW(w.modsList, LB_GETCOUNT, 0, 0); ++i) {
    Line(text, L"mod_item." + std::to_wstring(i),
         ItemText(w.modsList, LB_GETTEXT, static_cast<WPARAM>(i)));
  }
  for (const ModRow& row : state.modRows) {
    Line(text, L"mod." + row.id,
         std::wstring(row.enabled ? L"on " : L"off ") + row.state + L" " + row.code);
  }
  // The reported length leaves out the terminator, which GetWindowTextW still writes. For 10
  // characters the buffer gets 11, the call returns 10, and the resize drops the extra one.
  const int length = GetWindowTextLengthW(w.modDetailBox);
  std::wstring detail(static_cast<size_t>(length) + 1, L'\0');
  const int read = GetWindowTextW(w.modDetailBox, detail.data(), length + 1);
  detail.resize(static_cast<size_t>(read > 0 ? read : 0));
  // Carriage returns are removed before line feeds are replaced, so here a CR LF pair becomes one
  // space.
  std::erase(detail, L'\r');
  Line(text, L"mod_detail", Replace(detail, L'\n', L" "));

  RECT format = {};
  // EM_GETRECT gives the area the edit control formats text in, which can be smaller than its
  // client area. Divided by the line height it tells how many whole lines fit: 100 pixels at 16
  // per line give 6.
  SendMessageW(w.modDetailBox, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  HDC dc = GetDC(w.mainWindow);
  HGDIOBJ previous = SelectObject(dc, w.fontNormal);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(w.mainWindow, dc);
  // The metrics stay zero when GetTextMetricsW fails; the lower bound of 1 keeps the division
  // below from dividing by zero.
  const int line_height = metrics.tmHeight < 2 ? 1 : metrics.tmHeight;
  SCROLLINFO info = {};
  // GetScrollInfo needs the structure size filled in beforehand; SCROLLINFO is seven 4-byte
  // fields, which makes 28.
  info.cbSize = 28;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  // Without scroll information both scroll values are written as -1, which a test can tell apart
  // from a real 0.
  const bool scroll = GetScrollInfo(w.modDetailBox, SB_VERT, &info) != FALSE;
  Line(text, L"mod_detail_box",
       L"lines=" + std::to_wstring(SendMessageW(w.modDetailBox, EM_GETLINECOUNT, 0, 0)) + L" fit=" +
           std::to_wstring((format.bottom - format.top) / line_height) + L" scroll_max=" +
           std::to_wstring(scroll ? info.nMax : -1) + L" scroll_page=" +
           std::to_wstring(scroll ? static_cast<int>(info.nPage) : -1));
  Line(text, L"mod_toggle",
       DumpWindowText(w.modToggle, 4096) + L" enabled=" + Flag(IsWindowEnabled(w.modToggle)));
}

// The setting key of the row whose control is `window`, else empty.
std::wstring RowKeyOf(HWND window) {
  // Without this check a null window would match a row whose control handle is also null.
  if (window == nullptr) return {};
  for (const SettingEntry& row : g_app_state.model.settings) {
    if (row.controlWindow == window) return row.key;
  }
  return {};
}

// Follows the dialog manager's Tab sequence from the page's first stop until it comes round again.
// Controls that are neither a setting nor a profile button are passed over, and a name equal to
// the last one added is not repeated. Three profile buttons followed by settings a and b give
// "profile,a,b".
std::wstring TabOrder() {
  const WindowState& w = g_app_state.window;
  std::wstring list;
  std::wstring last;
  HWND first = GetNextDlgTabItem(w.pageWindow, nullptr, FALSE);
  HWND stop = first;
  // The limit of 200 steps ends the walk even if the sequence never returns to its first stop. The
  // first pass must skip the comparison below, since stop starts out equal to first.
  for (int visited = 0; stop != nullptr && visited < 200; ++visited) {
    if (visited > 0 && stop == first) break;
    std::wstring name = RowKeyOf(stop);
    if (name.empty() && (stop == w.profileButtons[0] || stop == w.profileButtons[1] ||
                         stop == w.profileButtons[2])) {
      name = L"profile";
    }
    if (!name.empty() && name != last) {
      if (!list.empty()) list += L',';
      list += name;
      last = name;
    }
    stop = GetNextDlgTabItem(w.pageWindow, stop, FALSE);
  }
  return list;
}

}  // namespace

std::wstring DumpWindowText(HWND window, int buffer_chars) {
  // The size includes the terminator, so a buffer of 64 yields at most 63 characters and longer
  // text is cut.
  std::wstring buffer(static_cast<size_t>(buffer_chars), L'\0');
  const int length = window == nullptr ? 0 : GetWindowTextW(window, buffer.data(), buffer_chars);
  buffer.resize(static_cast<size_t>(length > 0 ? length : 0));
  return buffer;
}

std::wstring RectText(const RECT& rect) {
  return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
         std::to_wstring(rect.right) + L"," + std::to_wstring(rect.bottom);
}

void AppendWindowSections(std::wstring& text) {
  SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  Line(text, L"profile",
       state.editProfileIndex == 0   ? L"vanilla"
       : state.editProfileIndex == 1 ? L"hdplus"
                                     : L"custom");
  Line(text, L"ui_language", g_ui_language);
  // These four lines describe made-up rows, so they appear whichever mods are installed. They
  // cover an active mod, a partly covered one, and the covered flag combined with a disabled and
  // an invalid state.
  Line(text, L"mod_state.active", SampleModState(L"active", 0, L""));
  Line(text, L"mod_state.partial", SampleModState(L"active", 1, L""));
  Line(text, L"mod_state.off", SampleModState(L"disabled", 1, L""));
  Line(text, L"mod_state.invalid", SampleModState(L"invalid", 1, L"BAD_MANIFEST"));
  AppendHeader(text);
  EnumChildWindows(w.mainWindow, DumpVisibleChild, reinterpret_cast<LPARAM>(&text));
  Line(text, L"custom_base", state.editCustomBase);
  Line(text, L"dirty", state.unsavedChanges ? L"1" : L"0");
  Line(text, L"save_enabled", Flag(IsWindowEnabled(w.saveButton)));
  Line(text, L"play_enabled", Flag(IsWindowEnabled(w.playButton)));
  AppendSettingRows(text);
  AppendMods(text);
  // The line appears for these two pages alone, and its key starts with the page name, so a test
  // must open the page before it dumps.
  if (w.page == kSettingsPage || w.page == kCorrectionsPage)
    Line(text, std::wstring(PageName(w.page)) + L"_tab_order", TabOrder());
  Line(text, L"corrections_profile",
       w.correctionsProfileNote != nullptr ? DumpWindowText(w.correctionsProfileNote, 512) : L"");
  // GetFocus sees only windows of the calling thread's message queue and returns null when none
  // has the focus; the focus line is then empty. A setting control is named by its key, another
  // control by its caption.
  HWND focus = GetFocus();
  std::wstring focus_name = RowKeyOf(focus);
  if (focus_name.empty() && focus != nullptr) focus_name = DumpWindowText(focus, 256);
  Line(text, L"focus", focus_name);
  Line(text, L"key_layout", state.editKeyboardLayout);
}

std::wstring DumpUiState() {
  std::wstring text;
  AppendWindowSections(text);
  AppendInputMappingLines(text);
  AppendLayoutChecks(text);
  return text;
}

}  // namespace tavo::launcher
