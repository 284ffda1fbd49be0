// The pad word scripts read back.
#include <vdk/guest/guest.h>

#include "script/input/input_api.h"
#include "script/input/input_records.h"

namespace tavo::script::input {

uint32_t GetPadWordA() {
  vdk::guest::Enter<"GetPadWordA">();
  return *kScriptPadWord;
}

}  // namespace tavo::script::input
