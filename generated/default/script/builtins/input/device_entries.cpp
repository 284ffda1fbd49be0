// The controller device entry procedures: one handler stamps, clears and processes the entries
// of a controller slot's device entry table and raises the script input flag.

#include <vdk/guest/guest.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/input/controls_api.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::builtins {

inline constexpr vdk::guest::Entry<0x82243490, interpreter::ProcedureFn> kControllerProcedures;

// Controller slots 0 to 15; a larger slot number selects slot 0.
inline constexpr uint8_t kControllerSlots = 16;

uint32_t ControllerProcedures(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kControllerProcedures);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t time = *engine::objects::kEngineClock;  // the time that stamps an entry
  uint8_t slot = 0;
  if (index != 744 && index != 745 && index != 746 && index != 749) {
    slot = args.RawByte();
    if (slot >= kControllerSlots) slot = 0;
  }
  if (index < 741 || index > 750) return args.next();
  int8_t entry = 0;
  if (index == 741 || index == 742 || index == 747 || index == 750)
    entry = static_cast<int8_t>(args.RawByte());
  switch (index) {
    case 741:  // StartDeviceEntryA: StampDeviceEntryA
      input::kPadSlotStartEffectAt(time, slot, entry);
      break;
    case 742:  // StartDeviceEntryB: StampDeviceEntryB
      input::kPadSlotSetEffectEnd(time, slot, entry);
      break;
    case 743:  // ProcessDeviceEntriesOfSlot: ProcessDeviceEntryTable
      input::kPadSlotSetSlotEnds(time, slot);
      break;
    case 744:  // StepAllDeviceEntryTables: ProcessAllDeviceEntryTables
      input::kSetAllPadSlotEnds(time);
      break;
    case 745:
      input::kSetInputFlag();
      break;
    case 746:
      input::kSetInputFlagFromGlobal();
      break;
    case 747:  // ClearDeviceEntryOfSlot: ClearDeviceEntry
      input::kPadSlotClearEffect(slot, entry);
      break;
    case 748:  // ClearDeviceEntriesOfSlot: ClearDeviceEntryTable
      input::kPadSlotClearEffects(slot);
      break;
    case 749:  // ClearAllDeviceEntries: ClearAllDeviceEntryTables
      input::kClearAllPadEffects();
      break;
    default:  // 750
      input::kProcessPadControlB(time, slot, entry);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kControllerProcedures, ControllerProcedures);

}  // namespace tavo::script::builtins
