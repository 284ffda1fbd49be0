// The four scatter sprite variants over the sprite batch: camera-facing billboards with a near
// fade; camera-facing sheet billboards whose texture cell advances from point to point and with
// time; sprites standing on their triangle's normal and turned about it towards the camera; and
// both of the last two. Each call is one batch (begin, quads, flush) over every
// pass-count-th point; quads stop where the batch's buffer is full.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "render/core/cameras/camera_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/scatter/scatter_internal.h"
#include "render/geometry/scatter/scatter_records.h"
#include "render/geometry/sprites/sprite_batch_records.h"

namespace tavo::render::geometry {

// Packs alpha into the top byte, then red, green and blue. Each channel is scaled by 255 and
// truncated, not rounded, so 0.5 becomes 127. Nothing is clamped here: callers must pass channels
// within 0 to 1, since 2.0 would give 510 and spill into the byte above.
uint32_t ScatterColourWord(float alpha, float red, float green, float blue) {
  const auto part = [](float value) {
    return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(value * kColourByteScale));
  };
  return (part(alpha) << 24) | (part(red) << 16) | (part(green) << 8) | part(blue);
}

// Works on the squared depth, so no square root is needed. With alpha 1, a value of 1 or less
// gives 0, 2.5 gives 1.5 / 3 = 0.5, and 4 gives 1. The ramp reaches the full alpha just where the
// last return takes over, so there is no visible step.
float NearFadedAlpha(float depth_squared, float alpha) {
  const float one = *image::kOne;
  // The negated test also sends a NaN depth to zero.
  if (!(depth_squared > one)) return *image::kZero;
  if (depth_squared < kNearFadeEnd) return kNearFadeRate * ((depth_squared - one) * alpha);
  return alpha;
}

// The sheet layout is packed into one float as an integer: columns in the low byte, rows in the
// next, frames in the third. For example 1049604 is 0x100404, which gives 4 columns, 4 rows and 16
// frames. The 24 bits used fit a float's exact integer range.
SpriteSheet SpriteSheetOf(uint32_t material_address) {
  const vdk::GuestPtr<Material> material{material_address};
  const uint32_t layout =
      static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(material->colour_b[2]));
  // A zero count would break later arithmetic: columns and rows are divisors for the cell size,
  // SpriteSheetCell divides by columns again, and DrawSurfaceVariant takes a remainder by frames.
  const auto at_least_one = [](uint32_t value) { return value != 0 ? value : 1u; };
  SpriteSheet sheet;
  sheet.columns = at_least_one(layout & 0xFF);
  sheet.rows = at_least_one((layout >> 8) & 0xFF);
  sheet.frames = at_least_one((layout >> 16) & 0xFF);
  sheet.cell_width = *image::kOne / static_cast<float>(sheet.columns);
  sheet.cell_height = *image::kOne / static_cast<float>(sheet.rows);
  return sheet;
}

// Frames run along a row first, then on to the next row. On a 4 by 4 sheet, frame 6 is row 1,
// column 2: left 0.5, right 0.75, top 0.75, bottom 0.5.
SpriteCell SpriteSheetCell(const SpriteSheet& sheet, uint32_t frame) {
  const uint32_t row = frame / sheet.columns;
  const uint32_t column = frame - row * sheet.columns;
  SpriteCell cell;
  cell.left = static_cast<float>(column) * sheet.cell_width;
  cell.right = cell.left + sheet.cell_width;
  // Rows are counted downwards from v = 1, so row 0 touches the upper end of the v range.
  cell.top = *image::kOne - static_cast<float>(row) * sheet.cell_height;
  cell.bottom = cell.top - sheet.cell_height;
  return cell;
}

