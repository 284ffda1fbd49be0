// Localized interface texts. Every text the Settings app shows is an English literal looked up in
// the UI text map just before it is shown; the installation's settings script supplies the
// translations (UISTRING records of the settings model stream). Messages with variable parts are
// templates with named placeholders in braces, filled after the template has been localized, so a
// translation may move its placeholders.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tavo::launcher {

// English text -> text in the current interface language, ordered by UTF-16 code units.
using UiTextMap = std::map<std::wstring, std::wstring>;

// One placeholder: its name without braces and the value put in its place.
struct PlaceholderPair {
  std::wstring name;
  std::wstring value;
};

// The process-wide language code ("en" at start) and text map (empty at start). The settings
// model loader replaces both; they are defined with the app state, which fixes their construction
// order.
extern std::wstring g_ui_language;
extern UiTextMap g_ui_text_map;

// The mapped text when `text` is a key of the UI text map (also when the mapped text is empty),
// otherwise `text` itself.
std::wstring LocalizeText(const std::wstring& text);

// LocalizeText(template_text) with every "{name}" of each pair, in the order given, replaced by
// its value. The scan resumes after an inserted value, so a value holding its own token is not
// expanded again; a value holding the token of a later pair is.
std::wstring ExpandPlaceholders(const std::wstring& template_text,
                                const std::vector<PlaceholderPair>& pairs);

}  // namespace tavo::launcher
