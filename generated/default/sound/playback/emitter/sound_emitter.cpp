// The emitter: construction from its template, teardown, its placement and parameter
// accessors, and its name.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/objects/emitter_template_records.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/parameters/parameter_combiners_api.h"
#include "sound/playback/emitter/sound_emitter_api.h"
#include "sound/playback/emitter/sound_emitter_internal.h"
#include "sound/playback/listeners/sound_placement_api.h"

namespace tavo::sound::playback {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// The destructors of the two parameter classes; both forward to the combiner's.
inline constexpr vdk::guest::Entry<0x8215B638, void(uint32_t parameter)> kParameterADestruct;
inline constexpr vdk::guest::Entry<0x8215B640, void(uint32_t parameter)> kParameterBDestruct;
// Two entry addresses bound to one body: neither class tears down anything beyond the combiner, so
// one function can answer for both.
inline constexpr vdk::guest::EntrySet<kParameterADestruct, kParameterBDestruct> kParameterDestructs;

// A named value of the template: its name, then the value object (whose +4 is its type).
struct NamedValueElement {
  fw::SoundString name;
  // May be 0; the walk below skips such an element, because the type word is read through this
  // address.
  vdk::be_u32 value;
};

// The template's named values go to the routes' local registry, in name order.
void HandNamedValuesToRoutes(SoundEmitterPtr emitter, GuestPtr<objects::SoundEmitterTemplate> t) {
  // Runs only after the route set is constructed, since the registry that receives the values is
  // read out of the emitter's routes.
  const GuestPtr<fw::SoundTree> map =
      t.Field(&objects::SoundEmitterTemplate::named_values).Field(&fw::SoundOrderedContainer::tree);
  // Without a head node there is no end marker to compare against, so a tree in that state is
  // treated as empty.
  if (map->head == 0) return;
  const uint32_t handler = emitter->routes.local_registry;
  uint32_t node = fw::SoundTreeBegin(map);
  // Two conditions end the walk: coming back to the head node, or having taken as many steps as
  // the tree counts elements. With a count of 3, at most three elements are handed over even if
  // the links never lead back to the head.
  for (uint32_t left = map->count; node != map->head && left != 0; --left) {
    const GuestPtr<NamedValueElement> element{fw::SoundTreeElement(node)};
    const uint32_t value = element->value;
    if (value != 0) {
      // The slot is created under the element's name with the value's type word from +4; the value
      // object's own address is not passed on.
      kChildSetCreateParameterSlot(handler, element->name.text, At<vdk::be_u32>(value + 4), 0);
    }
    node = fw::SoundTreeNext(node);
  }
}

}  // namespace

// Entered through either of the two addresses; the combiner's destructor does all the work, so
// product and sum parameters are torn down alike.
void ParameterDestruct(uint32_t parameter) {
  vdk::guest::Enter(kParameterDestructs);
  kSoundParameterCombinerDestruct(parameter);
}
VDK_GUEST_FUNCTION(kParameterDestructs, ParameterDestruct);

uint32_t SoundEmitterConstruct(uint32_t memory, uint32_t owner) {
  vdk::guest::Enter(kSoundEmitterConstruct);
  const SoundEmitterPtr emitter{memory};
  const GuestPtr<objects::SoundEmitterTemplate> t{owner};
  fw::kSoundObjectConstruct(memory, owner, fw::kGetClassInfoWithMessages1100().address());
  // Set after the base constructor has run, so that the emitter's table is the one in place for
  // the rest of the object's life.
  emitter->base.table = kSoundEmitterTable;
  kSoundPlacementInit(PlacementOf(emitter).address());
  // The combiners and the route set receive the emitter's own address along with their storage, so
  // they stay tied to this memory block and the emitter must not be moved by copying its bytes.
  kProductCombinerConstruct(ParameterA(emitter).address(), memory);
  // A copy, not a reference: changing this emitter's curve later leaves the template and its other
  // emitters alone.
  emitter->distance_curve = t->curve;
  kSoundPositionParamsInit(PositionOf(emitter).address());
  emitter->placement_changed = 0;
  emitter->positional = t->is_3d;
  fw::SoundStringInitEmpty(emitter.Field(&SoundEmitter::name));
  // The position record holds only defaults at this point, so it must not be taken as computed
  // from the placement.
  emitter->position_valid = 0;
  kSumCombinerConstruct(ParameterB(emitter).address(), memory);
  kSoundChildSetConstruct(RoutesOf(emitter).address(), memory);
  // Has to stay behind the route set's constructor, which comes before any read of the local
  // registry.
  HandNamedValuesToRoutes(emitter, t);
  return memory;
}
VDK_GUEST_FUNCTION(kSoundEmitterConstruct, SoundEmitterConstruct);

// Members go in the reverse of their construction order: routes, parameter B, name, parameter A,
// then the base. The routes go first, while the parameters and the name still exist.
void SoundEmitterDestruct(uint32_t address) {
  vdk::guest::Enter(kSoundEmitterDestruct);
  const SoundEmitterPtr emitter{address};
  // Puts this class's table back, so that a call by slot made during the teardown reaches the
  // emitter's methods.
  emitter->base.table = kSoundEmitterTable;
  kSoundChildSetDestruct(RoutesOf(emitter).address());
  kParameterBDestruct(ParameterB(emitter).address());
  fw::kSoundStringRelease(emitter.Field(&SoundEmitter::name));
  kParameterADestruct(ParameterA(emitter).address());
  fw::kSoundObjectDestructBase(address);
}
VDK_GUEST_FUNCTION(kSoundEmitterDestruct, SoundEmitterDestruct);

