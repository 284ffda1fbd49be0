// Parameter combiners: a base value combined with the current values of input parameters. The
// combiner listens to each input; a change of an input or of the base recomputes through slot 5,
// and the sum and product classes report the result to their owner.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/parameters/parameter_combiners_api.h"

namespace tavo::sound::playback {

namespace {

using framework::SoundTree;
using vdk::guest::At;

// The inputs map's element: the parameter's address (the key), then its CombinerInput.
struct CombinerInputEntry {
  vdk::be_u32 parameter;
  CombinerInput input;
};
VDK_RECORD_SIZE(CombinerInputEntry, 12);

inline constexpr framework::SoundTreeDescriptor kCombinerInputMap{
    framework::SoundTreeKeyKind::kUnsigned32, kCombinerInputNodeBytes};

SoundParameterCombiner& Combiner(uint32_t combiner) {
  return At<SoundParameterCombiner>(combiner);
}

vdk::GuestPtr<SoundTree> Inputs(uint32_t combiner) {
  return vdk::GuestPtr<SoundParameterCombiner>{combiner}
      .Field(&SoundParameterCombiner::inputs)
      .Field(&framework::SoundOrderedContainer::tree);
}

// Calls `visit` with each input's parameter, lowest address first; no more steps than the map
// holds.
template <typename Visit>
void ForEachInput(uint32_t combiner, Visit visit) {
  const vdk::GuestPtr<SoundTree> tree = Inputs(combiner);
  if (tree->head == 0) return;
  const uint32_t end = framework::SoundTreeEnd(tree);
  uint32_t node = framework::SoundTreeBegin(tree);
  for (uint32_t left = tree->count; node != end && left != 0; --left) {
    visit(
        static_cast<uint32_t>(At<CombinerInputEntry>(framework::SoundTreeElement(node)).parameter));
    node = framework::SoundTreeNext(node);
  }
}

uint32_t EraseInput(uint32_t combiner, uint32_t parameter) {
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = parameter;
  return framework::SoundTreeEraseKey(Inputs(combiner), kCombinerInputMap, key.address());
}

// current = base, then each input's current value folded in (single precision, stored after
// every step), then the report to the owner.
template <typename Fold>
void Recompute(uint32_t combiner, uint32_t message, Fold fold) {
  SoundParameterCombiner& c = Combiner(combiner);
  c.current = c.base;  // moved as it is
  ForEachInput(combiner, [&](uint32_t parameter) {
    const float value = At<vdk::be_f32>(framework::kSoundParameterGetValuePtr(parameter));
    Combiner(combiner).current = fold(static_cast<float>(Combiner(combiner).current), value);
  });
  vdk::guest::StackLocal<CombinedValueRecord> record;
  record->type = kCombinedValueFloat;
  record->value = Combiner(combiner).current;
  const uint32_t owner = Combiner(combiner).owner;
  if (owner != 0) framework::kSoundObjectMessageSlot(owner, message, record.address());
}

}  // namespace

uint32_t SoundParameterCombinerConstruct(uint32_t combiner, uint32_t owner, float initial) {
  vdk::guest::Enter<"SoundParameterCombinerConstruct">();
  SoundParameterCombiner& c = Combiner(combiner);
  c.owner = owner;
  c.vtable = kCombinerBaseTable;
  framework::SoundTreeConstruct(Inputs(combiner), kCombinerInputMap, false);
  c.inputs.unused_12 = 0;
  c.base = initial;
  c.current = initial;
  c.flag = 0;
  return combiner;
}

void SoundParameterCombinerDestruct(uint32_t combiner) {
  vdk::guest::Enter(kSoundParameterCombinerDestruct);
  Combiner(combiner).vtable = kCombinerBaseTable;
  ForEachInput(combiner, [&](uint32_t parameter) {
    framework::kRemoveParameterListener(parameter, combiner);
  });
  framework::SoundTreeDestroy(Inputs(combiner), kCombinerInputMap);
}
VDK_GUEST_FUNCTION(kSoundParameterCombinerDestruct, SoundParameterCombinerDestruct);

void CombinerAddInput(uint32_t combiner, uint32_t parameter, float value) {
  vdk::guest::Enter<"CombinerAddInput">();
  framework::kAddParameterListener(parameter, combiner);
  vdk::guest::StackLocal<CombinerInputEntry> element;
  element->parameter = parameter;
  element->input.value = value;
  element->input.parameter = parameter;
  const framework::SoundTreeInsertResult added =
      framework::SoundTreeInsert(Inputs(combiner), kCombinerInputMap, element.address());
  // Without a node for the input nothing would unregister the combiner again (its destructor
  // walks its inputs), and the parameter would go on calling it after it is gone.
  if (!added.inserted &&
      (added.node == 0 || added.node == framework::SoundTreeEnd(Inputs(combiner)))) {
    framework::kRemoveParameterListener(parameter, combiner);
  }
  kCombinerRecomputeSlot(combiner);
}
// The same operation at the same slot of the three classes' tables.
VDK_GUEST_SLOT(kCombinerBaseMethods, 3, CombinerAddInput);
VDK_GUEST_SLOT(kSumCombinerMethods, 3, CombinerAddInput);
VDK_GUEST_SLOT(kProductCombinerMethods, 3, CombinerAddInput);

void CombinerRemoveInput(uint32_t combiner, uint32_t parameter) {
  vdk::guest::Enter<"CombinerRemoveInput">();
  framework::kRemoveParameterListener(parameter, combiner);
  EraseInput(combiner, parameter);
  kCombinerRecomputeSlot(combiner);
}
// The same operation at the same slot of the three classes' tables.
VDK_GUEST_SLOT(kCombinerBaseMethods, 4, CombinerRemoveInput);
VDK_GUEST_SLOT(kSumCombinerMethods, 4, CombinerRemoveInput);
VDK_GUEST_SLOT(kProductCombinerMethods, 4, CombinerRemoveInput);

void CombinerDropInput(uint32_t combiner, uint32_t parameter) {
  vdk::guest::Enter<"CombinerDropInput">();
  EraseInput(combiner, parameter);
  kCombinerRecomputeSlot(combiner);
}
// The same operation at the same slot of the three classes' tables.
VDK_GUEST_SLOT(kCombinerBaseMethods, 1, CombinerDropInput);
VDK_GUEST_SLOT(kSumCombinerMethods, 1, CombinerDropInput);
VDK_GUEST_SLOT(kProductCombinerMethods, 1, CombinerDropInput);

void CombinerSetBaseValue(uint32_t combiner, float value) {
  vdk::guest::Enter(kCombinerSetBaseValue);
  Combiner(combiner).base = value;
  kCombinerRecomputeSlot(combiner);
}
VDK_GUEST_FUNCTION(kCombinerSetBaseValue, CombinerSetBaseValue);

void CombinerRecomputeForward(uint32_t combiner) {
  vdk::guest::Enter<"CombinerRecomputeForward">();
  kCombinerRecomputeSlot(combiner);
}
// The same operation at the same slot of the three classes' tables.
VDK_GUEST_SLOT(kCombinerBaseMethods, 0, CombinerRecomputeForward);
VDK_GUEST_SLOT(kSumCombinerMethods, 0, CombinerRecomputeForward);
VDK_GUEST_SLOT(kProductCombinerMethods, 0, CombinerRecomputeForward);

void CombinerIgnoreRead(uint32_t /*combiner*/, uint32_t /*parameter*/) {
  vdk::guest::Enter<"CombinerIgnoreRead">();
}
// The same operation at the same slot of the three classes' tables.
VDK_GUEST_SLOT(kCombinerBaseMethods, 2, CombinerIgnoreRead);
VDK_GUEST_SLOT(kSumCombinerMethods, 2, CombinerIgnoreRead);
VDK_GUEST_SLOT(kProductCombinerMethods, 2, CombinerIgnoreRead);

uint32_t SumCombinerConstruct(uint32_t combiner, uint32_t owner) {
  vdk::guest::Enter(kSumCombinerConstruct);
  SoundParameterCombinerConstruct(combiner, owner, *image::kZero);
  Combiner(combiner).vtable = kSumCombinerTable;
  return combiner;
}
VDK_GUEST_FUNCTION(kSumCombinerConstruct, SumCombinerConstruct);

uint32_t ProductCombinerConstruct(uint32_t combiner, uint32_t owner) {
  vdk::guest::Enter(kProductCombinerConstruct);
  SoundParameterCombinerConstruct(combiner, owner, *image::kOne);
  Combiner(combiner).vtable = kProductCombinerTable;
  return combiner;
}
VDK_GUEST_FUNCTION(kProductCombinerConstruct, ProductCombinerConstruct);

void SumCombinerRecompute(uint32_t combiner) {
  vdk::guest::Enter<"SumCombinerRecompute">();
  Recompute(combiner, kSumCombinerMessage, [](float a, float b) { return a + b; });
}
VDK_GUEST_SLOT(kSumCombinerMethods, 5, SumCombinerRecompute);

void ProductCombinerRecompute(uint32_t combiner) {
  vdk::guest::Enter<"ProductCombinerRecompute">();
  Recompute(combiner, kProductCombinerMessage, [](float a, float b) { return a * b; });
}
VDK_GUEST_SLOT(kProductCombinerMethods, 5, ProductCombinerRecompute);

}  // namespace tavo::sound::playback
