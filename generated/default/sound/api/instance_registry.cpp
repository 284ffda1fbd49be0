// The sound instance registry: the one map from instance id to instance, built on first use.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "sound/api/sound_api.h"
#include "sound/framework/sound_tree_api.h"

namespace tavo::sound::api {

using vdk::GuestPtr;

const framework::SoundTreeDescriptor kSoundInstanceMapOrder{
    framework::SoundTreeKeyKind::kSigned32,
    framework::kSoundTreeKeyOffset + sizeof(SoundInstanceEntry)};

namespace {
GuestPtr<framework::SoundTree> Instances(GuestPtr<SoundInstanceRegistry> registry) {
  return registry.Field(&SoundInstanceRegistry::instances);
}
}  // namespace

GuestPtr<SoundInstanceRegistry> SoundInstanceRegistryConstruct(
    GuestPtr<SoundInstanceRegistry> registry) {
  vdk::guest::Enter<"SoundInstanceRegistryConstruct">();
  framework::SoundTreeConstruct(Instances(registry), kSoundInstanceMapOrder, false);
  registry->startup_entry = 0;
  registry->startup_object_a = 0;
  registry->startup_object_b = 0;
  return registry;
}

void SoundInstanceRegistryDestruct(GuestPtr<SoundInstanceRegistry> registry) {
  vdk::guest::Enter<"SoundInstanceRegistryDestruct">();
  framework::SoundTreeDestroy(Instances(registry), kSoundInstanceMapOrder);
}

void SoundInstanceRegistryAtExit() {
  vdk::guest::Enter(kSoundInstanceRegistryAtExit);
  SoundInstanceRegistryDestruct(kSoundInstanceRegistry);
  *kSoundInstanceRegistryGuard = *kSoundInstanceRegistryGuard & ~1u;
}
VDK_GUEST_FUNCTION(kSoundInstanceRegistryAtExit, SoundInstanceRegistryAtExit);

GuestPtr<SoundInstanceRegistry> GetSoundInstanceRegistry() {
  vdk::guest::Enter<"GetSoundInstanceRegistry">();
  if ((*kSoundInstanceRegistryGuard & 1u) == 0) {
    *kSoundInstanceRegistryGuard = *kSoundInstanceRegistryGuard + 1u;
    SoundInstanceRegistryConstruct(kSoundInstanceRegistry);
    vdk::crt::Atexit(kSoundInstanceRegistryAtExit.kAddress);
  }
  return kSoundInstanceRegistry;
}

}  // namespace tavo::sound::api
