// What the ripple module's files share: checked element access to the height buffers, the random
// values of the requests and the steps, and the module's operations on host values.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "image_constants.h"
#include "render/passes/host_point.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/passes/ripple/ripple_records.h"

namespace tavo::render::passes::ripple {

// A failed index or size check: trap 22, and the code goes on inside the buffer.
inline void ReportIndexFault() { vdk::guest::Trap(vdk::trap::kDebugBreak); }

// The floats a buffer holds (its size is in bytes); 0 for a buffer without a block.
inline int32_t ElementCapacity(const SizedBuffer& buffer) {
  if (buffer.data == 0) return 0;
  const int32_t size = buffer.size;
  return size > 0 ? size / 4 : 0;
}

// The index to use for an access of element index: itself when inside the buffer; otherwise,
// after the trap, the nearest element (0 for a negative index, the last one past the end); -1 for
// a buffer without elements, where nothing is read or written.
inline int32_t CheckedIndex(const SizedBuffer& buffer, int32_t index) {
  const int32_t capacity = ElementCapacity(buffer);
  if (index >= 0 && index < capacity) return index;
  ReportIndexFault();
  if (capacity == 0) return -1;
  return index < 0 ? 0 : capacity - 1;
}

inline vdk::be_f32* HeightData(const SizedBuffer& buffer) {
  return &vdk::guest::At<vdk::be_f32>(buffer.data);
}

// A read of a buffer without elements gives the zero constant.
inline float ReadHeight(const SizedBuffer& buffer, int32_t index) {
  const int32_t i = CheckedIndex(buffer, index);
  return i < 0 ? float{*image::kZero} : float{HeightData(buffer)[i]};
}
inline void WriteHeight(SizedBuffer& buffer, int32_t index, float value) {
  const int32_t i = CheckedIndex(buffer, index);
  if (i >= 0) HeightData(buffer)[i] = value;
}

// A value drawn from [lo, hi] with one C-runtime random number.
inline float RandomBetween(float lo, float hi) {
  const float r = static_cast<float>(vdk::crt::Rand()) * (hi - lo);
  return vdk::ppc::MultiplyAddSingle(r, float{*image::kRandomScale}, lo);
}

// A point strictly inside the rectangle of min and max in x and y (a border is outside).
inline bool StrictlyInside(const vdk::be_f32* min, const vdk::be_f32* max, float x, float y) {
  return float{min[0]} < x && x < float{max[0]} && float{min[1]} < y && y < float{max[1]};
}

// The most nodes a list walk visits: far more surfaces than a level holds, so that links forged
// into a loop or a chain without end still end the walk.
inline constexpr uint32_t kMostListNodes = 0x10000;
// The nodes a walk of the list from the head word visits, in link order: each node once (a link
// back to an earlier node ends the list there), at most kMostListNodes.
uint32_t ListLength(vdk::GuestPtr<vdk::be_u32> head);
// visit(node address) for those nodes in order, each node's link read before its visit (which may
// free it); a visit that returns false ends the walk.
template <typename F>
void ForEachNode(vdk::GuestPtr<vdk::be_u32> head, F&& visit) {
  uint32_t node = *head;
  for (uint32_t n = ListLength(head); n != 0; --n) {
    const uint32_t next = vdk::GuestPtr<RippleListNode>{node}->next;
    if (!visit(node)) return;
    node = next;
  }
}

// The surface list operations on head words.
uint32_t FindSurface(vdk::GuestPtr<vdk::be_u32> head, uint32_t part);
uint32_t FindSurfaceByMesh(vdk::GuestPtr<vdk::be_u32> head, uint32_t mesh);
void AppendSurface(vdk::GuestPtr<vdk::be_u32> head, uint32_t surface);
void ClearSurfaceList(vdk::GuestPtr<vdk::be_u32> head);

// A block of size bytes for the buffer (a size that is not positive is reported and allocates
// nothing; a failed allocation leaves the buffer empty).
void AllocHeightBuffer(SizedBuffer& buffer, int32_t size);
// The height buffer's block freed (both words 0).
void FreeHeightBuffer(SizedBuffer& buffer);
// The vertex and index buffers released and their words and the vertex cursor cleared.
void ReleaseDeviceBuffers(SurfacePtr surface);

void Build(SurfacePtr surface);
void Step(SurfacePtr surface, uint32_t matrix);
void Draw(SurfacePtr surface, uint32_t matrix);

// The requests on host values.
void Disturb(SurfacePtr surface, float x, float y, float amplitude);
void DisturbBelow(SurfacePtr surface, float x, float y, float z, float amplitude);
uint32_t ApplyDrop(SurfacePtr surface, float x, float y, uint32_t word, float amplitude);
void ReplayParked(SurfacePtr surface);
void RefreshParkedFlag();
void MoveIfHit(SurfacePtr surface, float x, float y, const float offset[3]);

// A point's three floats from guest memory.
using passes::Point3;
using passes::ReadPoint;

}  // namespace tavo::render::passes::ripple
