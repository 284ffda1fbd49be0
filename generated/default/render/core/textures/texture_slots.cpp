// The texture slots of the renderer settings: their parameters, mode, value and descriptor.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/textures/texture_records.h"
#include "render/resources/texture_lookup_api.h"

namespace tavo::render::core {

namespace {

// Slot index of the settings' slot array; none for a negative index, an array of 0 or an index
// whose slot would pass the end of the address space (it would wrap onto low memory).
vdk::GuestPtr<TextureSlot> FindTextureSlot(int32_t index) {
  const uint32_t slots = kRendererSettings->texture_slots;
  if (index < 0 || slots == 0) return {};
  const uint64_t end = slots + (static_cast<uint64_t>(index) + 1) * sizeof(TextureSlot);
  if (end > UINT64_C(0x100000000)) return {};
  return vdk::GuestPtr<TextureSlot>(slots + static_cast<uint32_t>(index) * sizeof(TextureSlot));
}

}  // namespace

void ResetTextureSlot(int32_t index, uint32_t value) {
  vdk::guest::Enter<"ResetTextureSlot">();
  const vdk::GuestPtr<TextureSlot> slot = FindTextureSlot(index);
  if (slot.address() == 0) return;
  slot->parameters[0] = kTextureSlotResetA;
  slot->parameters[1] = kTextureSlotResetA;
  slot->parameters[2] = kTextureSlotResetB;
  slot->parameters[3] = kTextureSlotResetB;
  slot->value = value;
}

void SetTextureSlot(int32_t index, uint32_t mode, uint32_t value, float first, float second,
                    float third, float fourth) {
  vdk::guest::Enter<"SetTextureSlot">();
  const vdk::GuestPtr<TextureSlot> slot = FindTextureSlot(index);
  if (slot.address() == 0) return;
  slot->mode = static_cast<uint8_t>(mode);
  slot->parameters[0] = first;
  slot->parameters[1] = second;
  slot->parameters[2] = third;
  slot->parameters[3] = fourth;
  slot->value = value;
}

void SetTextureSlotName(int16_t index, uint32_t name) {
  vdk::guest::Enter<"SetTextureSlotName">();
  const vdk::GuestPtr<TextureSlot> slot = FindTextureSlot(index);
  if (slot.address() == 0) return;
  resources::BuildTextureDescriptor(slot.address() + offsetof(TextureSlot, descriptor), name,
                                    sizeof(TextureSlot::descriptor));
}

}  // namespace tavo::render::core