uint32_t SoundEmitterDelete(uint32_t emitter, uint32_t flags) {
  vdk::guest::Enter(kSoundEmitterDelete);
  kSoundEmitterDestruct(emitter);
  // Only bit 0 matters: flags 1 or 3 free the block, 0 or 2 destroy the emitter and leave the
  // memory to the caller. After a free, the returned address must not be dereferenced.
  if ((flags & 1) != 0) fw::kSoundFree(emitter);
  return emitter;
}
VDK_GUEST_FUNCTION(kSoundEmitterDelete, SoundEmitterDelete);

// Nothing is recomputed here: pan, Doppler factor and gain keep their last values. The changed
// byte is raised even when the same coordinates are set again.
void SoundEmitterSetPosition(uint32_t address, float x, float y, float z) {
  vdk::guest::Enter(kSoundEmitterSetPosition);
  const SoundEmitterPtr emitter{address};
  const GuestPtr<SoundPlacement> placement = PlacementOf(emitter);
  placement->position[0] = x;
  placement->position[1] = y;
  placement->position[2] = z;
  emitter->placement_changed = 1;
}
VDK_GUEST_FUNCTION(kSoundEmitterSetPosition, SoundEmitterSetPosition);

uint32_t SoundEmitterGetPlacement(uint32_t emitter) {
  vdk::guest::Enter(kSoundEmitterGetPlacement);
  return PlacementOf(SoundEmitterPtr{emitter}).address();
}
VDK_GUEST_FUNCTION(kSoundEmitterGetPlacement, SoundEmitterGetPlacement);

void SoundEmitterSetParameterB(uint32_t emitter, float value) {
  vdk::guest::Enter(kSoundEmitterSetParameterB);
  kCombinerSetBaseValue(ParameterB(SoundEmitterPtr{emitter}).address(), value);
}
VDK_GUEST_FUNCTION(kSoundEmitterSetParameterB, SoundEmitterSetParameterB);

float SoundEmitterGetParameterB(uint32_t emitter) {
  vdk::guest::Enter(kSoundEmitterGetParameterB);
  // Reads the base value at +160, not the combined one at +164, so contributions from other
  // sources do not show here.
  return ParameterB(SoundEmitterPtr{emitter})->base;
}
VDK_GUEST_FUNCTION(kSoundEmitterGetParameterB, SoundEmitterGetParameterB);

void SoundEmitterSetName(uint32_t emitter, uint32_t text) {
  vdk::guest::Enter(kSoundEmitterSetName);
  // The name is assigned before the monitor is told, so a monitor that reads the emitter during
  // the call finds the new text. A monitor word of 0 means none is installed.
  fw::kSoundStringAssign(SoundEmitterPtr{emitter}.Field(&SoundEmitter::name), text);
  const uint32_t monitor = *kSoundPlaybackMonitor;
  if (monitor != 0) kMonitorEmitterRenamed(monitor, emitter);
}
VDK_GUEST_FUNCTION(kSoundEmitterSetName, SoundEmitterSetName);

void SoundEmitterNoOp(uint32_t /*emitter*/) {
  vdk::guest::Enter(kSoundEmitterNoOp);
}
VDK_GUEST_FUNCTION(kSoundEmitterNoOp, SoundEmitterNoOp);
// The named query (slot 3) a bank's unloading sends a default voice's player before its routes
// are told to pause and stop: an emitter has nothing to do for it.
VDK_GUEST_SLOT(kSoundEmitterMethodTable, kSoundEmitterNamedQuerySlot, SoundEmitterNoOp);

void SoundPositionParamsInit(uint32_t address) {
  vdk::guest::Enter(kSoundPositionParamsInit);
  const GuestPtr<SoundPositionParams> params{address};
  // The first and last of the four floats are copied as raw 32-bit words, which keeps their exact
  // bit patterns; word 3 lies at byte offset 12. The middle two go through a float load and store.
  params.As<vdk::be_u32>()[0] = static_cast<uint32_t>(image::kHalf.As<vdk::be_u32>()[0]);
  params->doppler = *image::kOne;
  params->gain = *image::kZero;
  params.As<vdk::be_u32>()[3] = static_cast<uint32_t>(image::kImageFloat5DD0.As<vdk::be_u32>()[0]);
}
VDK_GUEST_FUNCTION(kSoundPositionParamsInit, SoundPositionParamsInit);

// This and the two accessors below take a combiner's address rather than an emitter's, so they
// serve parameter A and parameter B alike.
uint32_t SoundFloatParameterGetOwner(uint32_t parameter) {
  vdk::guest::Enter(kSoundFloatParameterGetOwner);
  return GuestPtr<SoundParameterCombiner>(parameter)->owner;
}
VDK_GUEST_FUNCTION(kSoundFloatParameterGetOwner, SoundFloatParameterGetOwner);

float SoundFloatParameterGetBase(uint32_t parameter) {
  vdk::guest::Enter(kSoundFloatParameterGetBase);
  return GuestPtr<SoundParameterCombiner>(parameter)->base;
}
VDK_GUEST_FUNCTION(kSoundFloatParameterGetBase, SoundFloatParameterGetBase);

float SoundFloatParameterGetValue(uint32_t parameter, uint32_t clear_changed) {
  vdk::guest::Enter(kSoundFloatParameterGetValue);
  const GuestPtr<SoundParameterCombiner> p{parameter};
  const float value = p->current;
  // Clearing consumes the change for every later reader of the byte. Passing 0 reads the value and
  // leaves the mark for whoever still has to act on it.
  if (clear_changed != 0) p->flag = 0;
  return value;
}
VDK_GUEST_FUNCTION(kSoundFloatParameterGetValue, SoundFloatParameterGetValue);

}  // namespace tavo::sound::playback
