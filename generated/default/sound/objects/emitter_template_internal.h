// What the emitter template's files share: its two trees and the named-value insertion.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/objects/emitter_template_records.h"

namespace tavo::sound::objects {

using EmitterTemplatePtr = vdk::GuestPtr<SoundEmitterTemplate>;

bool EmitterChildCopy(uint32_t element, uint32_t source);
void EmitterChildDestroy(uint32_t element);
// The child set: handle words ordered unsigned, each holding one reference on its record.
inline constexpr framework::SoundTreeDescriptor kEmitterChildSet{
    framework::SoundTreeKeyKind::kUnsigned32, kEmitterChildNodeSize, &EmitterChildCopy,
    &EmitterChildDestroy};
static_assert(framework::kSoundNameWordMap.node_size == kEmitterNamedValueNodeSize);

inline vdk::GuestPtr<framework::SoundTree> ChildSet(EmitterTemplatePtr t) {
  return t.Field(&SoundEmitterTemplate::children).Field(&framework::SoundOrderedContainer::tree);
}
inline vdk::GuestPtr<framework::SoundTree> NamedValues(EmitterTemplatePtr t) {
  return t.Field(&SoundEmitterTemplate::named_values)
      .Field(&framework::SoundOrderedContainer::tree);
}

// What an insertion into one of the trees did.
enum class EmitterInsert { kInserted, kPresent, kNoMemory };
// Adds the child for the id unless present.
EmitterInsert EmitterTemplateAddChild(EmitterTemplatePtr t, uint32_t id);
// Inserts (copy of the name, value) unless the name is present.
EmitterInsert EmitterTemplateAddNamedValue(EmitterTemplatePtr t, uint32_t value, uint32_t name);
void SoundEmitterTemplateDeleteNamedValues(uint32_t emitter_template);

}  // namespace tavo::sound::objects
