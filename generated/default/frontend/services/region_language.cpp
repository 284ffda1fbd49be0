// Region and language: the locale name sent to the online service and the game's language
// number from the console language.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

void BuildLocaleName(uint32_t buffer) {
  vdk::guest::Enter<"BuildLocaleName">();
  (void)buffer;
}

uint8_t GetGameLanguageFromSystem() {
  vdk::guest::Enter<"GetGameLanguageFromSystem">();
  return 1;
}

}  // namespace tavo::frontend::services
