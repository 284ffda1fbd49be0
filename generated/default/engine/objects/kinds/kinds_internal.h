// Helpers of the component-kind code shared by its files.
#pragma once

#include <cstdint>

#include "engine/objects/errors.h"
#include "engine/objects/objects_kinds_api.h"

namespace tavo::engine::objects {

// The most entries a list walk visits: a corrupt list that loops ends there.
inline constexpr uint32_t kMaxListWalk = 0x100000;

// The descriptor's scene node (its word +0x0C), 0 without a descriptor.
inline uint32_t DescriptorNode(kinds::ObjectRef object) {
  const uint32_t descriptor = object->descriptor;
  return descriptor == 0 ? 0 : vdk::GuestPtr<DescriptorComponent>(descriptor)->node;
}

// Unlinks and frees (second channel) every entry of the animation component's event-bit list;
// with a node, the animation layer is told of each entry first. Returns the entries freed.
uint32_t FreeEventBitList(kinds::AnimationRef animation, uint32_t notify_node);

// The passes and the end of objects (also entries of their own).
void ResetObjectComponents(kinds::ObjectRef object, uint32_t mode);
void DispatchComponentEventB(kinds::ObjectRef object, uint32_t code);
void DeactivateObject(kinds::ObjectRef object);
void EndObject(kinds::ObjectRef object);

// The script period setter and the channel reservation (also entries of their own).
void SetScriptPeriod(kinds::AnimationRef animation, uint8_t period);
void ReserveAnimationChannels(kinds::AnimationRef animation, uint16_t count);

}  // namespace tavo::engine::objects