namespace {

using engine::transform::Vector3;

float Zero() {
  return *image::kZero;
}
float One() {
  return *image::kOne;
}

// The sprite size from a colour component: not above zero gives the minimum size.
float SpriteSize(float component) {
  const float size = component * kSpriteSizeScale;
  return size > Zero() ? size : kSpriteMinSize;
}

struct Float3 {
  float x, y, z;
};
Float3 Read(const Vector3& v) {
  return {v.x, v.y, v.z};
}

// The four corner offsets around a point: -Rt-Up, +Rt-Up, +Rt+Up, -Rt+Up.
struct CornerOffsets {
  Float3 corner[kQuadVertices];
};
// A snapshot of the two axis globals: after they change, it must be taken again, as
// DrawSurfaceVariant does. With Rt (2,0,0) and Up (0,1,0) the corners are (-2,-1,0), (2,-1,0),
// (2,1,0) and (-2,1,0), so a quad spans twice each axis.
CornerOffsets OffsetsOfAxes() {
  const Float3 rt = Read(*kSpriteAxisRight);
  const Float3 up = Read(*kSpriteAxisUp);
  return {{{-rt.x - up.x, -rt.y - up.y, -rt.z - up.z},
           {rt.x - up.x, rt.y - up.y, rt.z - up.z},
           {rt.x + up.x, rt.y + up.y, rt.z + up.z},
           {-rt.x + up.x, -rt.y + up.y, -rt.z + up.z}}};
}

// Texture corners of vertices 0 to 3.
struct TextureCorners {
  float u[kQuadVertices];
  float v[kQuadVertices];
};
// The order follows the corner offsets: u grows along Rt and v along Up.
TextureCorners WholeTexture() {
  const float zero = Zero();
  const float one = One();
  return {{zero, one, one, zero}, {zero, zero, one, one}};
}

// Vertices 0 and 1 lie on the -Up side and so take the cell's bottom edge. Changing this order
// without OffsetsOfAxes would flip or twist the picture.
TextureCorners CellCorners(const SpriteSheet& sheet, uint32_t frame) {
  const SpriteCell c = SpriteSheetCell(sheet, frame);
  return {{c.left, c.right, c.right, c.left}, {c.bottom, c.bottom, c.top, c.top}};
}

void WriteVertex(SpriteVertex& vertex, float x, float y, float z, uint32_t colour, float u,
                 float v) {
  vertex.x = x;
  vertex.y = y;
  vertex.z = z;
  vertex.colour = colour;
  vertex.u = u;
  vertex.v = v;
}

// The point stride of the walks (the pass count; a stride of 0 would not move).
uint64_t WalkStride() {
  const uint32_t stride = kScatter->pass_count;
  return stride != 0 ? stride : 1;
}

vdk::GuestPtr<ScatterPoint> PointsAt(uint32_t points) {
  return vdk::GuestPtr<ScatterPoint>(points);
}

// The shared walk of the sheet and surface-aligned variants.
void DrawSurfaceVariant(uint32_t material_address, uint32_t points_address, uint32_t count,
                        bool sheet_cells, bool aligned) {
  const vdk::GuestPtr<Material> material{material_address};
  SpriteSheet sheet{};
  if (sheet_cells) sheet = SpriteSheetOf(material_address);
  // Leaves before the batch begins, so there is nothing to flush.
  if (count == 0) return;
  const float width = SpriteSize(material->colour_a[0]);
  const float height = SpriteSize(material->colour_a[1]);
  uint32_t frame = 0;
  if (sheet_cells) {
    // The clock picks the frame of the first drawn point. A clock of 2.35 gives 23, and with 16
    // frames the walk starts at frame 7.
    const int32_t counter =
        vdk::ppc::ConvertToInt32TowardZero(kSheetFrameRate * kScatter->animation_clock);
    frame = static_cast<uint32_t>(counter) % sheet.frames;
  }
  const uint32_t view = kScatter->sprite_view;
  vdk::guest::StackLocal<engine::transform::Transform> inverse_camera;
  // The inverse camera stays the same for the whole walk, so it is prepared once and reused
  // whenever the axes are recomputed.
  if (aligned) PrepareSpriteCamera(inverse_camera.address(), view);
  BeginCameraFacingQuadBatch(0, 0, 0, view, width, height);
  // Without a write pointer no point is walked, but the batch is still flushed below.
  if (*kSpriteWritePointer != 0) {
    const vdk::GuestPtr<ScatterPoint> points = PointsAt(points_address);
    const uint64_t stride = WalkStride();
    CornerOffsets offsets = OffsetsOfAxes();
    bool recompute = true;
    // With 10 points and a stride of 4 this handles points 0, 4 and 8. The 64-bit counter can step
    // past any 32-bit count without wrapping.
    for (uint64_t k = 0; k < count; k += stride) {
      const ScatterPoint& point = points[static_cast<uint32_t>(k)];
      // Done before the state test, so a skipped point still supplies the axes for later points of
      // its triangle.
      if (aligned && recompute) {
        ComputeSurfaceSpriteAxes(inverse_camera.address(), vdk::guest::AddressOf(&point), width,
                                 height);
        offsets = OffsetsOfAxes();
        recompute = false;
      }
      // A skipped point takes no quad and does not advance the sheet frame.
      if (point.state != kScatterPointSkipped) {
        const vdk::GuestPtr<SpriteQuad> quad = NextSpriteQuad();
        if (quad.address() == 0) break;  // the buffer is full
        const TextureCorners uv = sheet_cells ? CellCorners(sheet, frame) : WholeTexture();
        const uint32_t colour =
            ScatterColourWord(point.colour[3], point.colour[0], point.colour[1], point.colour[2]);
        const float p[3] = {point.position[0], point.position[1], point.position[2]};
        for (uint32_t c = 0; c < kQuadVertices; ++c) {
          const Float3& o = offsets.corner[c];
          WriteVertex(quad->corner[c], p[0] + o.x, p[1] + o.y, p[2] + o.z, colour, uv.u[c],
                      uv.v[c]);
        }
        if (sheet_cells) {
          frame = frame + 1;
          if (frame == sheet.frames) frame = 0;
        }
      }
      if (aligned) {
        // A new triangle begins among the points up to the next one handled: new axes there.
        // Points past the ones handed over are not looked at (the walk ends before them).
        for (uint64_t j = k + 1; j <= k + stride && j < count; ++j) {
          // The stride may step over a triangle's first point. With stride 4 at point 0, a mark on
          // point 2 makes point 4 recompute the axes from its own normal.
          if (points[static_cast<uint32_t>(j)].first_of_triangle != 0) recompute = true;
        }
      }
    }
  }
  // Also reached after the break on a full buffer, so the quads written before it are still
  // flushed.
  FlushSpriteBatch();
}

}  // namespace

