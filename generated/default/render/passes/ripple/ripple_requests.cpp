// The requests of the effect dispatcher and of the step: disturbances under a point, random drops
// switched on and off (parked on a surface not yet active, replayed when one activates) and moves
// of the surfaces whose rectangle holds a point.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/resource.h>

#include "image_constants.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/passes/ripple/ripple_internal.h"

namespace tavo::render::passes::ripple {

namespace {
using Node = vdk::GuestPtr<RippleListNode>;

// visit(surface) for the surfaces of the surface list in order (a node without one is passed
// over); a visit that returns false ends the walk.
template <typename F>
void ForEachSurface(F&& visit) {
  ForEachNode(kRippleSurfaces, [&](uint32_t node) {
    const SurfacePtr surface{Node{node}->surface};
    return !surface || visit(surface);
  });
}

// The grid cell under a point of the working rectangle, kept off the last row.
int32_t GridCell(SurfacePtr surface, float x, float y) {
  // Position in cells from the rectangle's minimum corner. The callers have tested the point with
  // StrictlyInside, so neither quotient starts from a negative distance.
  const float fy = (y - float{surface->working_min[1]}) / float{surface->cell_height};
  const float fx = (x - float{surface->working_min[0]}) / float{surface->cell_width};
  const uint32_t columns = static_cast<uint32_t>(int32_t{surface->columns});
  const uint32_t rows = static_cast<uint32_t>(int32_t{surface->rows});
  // The row is cut to a whole number before the multiplication; a fraction left in it would shift
  // the column.
  const uint32_t row_start =
      static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(fy)) * columns;
  // The column is added as a fraction and the sum cut once. With 17 columns, fy 2.7 and fx 5.4
  // give 34 + 5.4, so point 39.
  uint32_t i = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(
      static_cast<float>(static_cast<int32_t>(row_start)) + fx));
  const uint32_t points = rows * columns;
  // SetCells also writes the point one row below, so a point too far down is pulled back. In a 17
  // x 17 grid (289 points), point 273 becomes 271, whose neighbour below is 288, the last point.
  if (points < i + columns) i = points - columns - 1;
  return static_cast<int32_t>(i);
}

// Sets height buffer 0 at the cell, the next one and the one below to values from [lo, hi].
void SetCells(SurfacePtr surface, int32_t i, float lo, float hi) {
  // Always buffer 0, whichever buffer is current. A step that writes buffer 1 reads the new values
  // as its source; a step that writes buffer 0 reads them as the points' previous heights.
  SizedBuffer& heights = surface->heights[0];
  const uint32_t at = static_cast<uint32_t>(i);
  const uint32_t below = at + static_cast<uint32_t>(int32_t{surface->columns});
  const int32_t cells[3] = {i, static_cast<int32_t>(at + 1), static_cast<int32_t>(below)};
  // Each cell draws its own random number, so the three heights differ. The old heights are
  // replaced, not added to.
  for (const int32_t cell : cells) WriteHeight(heights, cell, RandomBetween(lo, hi));
}

// The colour word of vertex i of the locked vertex data, when that vertex lies in the surface's
// vertex buffer; else reported and false.
bool VertexColour(SurfacePtr surface, int32_t i, uint32_t& colour) {
  const uint32_t buffer = surface->vertex_buffer;
  const uint32_t cursor = surface->vertex_cursor;
  if (buffer != 0 && cursor != 0 && i >= 0 && i < surface->vertex_count) {
    const auto& header = vdk::guest::At<vdk::graphics::VertexBufferHeader>(buffer);
    // Computed in 64 bits so that a large index cannot wrap round to an address inside the buffer.
    // Vertex 10 starts 240 bytes after the cursor and has to end, at 264, within the buffer's
    // data.
    const uint64_t at = uint64_t{cursor} + uint64_t{kRippleVertexStride} * static_cast<uint32_t>(i);
    if (at >= header.data && at + kRippleVertexStride <= uint64_t{header.data} + header.size) {
      colour = vdk::guest::At<RippleVertex>(static_cast<uint32_t>(at)).colour;
      return true;
    }
  }
  ReportIndexFault();
  return false;
}
}  // namespace

