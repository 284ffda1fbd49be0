// The set-up of a per-instance variable's entry on its first use.
#include "online/protocol_types/instances/instance_entry_setup.h"

#include <vdk/guest/guest.h>

#include "online/protocol_types/instances/per_instance_variables.h"

namespace tavo::online::protocol_types {

bool SetUpInstanceEntry(uint32_t variable, uint32_t instance) {
  vdk::guest::Enter<"SetUpInstanceEntry">();
  if (instance == 0) return true;
  if (PerInstanceElementCount(variable) == 0) AllocatePerInstanceWords(variable);
  return instance < PerInstanceElementCount(variable);
}

}  // namespace tavo::online::protocol_types
