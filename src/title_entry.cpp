// The console image's entry routine in the game executable (the test title has its own): the
// launch command line kept; the online framework's process-wide objects, the sound classes'
// records and the image's static initialisers built; the game's main routine run; the exit-time
// list run, then the framework's objects taken down. Main's result is the guest main thread's
// exit code, which ends the title.
#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/registry.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/kernel/launch_command_line.h>

#include "app/title_start.h"
#include "online/framework_lifetime.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/asset_template_api.h"
#include "sound/objects/data_template_api.h"
#include "sound/objects/emitter_template_api.h"
#include "sound/objects/keyed_selector_api.h"
#include "sound/objects/random_selector_api.h"
#include "sound/objects/target_link_api.h"
#include "sound/playback/waves/sound_waves_api.h"

namespace tavo {
namespace {

inline constexpr vdk::guest::Entry<vdk::image::kEntryRoutine, uint32_t()> kConsoleEntry;

// What the console's static initialisers build that is host code here: the online framework's
// process-wide objects, then the sound classes' records in the class registry (the registry is
// made on first use; the sound allocator serves these early blocks before the engine's heaps).
void BuildHostStatics() {
  online::RunFrameworkStaticInitialisers();
  sound::framework::RegisterIdentifiedObjectClasses();
  sound::framework::RegisterStringPropertyObjectClass();
  sound::playback::RegisterSoundWaveClasses();
  sound::objects::RegisterSoundAssetTemplateClasses();
  sound::objects::RegisterSoundKeyedSelectorClass();
  sound::objects::RegisterSoundRandomSelectorClass();
  sound::objects::RegisterSoundTargetLinkClass();
  sound::objects::RegisterSoundEmitterTemplateClass();
  sound::objects::RegisterSoundDataTemplateClass();
}

uint32_t ConsoleEntry() {
  vdk::guest::Enter(kConsoleEntry);
  // The host's launch setting is the command line the console would have handed over.
  vdk::kernel::SetLaunchCommandLine(vdk::cvar::Library().launch_line.Get());
  vdk::crt::TitleStart start = GameTitleStart();
  start.before_initialisers = &BuildHostStatics;
  start.after_exit_list = &online::RunFrameworkExitSteps;
  return static_cast<uint32_t>(vdk::crt::RunTitleStart(start));
}

}  // namespace
}  // namespace tavo

VDK_GUEST_FUNCTION(tavo::kConsoleEntry, tavo::ConsoleEntry);
