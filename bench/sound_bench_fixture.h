// Helpers the sound engine benchmarks share: stand-ins put into the function table by function,
// the image words the engine's objects read (float constants, the method tables of emitters and
// emitter templates, the registered slot bindings), and the host side's engine lock.
#pragma once

#include <cstdint>
#include <mutex>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>
#include <vdkruntime/guest_memory.h>

#include "guest_pair_bench.h"
#include "image_constants.h"
#include "sound/objects/emitter_template_api.h"
#include "sound/objects/emitter_template_records.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"
#include "sound/playback/parameters/parameter_combiners_records.h"
#include "sound/playback/emitter/sound_emitter_api.h"
#include "sound/playback/emitter/sound_emitter_records.h"

namespace tavo::bench {

// Puts Fn at address for the life of overrides, with its typed face.
template <auto Fn>
void StandIn(TableOverrides& overrides, uint32_t address) {
  overrides.Install(address, vdk::guest::HostFunction<Fn>(), vdk::guest::TypedHostFunction<Fn>());
}

// Fills the empty slots of an image method table with code addresses from code on, 4 apart, as
// the image's tables hold code addresses (BindImageSlots then serves each registered slot's).
inline void PlantTableCode(const vdk::guest::ImageTable& table, uint32_t code) {
  for (uint32_t slot = 0; slot < table.count; ++slot)
    if (Get(table.EntryAddress(slot)) == 0) Put(table.EntryAddress(slot), code + 4 * slot);
}

// The image words the sound objects dispatch through and compute with, as the image holds them:
// the float constants 1.0, 0.0 and 0.5, the emitter's table (delete, message handler, set
// position), the emitter template's table (delete, class entry, slot 7 the emitter it makes),
// the parameter combiners' tables (slots 0 to 4 shared, 5 each class's own) and the route
// set's, with every slot the registry binds by table bound. Slots planted before keep theirs.
inline void PlantSoundImageWords() {
  PutF(tavo::image::kOne.address(), 1.0f);
  PutF(tavo::image::kZero.address(), 0.0f);
  PutF(tavo::image::kHalf.address(), 0.5f);
  namespace ob = tavo::sound::objects;
  namespace pb = tavo::sound::playback;
  Put(pb::kSoundEmitterTable, pb::kSoundEmitterDelete.kAddress);
  Put(pb::kSoundEmitterTable + 4, pb::kSoundEmitterHandleMessage.kAddress);
  Put(pb::kSoundEmitterTable + 8, pb::kSoundEmitterSetPosition.kAddress);
  Put(ob::kSoundEmitterTemplateTable, ob::kSoundEmitterTemplateDelete.kAddress);
  Put(ob::kSoundEmitterTemplateTable + 4, ob::kSoundEmitterTemplateGetClassEntry.kAddress);
  Put(ob::kSoundEmitterTemplateTable + 28, ob::kSoundEmitterTemplateCreateInstance.kAddress);
  PlantTableCode(pb::kCombinerBaseMethods, 0x82100D00);
  Put(pb::kSumCombinerTable + 20, 0x82100D18);
  PlantTableCode(pb::kSumCombinerMethods, 0x82100D00);
  Put(pb::kProductCombinerTable + 20, 0x82100D1C);
  PlantTableCode(pb::kProductCombinerMethods, 0x82100D00);
  PlantTableCode(pb::kChildSetMethodTable, 0x82100D40);
  PlantTableCode(pb::kChildSetRegistryMethodTable, 0x82100D80);
  vdk::guest::BindImageSlots(vdk::memory::GuestMemory::Active()->base());
}

// The host side's engine lock: a recursive lock taken in try mode, as the engine's is.
class HostEngineLock {
 public:
  bool TryEnter() { return lock_.try_lock(); }
  void Leave() { lock_.unlock(); }

 private:
  std::recursive_mutex lock_;
};

}  // namespace tavo::bench