float ScatterEyeDistance(uint32_t point) {
  return DistanceFromViewer(point);
}

void SetScatterDrawCount(uint32_t count) {
  kSpriteBatchWords->viewer_count = count;
}

// Must run inside a begun batch, because the camera and both sprite axes come from shared batch
// state rather than from arguments.
void EmitBillboardQuad(uint32_t position, uint32_t colour_address) {
  vdk::guest::Enter<"EmitBillboardQuad">();
  const vdk::GuestPtr<vdk::be_f32> p{position};
  const vdk::GuestPtr<vdk::be_f32> colour{colour_address};
  const float x = p[0];
  const float y = p[1];
  const float z = p[2];
  const engine::transform::Matrix4& m =
      vdk::GuestPtr<core::Camera>(kSpriteBatchWords->camera)->transform.matrix;
  // Only the view-space depth is needed for the fade, so just that component of the transformed
  // point is computed. Squaring it drops the sign.
  const float depth = x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14];
  const float d2 = depth * depth;
  const float alpha = NearFadedAlpha(d2, colour[3]);
  // The quad is taken even when the fade gave alpha 0, so a hidden sprite still uses room in the
  // buffer.
  const vdk::GuestPtr<SpriteQuad> quad = NextSpriteQuad();
  if (quad.address() == 0) return;
  const uint32_t word = ScatterColourWord(alpha, colour[0], colour[1], colour[2]);
  const Float3 rt = Read(*kSpriteAxisRight);
  const Float3 up = Read(*kSpriteAxisUp);
  const TextureCorners uv = WholeTexture();
  WriteVertex(quad->corner[0], x - rt.x - up.x, y - rt.y - up.y, z - rt.z - up.z, word, uv.u[0],
              uv.v[0]);
  WriteVertex(quad->corner[1], x + rt.x - up.x, y + rt.y - up.y, z + rt.z - up.z, word, uv.u[1],
              uv.v[1]);
  WriteVertex(quad->corner[2], x + rt.x + up.x, y + rt.y + up.y, z + rt.z + up.z, word, uv.u[2],
              uv.v[2]);
  WriteVertex(quad->corner[3], x - rt.x + up.x, y - rt.y + up.y, z - rt.z + up.z, word, uv.u[3],
              uv.v[3]);
}

