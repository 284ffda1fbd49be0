// The frame list of a material: its count, one frame's texture and duration, and inserting and
// unlinking frames. Every walk follows at most the material's frame count of links and ends at a
// null link or one that leads out of guest memory; an index at or past the count reads an empty
// frame and removes nothing.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "image_constants.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"

namespace tavo::render::geometry {
namespace {

using MaterialPtr = vdk::GuestPtr<Material>;
using FramePtr = vdk::GuestPtr<MaterialFrame>;

// A frame whose whole record lies in guest memory (a frame list may come from level data).
bool Readable(FramePtr frame) {
  return frame && vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), frame.address(),
                                                     sizeof(MaterialFrame));
}

// The frame index steps from the head, or null when the list ends first.
FramePtr FrameAt(const Material& m, uint32_t index) {
  if (index >= kMaxMaterialLayers) return FramePtr(0);
  FramePtr frame = m.frame_list;
  for (uint32_t k = 0; k < index && Readable(frame); ++k)
    frame = frame->next;
  return Readable(frame) ? frame : FramePtr(0);
}

// A new frame (CreateMaterialFrame): no texture, no successor; 0 when none could be made.
FramePtr NewFrame() {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  return FramePtr(CreateMaterialFrame(cell.address()));
}

}  // namespace

uint32_t GetMaterialFrameCount(uint32_t material) {
  vdk::guest::Enter<"GetMaterialFrameCount">();
  return MaterialPtr(material)->frame_count;
}

void GetMaterialFrame(uint32_t material, uint32_t index, uint32_t texture_out,
                      uint32_t duration_out) {
  vdk::guest::Enter<"GetMaterialFrame">();
  const Material& m = *MaterialPtr(material);
  const FramePtr frame = index < m.frame_count ? FrameAt(m, index) : FramePtr(0);
  vdk::guest::At<vdk::be_u32>(texture_out) = frame ? frame->texture.get().address() : 0;
  vdk::guest::At<vdk::be_f32>(duration_out) = frame ? frame->duration.get() : *image::kZero;
}

// Position 0 (or the first frame) makes the frame the head and the current frame, shown by stage
// 0; a later position links it in there, or at the end of a shorter list.
void InsertMaterialFrame(uint32_t material, uint32_t position, uint32_t texture, float duration) {
  vdk::guest::Enter<"InsertMaterialFrame">();
  const FramePtr frame = NewFrame();
  if (!frame) return;
  Material& m = *MaterialPtr(material);
  const uint32_t links = m.frame_count;
  m.frame_count = links + 1;
  frame->texture = vdk::GuestPtr<resources::TextureRecord>(texture);
  frame->duration = duration;
  if (m.frame_count == 1 || position == 0 || !Readable(m.frame_list)) {
    SetMaterialTexture(material, texture);
    frame->next = m.frame_list.get();
    m.frame_list = frame;
    m.current_frame = frame;
    return;
  }
  FramePtr previous = m.frame_list;
  FramePtr node = previous;
  for (uint32_t k = 0; k <= links && k < kMaxMaterialLayers && Readable(node) && position-- != 0;
       ++k) {
    previous = node;
    node = node->next;
  }
  frame->next = node;
  previous->next = frame;
}

// The frame stays allocated and the current frame is kept, even when it was the one removed.
void RemoveMaterialFrame(uint32_t material, uint32_t index) {
  vdk::guest::Enter<"RemoveMaterialFrame">();
  Material& m = *MaterialPtr(material);
  const uint32_t count = m.frame_count;
  if (count == 0) return;
  if (count == 1) {
    m.frame_list = FramePtr(0);
    m.current_frame = FramePtr(0);
    m.frame_count = 0;
    return;
  }
  if (index >= count) return;
  if (index == 0) {
    if (!Readable(m.frame_list)) return;
    m.frame_list = m.frame_list.get()->next.get();
  } else {
    const FramePtr previous = FrameAt(m, index - 1);
    if (!previous || !Readable(previous->next)) return;
    previous->next = previous->next.get()->next.get();
  }
  m.frame_count = count - 1;
}

}  // namespace tavo::render::geometry
