// The bank API: the engine's one bank registry and unloading a bank by name.
#include "sound/data/bank_api.h"

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "sound/api/sound_api.h"
#include "sound/data/bank_registry_api.h"
#include "sound/data/batch_preload_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::data {

using vdk::GuestPtr;

// The false argument rejects duplicate keys, so a bank name has at most one entry. The registry is
// itself the tree, and kSoundBankRegistryOrder must be passed to each later tree operation on it.
GuestPtr<SoundBankRegistry> SoundBankRegistryConstruct(GuestPtr<SoundBankRegistry> registry) {
  vdk::guest::Enter<"SoundBankRegistryConstruct">();
  framework::SoundTreeConstruct(registry, kSoundBankRegistryOrder, false);
  return registry;
}

void SoundBankRegistryAtExit() {
  vdk::guest::Enter(kSoundBankRegistryAtExit);
  // The guard bit stays set during the teardown, so a call to GetSoundBankRegistry from within it
  // gets this registry and does not build a new one. Once the bit is cleared, the next call builds
  // the registry again.
  SoundBankRegistryDestruct(kSoundBankRegistry);
  *kSoundBankRegistryGuard = *kSoundBankRegistryGuard & ~1u;
}
VDK_GUEST_FUNCTION(kSoundBankRegistryAtExit, SoundBankRegistryAtExit);

GuestPtr<SoundBankRegistry> GetSoundBankRegistry() {
  vdk::guest::Enter<"GetSoundBankRegistry">();
  if ((*kSoundBankRegistryGuard & 1u) == 0) {
    *kSoundBankRegistryGuard = *kSoundBankRegistryGuard | 1u;
    // The guard is already set here, so a nested call returns the registry instead of constructing
    // it twice.
    SoundBankRegistryConstruct(kSoundBankRegistry);
    vdk::crt::Atexit(kSoundBankRegistryAtExit.kAddress);
  }
  return kSoundBankRegistry;
}

uint32_t UnloadSoundBank(uint32_t name) {
  vdk::guest::Enter(api::kUnloadSoundBank);
  // The bank goes first: RemoveSoundBank cancels starts and runs engine updates before the
  // database tables are emptied below.
  const uint32_t removed = RemoveSoundBank(GetSoundBankRegistry(), name);
  const GuestPtr<SoundDatabase> database(GlobalSoundDatabase());
  ClearPreloadedSoundObjects(database);
  ClearSoundResourceTable(database);
  api::ForgetRememberedEvent();
  return removed;
}
VDK_GUEST_FUNCTION(api::kUnloadSoundBank, UnloadSoundBank);

}  // namespace tavo::sound::data