void Disturb(SurfacePtr surface, float x, float y, float amplitude) {
  // The working rectangle takes in the matrix translation only at activation, so before that the
  // test below would compare against an unplaced rectangle.
  if (surface->active == 0) return;
  if (!StrictlyInside(surface->working_min, surface->working_max, x, y)) return;
  SetCells(surface, GridCell(surface, x, y), -amplitude, amplitude);
}

void DisturbBelow(SurfacePtr surface, float x, float y, float z, float amplitude) {
  if (!StrictlyInside(surface->working_min, surface->working_max, x, y)) return;
  // Only the top is tested: a point level with working_max[2] or anywhere under it counts.
  if (z > float{surface->working_max[2]}) return;
  const int32_t i = GridCell(surface, x, y);
  uint32_t colour = 0;
  // The colour is read through vertex_cursor, so the cursor must still stand at the start of the
  // locked data. Step therefore calls this after the lock and before WriteVertexHeights moves the
  // cursor. Alpha 0 means the grid point lies outside the part and is left alone.
  if (!VertexColour(surface, i, colour) || (colour >> 24) == 0) return;
  // Unlike Disturb, the range does not reach down to the negative amplitude: it runs from kHalf
  // times the amplitude up to the amplitude.
  SetCells(surface, i, amplitude * float{*image::kHalf}, amplitude);
}

// Returns 1 only when the request was parked here; a request applied at once, one that misses and
// one refused all give 0.
uint32_t ApplyDrop(SurfacePtr surface, float x, float y, uint32_t word, float amplitude) {
  if (surface->active == 0) {
    // A surface holds one parked request. The first is kept and later ones are refused until it is
    // cleared.
    if (surface->parked != 0) return 0;
    // The point is stored untested, as the rectangle is not in its final place yet; the test comes
    // when the request is replayed.
    surface->parked_point[0] = x;
    surface->parked_point[1] = y;
    surface->parked = 1;
    surface->parked_amplitude = amplitude;
    *kParkedRequestFlag = 1;
    surface->parked_word = word;
    return 1;
  }
  if (StrictlyInside(surface->working_min, surface->working_max, x, y)) {
    surface->drop_amplitude = amplitude;
    // An amplitude equal to kZero switches the drops off: Step adds them only while drop_word is
    // non-zero.
    surface->drop_word = amplitude == float{*image::kZero} ? 0u : word;
    // Cleared before the refresh, which ORs the parked words of the surfaces and would otherwise
    // count this one again.
    surface->parked = 0;
    RefreshParkedFlag();
  }
  return 0;
}

// The target must already be active, or ApplyDrop would try to park the requests again instead of
// applying them.
void ReplayParked(SurfacePtr target) {
  ForEachSurface([&](SurfacePtr b) {
    // Tested at each surface, because ApplyDrop refreshes the flag and may have cleared it during
    // this walk.
    if (*kParkedRequestFlag == 0) return false;
    ApplyDrop(target, b->parked_point[0], b->parked_point[1], b->parked_word, b->parked_amplitude);
    return true;
  });
}

void RefreshParkedFlag() {
  *kParkedRequestFlag = 0;
  ForEachSurface([](SurfacePtr s) {
    *kParkedRequestFlag = *kParkedRequestFlag | s->parked;
    return true;
  });
}

void MoveIfHit(SurfacePtr surface, float x, float y, const float offset[3]) {
  // The hit test uses the rectangle the build measured, which moves do not change, so the same
  // point finds the surface wherever it was last moved.
  if (!StrictlyInside(surface->base_min, surface->base_max, x, y)) return;
  for (int k = 0; k < 3; ++k) {
    // Each move starts from the base rectangle, so offsets replace one another and do not add up:
    // from a base of 10, a move by 2 gives 12 and a following move by 3 gives 13.
    surface->working_min[k] = float{surface->base_min[k]} + offset[k];
    surface->working_max[k] = float{surface->base_max[k]} + offset[k];
    // Kept for Draw, which adds it to the translation.
    surface->offset[k] = offset[k];
  }
}

// ---- Entries

