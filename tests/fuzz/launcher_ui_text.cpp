// The UI language and text map the Settings app's readers fill and look texts up in. The app
// defines them beside its state (launcher/src/app_state.cpp, which needs Windows); the readers'
// fuzz targets link these instead.
#include "localized_text.h"

namespace tavo::launcher {

std::wstring g_ui_language = L"en";
UiTextMap g_ui_text_map;

}  // namespace tavo::launcher
