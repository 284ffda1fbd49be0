// Level flow and game progress procedures: quit the game, set the level's objects up again from
// two objects, and record the player's progress through the worlds.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_pool_api.h"
#include "frontend/menus/menus_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::builtins {
namespace {

using vdk::guest::Entry;
using Procedure = uint32_t(uint32_t owner, uint32_t first);

inline constexpr Entry<0x8223C1D0, Procedure> kQuitGame;
inline constexpr Entry<0x8223BD38, Procedure> kRestartLevelFromObjects;
inline constexpr Entry<0x8223B980, Procedure> kGameProgressProcedures;

inline constexpr uint32_t kQuitGameIndex = 117;
inline constexpr uint32_t kRestartLevelIndex = 108;
inline constexpr uint8_t kEngineModeQuit = 2;

// Procedure indexes as the calling node carries them; GameProgressProcedures serves all seven and
// picks its action by them. The B flag comes before the A flag in number.
enum ProgressIndex : uint32_t {
  kRecordWorldValue = 850,
  kRecordWorldCount = 851,
  kSetCurrentWorld = 852,
  kSetProgressFlagB = 853,
  kSetProgressFlagA = 854,
  kSetImageFlagByte = 855,
  kSetProgressWord = 856,
};

// Takes no arguments, so the node after the call is handed back as it came. A call under another
// index changes nothing.
uint32_t QuitGame(uint32_t /*owner*/, uint32_t first) {
  vdk::guest::Enter(kQuitGame);
  if (OwnIndex(first) == kQuitGameIndex) {
    engine::game::kSetEngineMode(kEngineModeQuit);
    // The stop is signalled through the procedure status, with both bits combined in one call; the
    // return value still names the following node.
    interpreter::kSetProcedureStatus(interpreter::kStatusStopRules | interpreter::kStatusStop);
  }
  return first;
}
VDK_GUEST_FUNCTION(kQuitGame, QuitGame);

uint32_t RestartLevelFromObjects(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kRestartLevelFromObjects);
  ArgumentReader arguments(owner, first);
  const uint32_t a = arguments.Object();
  const uint32_t b = arguments.Object();
  // Tested only after both objects are read, so that even a call under another index continues
  // behind its two arguments.
  if (arguments.own_index() != kRestartLevelIndex) return arguments.next();
  const uint32_t handle_b = interpreter::ResolveObjectHandle(b);
  const uint32_t handle_a = interpreter::ResolveObjectHandle(a);
  engine::objects::kRestartFromCheckpoint(handle_a, handle_b);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kRestartLevelFromObjects, RestartLevelFromObjects);

// Indexes 850 and 851 take a world and a value, the others a value alone. Called as 850 with 3 and
// 1200, world is 3 and value 1200; called as 852 with 3, world stays 0 and value is 3.
uint32_t GameProgressProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kGameProgressProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  uint32_t world = 0;
  // Must come before the value is read: the reader advances with each argument, and the world
  // stands first.
  if (index == kRecordWorldValue || index == kRecordWorldCount) world = arguments.RawWord();
  const uint32_t value = arguments.RawWord();
  switch (index) {
    case kRecordWorldValue:
      frontend::menus::kRecordProgressScore(world, value);
      break;
    case kRecordWorldCount:
      frontend::menus::kSetProgressCount(world, value);
      break;
    case kSetCurrentWorld:
      frontend::menus::kSetCurrentWorld(value);
      break;
    case kSetProgressFlagB:
      frontend::menus::kSetUnlockedGridCells(value);
      break;
    case kSetProgressFlagA:
      frontend::menus::kSetUnlockedListItems(value);
      break;
    // Only the low byte is kept, so 257 stores 1 and 256 stores 0. GoToLevelByName compares this
    // byte with exactly 1 before it commits the revisit scores.
    case kSetImageFlagByte:
      *kLoadingTextSwitch = static_cast<uint8_t>(value);
      break;
    case kSetProgressWord:
      frontend::menus::kSetScriptProgressFlag(value);
      break;
    default:
      break;
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kGameProgressProcedures, GameProgressProcedures);

}  // namespace
}  // namespace tavo::script::builtins