void DisturbRippleSurfacesAt(uint32_t point, float amplitude) {
  vdk::guest::Enter(kDisturbRippleSurfacesAt);
  const vdk::GuestPtr<vdk::be_f32> p{point};
  // Read once before the walk, so that every surface is tested against the same point.
  const float x = p[0], y = p[1];
  ForEachSurface([&](SurfacePtr s) {
    Disturb(s, x, y, amplitude);
    return true;
  });
}
VDK_GUEST_FUNCTION(kDisturbRippleSurfacesAt, DisturbRippleSurfacesAt);

void DisturbRippleSurface(SurfacePtr surface, uint32_t point, float amplitude) {
  vdk::guest::Enter(kDisturbRippleSurface);
  const vdk::GuestPtr<vdk::be_f32> p{point};
  Disturb(surface, p[0], p[1], amplitude);
}
VDK_GUEST_FUNCTION(kDisturbRippleSurface, DisturbRippleSurface);

void DisturbRippleSurfaceBelow(SurfacePtr surface, uint32_t point, float amplitude) {
  vdk::guest::Enter(kDisturbRippleSurfaceBelow);
  // All three coordinates are needed here, as the point's height is compared with the top of the
  // surface.
  const Point3 p = ReadPoint(point);
  DisturbBelow(surface, p.x, p.y, p.z, amplitude);
}
VDK_GUEST_FUNCTION(kDisturbRippleSurfaceBelow, DisturbRippleSurfaceBelow);

uint32_t SetRandomDropsAt(uint32_t point, uint32_t word, float amplitude) {
  vdk::guest::Enter(kSetRandomDropsAt);
  const vdk::GuestPtr<vdk::be_f32> p{point};
  const float x = p[0], y = p[1];
  uint32_t result = 0;
  ForEachSurface([&](SurfacePtr s) {
    result = ApplyDrop(s, x, y, word, amplitude);
    // The walk ends at the first surface that parks the request. Active surfaces return 0, so the
    // request can reach several of them; an empty list gives 0.
    return result == 0;
  });
  return result;
}
VDK_GUEST_FUNCTION(kSetRandomDropsAt, SetRandomDropsAt);

uint32_t ApplyDropRequest(SurfacePtr surface, uint32_t point, uint32_t word, float amplitude) {
  vdk::guest::Enter(kApplyDropRequest);
  const vdk::GuestPtr<vdk::be_f32> p{point};
  return ApplyDrop(surface, p[0], p[1], word, amplitude);
}
VDK_GUEST_FUNCTION(kApplyDropRequest, ApplyDropRequest);

void ReplayParkedDropRequests(SurfacePtr surface) {
  vdk::guest::Enter(kReplayParkedDropRequests);
  ReplayParked(surface);
}
VDK_GUEST_FUNCTION(kReplayParkedDropRequests, ReplayParkedDropRequests);

void RefreshParkedRequestFlag() {
  vdk::guest::Enter(kRefreshParkedRequestFlag);
  RefreshParkedFlag();
}
VDK_GUEST_FUNCTION(kRefreshParkedRequestFlag, RefreshParkedRequestFlag);

void MoveRippleSurfacesAt(uint32_t point, uint32_t offset) {
  vdk::guest::Enter(kMoveRippleSurfacesAt);
  const vdk::GuestPtr<vdk::be_f32> p{point};
  // The offset is copied to host values before any surface is changed.
  const Point3 o = ReadPoint(offset);
  const float x = p[0], y = p[1];
  const float d[3] = {o.x, o.y, o.z};
  ForEachSurface([&](SurfacePtr s) {
    MoveIfHit(s, x, y, d);
    return true;
  });
}
VDK_GUEST_FUNCTION(kMoveRippleSurfacesAt, MoveRippleSurfacesAt);

void MoveSurfaceIfHit(SurfacePtr surface, uint32_t point, uint32_t offset) {
  vdk::guest::Enter(kMoveSurfaceIfHit);
  const vdk::GuestPtr<vdk::be_f32> p{point};
  const Point3 o = ReadPoint(offset);
  const float d[3] = {o.x, o.y, o.z};
  MoveIfHit(surface, p[0], p[1], d);
}
VDK_GUEST_FUNCTION(kMoveSurfaceIfHit, MoveSurfaceIfHit);

}  // namespace tavo::render::passes::ripple
