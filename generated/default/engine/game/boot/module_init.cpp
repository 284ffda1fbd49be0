// Module initialisation: the memory manager, the engine's module number, the start-up routine of
// each engine module in registration order (the order numbers their error reports), the engine
// mode and the memory channels.
#include <vdk/guest/guest.h>

#include "engine/game/engine_mode_internal.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loop/level_loop_records.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_sound_api.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/transform_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/ui/ui_api.h"
#include "render/core/core_api.h"
#include "render/scene_driver/volumes/volumes_api.h"
#include "render/spatial/spatial_api.h"
#include "resource/image/image_api.h"
#include "resource/shared/shared_api.h"
#include "script/errors/errors_api.h"
#include "script/input/setup_api.h"
#include "script/typed_values/script_records_api.h"

namespace tavo::engine::game {
namespace {

// Brings the engine up in one fixed pass driven by InitEngineModules: engine memory and one module
// number, then settings and the boot mode, then StartModules, and CreateMemoryChannels last. The
// steps pass nothing to each other directly and return no status, so the caller cannot tell from
// the call whether one failed.
inline constexpr uint8_t kModuleUnregistered = 255;

void StartModules() {
  render::spatial::kRegisterSpatialModule();
  script::errors::kRegisterErrorModule();
  resource::shared::kRegisterImageModuleA();
  script::input::kRegisterInputErrorModule();
  transform::kInitSavedValueRegistry();
  resource::image::kRegisterImageModuleB();
  objects::kRegisterObjectErrorRecords();
  script::typed_values::kRegisterScriptErrorModule();
  transform::kRegisterTransformModule();
  render::scene_driver::kInitVolumeModuleNumber();
  resource::image::kRegisterImageModuleC();
  frontend::menus::kInitScriptVariables();
  InitTextSystem();
}

// Asks for 2 MiB, 8 MiB and 24 MiB, 34 MiB in all.
void CreateMemoryChannels() {
  memory::kSetupChannel0(kChannel0Bytes);
  memory::kSelectChannelPair0();
  // Pair 0 is selected before its id is read. The cast keeps the low 8 bits, so an id of 256 would
  // reach the renderer as 0.
  render::core::kSetRenderMemoryChannel(static_cast<uint8_t>(memory::kGetChannelPair0Id()));
  memory::kSetupChannel1(kChannel1Bytes);
  memory::kSetupChannel8(kChannel8Bytes);
  kEnterMemoryPhase0();
}

}  // namespace

// Callable from guest code through its entry, while StartModules calls it directly as its last
// step.
void InitTextSystem() {
  vdk::guest::Enter(kInitTextSystem);
  frontend::ui::kStartTextSystem();
}
VDK_GUEST_FUNCTION(kInitTextSystem, InitTextSystem);

// Expects the heap manager to be initialised already: StartEngineCore does that with 10 pools just
// before this call.
void InitEngineModules() {
  vdk::guest::Enter(kInitEngineModules);
  memory::kInitEngineMemory();
  // A number is requested only while the byte reads 255, so one assigned earlier is kept.
  if (*objects::kObjectErrorModule == kModuleUnregistered) {
    *objects::kObjectErrorModule = script::errors::kInitErrorRecords();
  }
  kLoadStartupSettings();
  objects::kInitVariantRecord();
  kApplyLevelOption();
  StoreEngineMode(kModeBoot);  // a direct store: SetEngineMode would report the mode 0 before it
  StartModules();
  CreateMemoryChannels();
}
VDK_GUEST_FUNCTION(kInitEngineModules, InitEngineModules);

}  // namespace tavo::engine::game
