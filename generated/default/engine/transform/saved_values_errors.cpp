// The registry's error reports.
#include "engine/transform/saved_values_internal.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::transform {

void RaiseSavedValueError(uint16_t code) {
  // Code 5 is below 8, so context 0 is cleared first; code 9 skips the clear.
  if (code < kSavedValueFatalBelow) script::errors::kClearError(0);
  // The module number is read on each call and is meaningful only once InitSavedValueRegistry has
  // registered it.
  script::errors::kRaiseError(kSavedValueFatalBelow, *kSavedValueModule, 0, code, 0xFFFFFFFFu, 255,
                              255, 0);
}

}  // namespace tavo::engine::transform