// Unlike DrawSurfaceVariant, this walk ignores the point state, and it begins and flushes a batch
// even when count is 0.
void DrawScatterBillboards(uint32_t material_address, uint32_t points_address, uint32_t count) {
  vdk::guest::Enter<"DrawScatterBillboards">();
  const vdk::GuestPtr<Material> material{material_address};
  const float width = SpriteSize(material->colour_a[0]);
  const float height = SpriteSize(material->colour_a[1]);
  BeginCameraFacingQuadBatch(0, 0, 0, kScatter->sprite_view, width, height);
  const vdk::GuestPtr<ScatterPoint> points = PointsAt(points_address);
  const uint64_t stride = WalkStride();
  for (uint64_t k = 0; k < count; k += stride) {
    const ScatterPoint& point = points[static_cast<uint32_t>(k)];
    EmitBillboardQuad(vdk::guest::AddressOf(&point.position[0]),
                      vdk::guest::AddressOf(&point.colour[0]));
  }
  FlushSpriteBatch();
}

void DrawScatterSheetBillboards(uint32_t material, uint32_t points, uint32_t count) {
  vdk::guest::Enter<"DrawScatterSheetBillboards">();
  DrawSurfaceVariant(material, points, count, true, false);
}

void DrawScatterAlignedSprites(uint32_t material, uint32_t points, uint32_t count) {
  vdk::guest::Enter<"DrawScatterAlignedSprites">();
  DrawSurfaceVariant(material, points, count, false, true);
}

void DrawScatterAlignedSheetSprites(uint32_t material, uint32_t points, uint32_t count) {
  vdk::guest::Enter<"DrawScatterAlignedSheetSprites">();
  DrawSurfaceVariant(material, points, count, true, true);
}

// Up is the normal scaled by height, and right is the unit cross product of normal and camera
// forward, scaled by width. The sprite thus keeps standing on its surface and only turns about the
// normal. For normal (0,0,1) and forward (0,1,0), right is (-width,0,0).
void ComputeSurfaceSpriteAxes(uint32_t inverse_camera, uint32_t point_address, float width,
                              float height) {
  vdk::guest::Enter<"ComputeSurfaceSpriteAxes">();
  vdk::guest::StackLocal<Vector3> forward;
  forward->x = Zero();
  forward->y = Zero();
  forward->z = *kSpriteForwardAxis;
  engine::transform::kTransformDirection(
      vdk::GuestPtr<Vector3>(forward.address()),
      vdk::GuestPtr<engine::transform::Transform>(inverse_camera),
      vdk::GuestPtr<Vector3>(forward.address()));
  const Float3 f = Read(*forward);
  const ScatterPoint& point = *vdk::GuestPtr<ScatterPoint>(point_address);
  const Float3 n = {point.normal[0], point.normal[1], point.normal[2]};
  // Up is stored before the early return below, so a normal along the view still gets its new up
  // axis.
  kSpriteAxisUp->x = n.x * height;
  kSpriteAxisUp->y = n.y * height;
  kSpriteAxisUp->z = n.z * height;
  const Float3 c = {n.y * f.z - n.z * f.y, n.z * f.x - n.x * f.z, n.x * f.y - n.y * f.x};
  const float length2 = c.x * c.x + c.y * c.y + c.z * c.z;
  // A normal along the viewing direction has no right axis: the previous one is kept.
  if (!(length2 > Zero())) return;
  // The cross product shortens as the normal nears the viewing direction: for unit vectors at 30
  // degrees its length is 0.5, and s = 2 restores the full width.
  const float s = One() / std::sqrt(length2);
  kSpriteAxisRight->x = c.x * s * width;
  kSpriteAxisRight->y = c.y * s * width;
  kSpriteAxisRight->z = c.z * s * width;
}

}  // namespace tavo::render::geometry

