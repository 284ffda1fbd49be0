// A material's frame list: a new frame, a frame's texture and time set by its position, the frame
// chosen by its 1-based number, and the number of the current frame. Every walk stops at the end
// of the list or after kMaxMaterialFrames frames (a list that loops).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/materials/material_animation_records.h"

namespace tavo::render::geometry {
namespace {

using MaterialPtr = vdk::GuestPtr<Material>;
using FramePtr = vdk::GuestPtr<MaterialFrame>;
using TexturePtr = vdk::GuestPtr<resources::TextureRecord>;

template <typename T>
uint32_t Address(const vdk::be_ptr<T>& field) {
  return field.get().address();
}

}  // namespace

// Also AllocMaterialFrameEntry: the frame shows no texture, lasts no time and ends the list. A
// failed allocation stores and returns 0.
uint32_t CreateMaterialFrame(uint32_t cell) {
  vdk::guest::Enter<"CreateMaterialFrame">();
  const uint32_t frame = engine::memory::kEngineAlloc(sizeof(MaterialFrame), 0);
  vdk::guest::At<vdk::be_u32>(cell) = frame;
  if (frame == 0) return 0;
  const FramePtr f(frame);
  f->texture = TexturePtr(0);
  f->duration = *image::kZero;
  f->next = FramePtr(0);
  return frame;
}

// An index at or past the end of the list changes nothing.
void SetMaterialFrameEntry(uint32_t material, uint32_t index, uint32_t texture, float time) {
  vdk::guest::Enter<"SetMaterialFrameEntry">();
  uint32_t frame = Address(MaterialPtr(material)->frame_list);
  for (uint32_t k = 0; k < index && frame != 0; ++k) {
    if (k >= kMaxMaterialFrames) return;
    frame = Address(FramePtr(frame)->next);
  }
  if (frame == 0) return;
  FramePtr(frame)->texture = TexturePtr(texture);
  FramePtr(frame)->duration = time;
}

// A number past the end of the list, zero or negative selects the first frame; the render flags
// are kept. An empty list changes nothing.
void SelectMaterialFrame(uint32_t material, int32_t number) {
  vdk::guest::Enter(kSelectMaterialFrame);
  const MaterialPtr m(material);
  const uint32_t head = Address(m->frame_list);
  if (head == 0) return;
  uint32_t chosen = head;
  uint32_t frame = head;
  for (uint32_t counter = 1; frame != 0 && counter <= kMaxMaterialFrames; ++counter) {
    if (static_cast<int64_t>(counter) == number) {
      chosen = frame;
      break;
    }
    frame = Address(FramePtr(frame)->next);
  }
  m->current_frame = FramePtr(chosen);
  SetMaterialTexture(material, Address(FramePtr(chosen)->texture));
}
VDK_GUEST_FUNCTION(kSelectMaterialFrame, SelectMaterialFrame);

// The 1-based position of the current frame: the list length + 1 when the current frame is 0 or
// not in the list (an empty list gives 1).
uint32_t GetMaterialFrameIndex(uint32_t material) {
  vdk::guest::Enter<"GetMaterialFrameIndex">();
  const MaterialPtr m(material);
  const uint32_t current = Address(m->current_frame);
  uint32_t frame = Address(m->frame_list);
  uint32_t counter = 1;
  while (frame != current && frame != 0 && counter <= kMaxMaterialFrames) {
    frame = Address(FramePtr(frame)->next);
    ++counter;
  }
  return counter;
}

}  // namespace tavo::render::geometry
