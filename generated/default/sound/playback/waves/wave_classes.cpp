// Class members of the second loaded-wave class and of the asset template.
#include <vdk/guest/guest.h>

#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/objects/identified_objects_records.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/objects/asset_template_api.h"
#include "sound/playback/waves/sample_resources_api.h"
#include "sound/playback/waves/sound_waves_records.h"
#include "sound/playback/waves/wave_classes_api.h"

namespace tavo::sound::playback {
namespace fw = framework;
using objects::kSoundAssetTemplateBaseConstruct;

// Gives the class registry what it needs for a second loaded-wave class, and constructs asset
// templates. The class initialiser passes the registry the guest address of
// SoundLoadedWaveAltCreate, which allocates a block and hands it to the class's constructor.
uint32_t GetSoundLoadedWaveAltEntry() {
  vdk::guest::Enter(kGetSoundLoadedWaveAltEntry);
  return kSoundLoadedWaveAltClass.address();
}
VDK_GUEST_FUNCTION(kGetSoundLoadedWaveAltEntry, GetSoundLoadedWaveAltEntry);

uint32_t SoundLoadedWaveAltCreate() {
  vdk::guest::Enter(kSoundLoadedWaveAltCreate);
  // The size is that of SoundLoadedWave, 104 bytes, because both loaded-wave classes share one
  // layout; the registration below must state the same size.
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundLoadedWave));
  if (block == 0) return 0;
  return SoundLoadedWaveAltConstruct(block);
}
VDK_GUEST_FUNCTION(kSoundLoadedWaveAltCreate, SoundLoadedWaveAltCreate);

uint32_t GetSoundAssetTemplateClassEntry() {
  vdk::guest::Enter(kGetSoundAssetTemplateClassEntry);
  return kSoundAssetTemplateClass.address();
}
VDK_GUEST_FUNCTION(kGetSoundAssetTemplateClassEntry, GetSoundAssetTemplateClassEntry);

uint32_t SoundAssetTemplateConstruct(uint32_t object) {
  vdk::guest::Enter(kSoundAssetTemplateConstruct);
  kSoundAssetTemplateBaseConstruct(object);
  // The method table is the object's first word. It is stored after the base construction, so that
  // the template's methods replace the base's; in the other order the base could overwrite it.
  vdk::guest::At<vdk::be_u32>(object) = kSoundAssetTemplateTable;
  return object;
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateConstruct, SoundAssetTemplateConstruct);

void SoundLoadedWaveAltClassInit() {
  vdk::guest::Enter(kSoundLoadedWaveAltClassInit);
  // The parent is the first loaded-wave class, whose own parent is the wave.
  fw::kRegisterSoundClass(kSoundLoadedWaveAltClass.address(), kSoundLoadedWaveAltClassName,
                          sizeof(SoundLoadedWave), 1, fw::kSoundLoadedWaveClass.address(),
                          kSoundLoadedWaveAltCreate.kAddress, 0);
}
VDK_GUEST_FUNCTION(kSoundLoadedWaveAltClassInit, SoundLoadedWaveAltClassInit);

}  // namespace tavo::sound::playback
