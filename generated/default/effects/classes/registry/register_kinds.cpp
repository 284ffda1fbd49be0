// The effect system's start-up: the kind table rebuilt from the literal routine table, with the
// instance table and the heap emptied.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/instances/instances_internal.h"
#include "effects/classes/registry/kind_table.h"

namespace tavo::effects::classes {

void RegisterEffectKinds() {
  vdk::guest::Enter(kRegisterEffectKinds);
  vdk::crt::Memset(kEffectKindTable.address(), 0, kEffectKindTableBytes);
  *kEffectInstanceCount = 0;
  kInitEffectSystem();
  for (const registry::KindRoutines& routines : registry::kKindRoutines) {
    EffectKindEntry& entry = instances::KindEntryAt(routines.kind);
    entry.setup = routines.setup;
    entry.begin_draw = routines.begin_draw;
    entry.draw = routines.draw;
    entry.end_draw = routines.end_draw;
    entry.update1 = routines.update1;
    entry.update2 = routines.update2;
    entry.update3 = routines.update3;
  }
}
VDK_GUEST_FUNCTION(kRegisterEffectKinds, RegisterEffectKinds);

}  // namespace tavo::effects::classes
