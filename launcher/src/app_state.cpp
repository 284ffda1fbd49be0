#include "app_state.h"

namespace tavo::launcher {

// Defined together, in this order, so that they are constructed in this order (and destroyed in
// the reverse order) at static initialisation.
std::wstring g_ui_language = L"en";
UiTextMap g_ui_text_map;
SettingsAppState g_app_state;

}  // namespace tavo::launcher
