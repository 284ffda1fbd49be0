// The active code set.
#include "online/foundation/values/code_table.h"

#include <vdk/guest/guest.h>

namespace tavo::online::foundation {

bool CodeInActiveSet(uint32_t code) {
  vdk::guest::Enter<"CodeInActiveSet">();
  return code >= 1 && code <= 7 && code != 5;
}

}  // namespace tavo::online::foundation
