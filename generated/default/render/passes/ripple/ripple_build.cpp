// Building a surface: the x/y rectangle of its mesh, the grid, the height buffers, the device
// buffers with the strip's indices, the vertices with the part's colours, and the heights reset.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "image_constants.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/passes/ripple/ripple_internal.h"
#include "render/passes/ripple/ripple_sampling.h"
#include "render/resources/resources_records.h"

namespace tavo::render::passes::ripple {

namespace {
// Writes the strip: per pair of adjacent rows the columns top then bottom, and between pairs the
// last bottom point and the next top point repeated.
void WriteStripIndices(SurfacePtr surface, int32_t rows, int32_t columns, int32_t count) {
  // The lock covers two bytes for each of the count indices. The loops below write exactly that
  // many, so count has to come from the same rows and columns. With 3 rows of 17 columns, two row
  // pairs give 2 * 34 indices and one join adds 2, which makes 70.
  const uint32_t data = vdk::graphics::LockIndexBuffer(surface->index_buffer, 0,
                                                       2u * static_cast<uint32_t>(count), 0);
  // Stays 0 when the lock gives no data; otherwise it ends as the number of indices written.
  surface->index_counter = 0;
  if (data != 0) {
    const vdk::GuestPtr<vdk::be_u16> out{data};
    int32_t n = 0;
    auto pair = [&](int32_t first, int32_t second) {
      out[n] = static_cast<uint16_t>(first);
      out[n + 1] = static_cast<uint16_t>(second);
      n += 2;
    };
    for (int32_t r = 0; r + 1 < rows; ++r) {
      for (int32_t c = 0; c < columns; ++c) pair(r * columns + c, (r + 1) * columns + c);
      // The two repeated points make only triangles without area, so one strip runs across all the
      // rows. With 17 columns, the join after row 0 is 33, 17: the end of row 1, then its start,
      // where the next pair begins. The last pair has nothing to join to.
      if (r != rows - 2) pair((r + 2) * columns - 1, (r + 1) * columns);
    }
    surface->index_counter = n;
  }
  vdk::graphics::UnlockIndexBuffer(surface->index_buffer);
}

// Lays the grid out row by row from the working minimum corner, flat and with zero slopes. Each
// point's colour is searched for among the part's triangles, so the cost grows with points times
// triangles.
void WriteVertices(SurfacePtr surface, int32_t rows, int32_t columns, uint32_t positions) {
  const uint32_t bytes = static_cast<uint32_t>(rows * columns) * kRippleVertexStride;
  const uint32_t data = vdk::graphics::LockVertexBuffer(surface->vertex_buffer, 0, bytes, 0);
  surface->vertex_cursor = data;
  if (data == 0) return;
  const uint32_t source = surface->colour_source;
  // Without a colour source the sampler gets 0 and uses its own default for red, green and blue.
  const uint32_t colours =
      source != 0 ? engine::helpers::kGetFirstLevelColourArray(source) : 0u;
  const vdk::GuestPtr<RippleVertex> out{data};
  // This z is used only for sampling the colour; the vertex itself gets height zero.
  const float z = surface->working_min[2];
  const float width = surface->cell_width;
  const float height = surface->cell_height;
  float y = surface->working_min[1];
  int32_t i = 0;
  for (int32_t r = 0; r < rows; ++r) {
    float x = surface->working_min[0];
    for (int32_t c = 0; c < columns; ++c, ++i) {
      RippleVertex& vertex = out[i];
      vertex.x = x;
      vertex.y = y;
      vertex.z = *image::kZero;
      vertex.colour = SampleColour(surface, x, y, z, positions, colours);
      vertex.slope_x = *image::kZero;
      vertex.slope_y = *image::kZero;
      // x and y are running sums, so rounding can put the last column or row slightly off the
      // rectangle's edge. A point that falls outside every triangle gets colour 0.
      x = x + width;
    }
    y = y + height;
  }
  vdk::graphics::UnlockVertexBuffer(surface->vertex_buffer);
}

// A grid the module cannot hold (no rows or columns, or more points than its 16-bit strip
// indexes): reported, and the surface keeps no buffers, so that it is neither stepped nor drawn.
void RefuseGrid(SurfacePtr surface) {
  // The height buffers are not touched here; both paths in Build free them before they call this.
  ReportIndexFault();
  ReleaseDeviceBuffers(surface);
  surface->vertex_count = 0;
  surface->primitive_count = 0;
}
}  // namespace

// Can be run again on a surface that is already built: the heights are allocated anew, while the
// device buffers are kept if the grid has the same rows and columns.
void Build(SurfacePtr surface) {
  const vdk::GuestPtr<resources::MeshPart> part{surface->part};
  const vdk::GuestPtr<resources::MeshRecord> mesh{surface->mesh};
  surface->part_material = part->material;
  const uint32_t positions = mesh->positions.get().address();
  const int32_t n = mesh->vertex_count;
  // Read before the new grid overwrites them, to tell later whether the kept device buffers still
  // fit.
  const int32_t old_rows = surface->rows;
  const int32_t old_columns = surface->columns;
  // No vertices, or an array memory does not hold: no rectangle to lay a grid over.
  if (positions == 0 || n < 1 ||
      !vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), positions, 12 * uint64_t(n))) {
    for (SizedBuffer& buffer : surface->heights) FreeHeightBuffer(buffer);
    RefuseGrid(surface);
    return;
  }
  const vdk::GuestPtr<vdk::be_f32> v{positions};
  // Vertex 0 seeds all three components. The loop below widens only x and y, so z stays that of
  // the first vertex in both corners.
  for (int k = 0; k < 3; ++k) {
    surface->working_min[k] = v[k];
    surface->working_max[k] = v[k];
  }
  surface->working_min[3] = *image::kOne;
  surface->working_max[3] = *image::kOne;
  float min_x = surface->working_min[0], max_x = min_x;
  float min_y = surface->working_min[1], max_y = min_y;
  for (int32_t i = 0; i < n; ++i) {
    const float x = v[3 * i];
    const float y = v[3 * i + 1];
    if (x < min_x) {
      min_x = x;
      surface->working_min[0] = x;
    }
    if (x > max_x) {
      max_x = x;
      surface->working_max[0] = x;
    }
    if (y < min_y) {
      min_y = y;
      surface->working_min[1] = y;
    }
    if (y > max_y) {
      max_y = y;
      surface->working_max[1] = y;
    }
  }
  // Copied before the widening below, so the base rectangle keeps the mesh's own extent even when
  // the working one is stretched.
  for (int k = 0; k < 3; ++k) {
    surface->base_min[k] = surface->working_min[k];
    surface->base_max[k] = surface->working_max[k];
  }
  const float unit = *image::kOne;
  // A mesh with almost no extent in y gets one unit added, which keeps the height that the rows
  // are derived from above zero.
  if (std::fabs(max_y - min_y) < float{*image::kTransformTolerance})
    surface->working_max[1] = float{surface->working_max[1]} + unit;

  const float density = *kGridDensity;
  const float width = float{surface->working_max[0]} - float{surface->working_min[0]};
  const float height = float{surface->working_max[1]} - float{surface->working_min[1]};
  // Truncated, then rounded up to a multiple of 16: a product of 20.7 becomes 20, then 32 cells
  // and 33 columns, while 16 stays 16. The cells down are only truncated.
  const uint32_t across =
      (static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(density * width)) + 15u) & ~15u;
  const uint32_t down = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(density * height));
  surface->cells_across = static_cast<int32_t>(across);
  surface->cells_down = static_cast<int32_t>(down);
  // One more point than cells each way. The sum is unsigned, so the largest int32 wraps to a
  // negative count, which the check below refuses.
  const int32_t columns = static_cast<int32_t>(across + 1u);
  const int32_t rows = static_cast<int32_t>(down + 1u);
  surface->columns = columns;
  surface->rows = rows;
  // Divided by the final cell count, so the cells span the whole rectangle: a width of 10 over 32
  // cells gives 0.3125.
  surface->cell_width = width / static_cast<float>(static_cast<int32_t>(across));
  surface->cell_height = height / static_cast<float>(static_cast<int32_t>(down));

  for (SizedBuffer& buffer : surface->heights) FreeHeightBuffer(buffer);
  // Multiplied in 64 bits, since the product of two large int32 counts could overflow before it is
  // compared with the limit.
  const int64_t points = int64_t{rows} * int64_t{columns};
  if (rows < 1 || columns < 1 || points > kMostGridPoints) {
    RefuseGrid(surface);
    return;
  }
  const int32_t count = static_cast<int32_t>(points);
  // Four bytes for each grid point's float, and 8 more.
  for (SizedBuffer& buffer : surface->heights)
    AllocHeightBuffer(buffer, 4 * count + 8);
  surface->vertex_count = count;
  // A strip draws two triangles fewer than it has indices, so this is the index count below minus
  // 2: 68 for 3 rows of 17 columns, including the empty ones at the join.
  surface->primitive_count = 2 * (rows - 1) * (columns + 1) - 4;

  // Buffers kept from an earlier build fit only the grid they were made for.
  if (surface->vertex_buffer != 0 && (rows != old_rows || columns != old_columns))
    ReleaseDeviceBuffers(surface);
  // Taken after the possible release above, so it is also true when a change of grid dropped the
  // old buffers.
  const bool created = surface->vertex_buffer == 0;
  if (created) {
    surface->vertex_buffer = vdk::graphics::CreateVertexBuffer(
        static_cast<uint32_t>(count) * kRippleVertexStride, kBufferUsageWriteOnly, 0);
    if (surface->vertex_buffer == 0) return;
  }
  // 2 * columns per row pair plus 2 per join, which WriteStripIndices must fill exactly. A single
  // row gives -2, so no index buffer is made and the build stops.
  const int32_t indices = 2 * (rows - 1) * (columns + 1) - 2;
  if (surface->index_buffer == 0) {
    const uint32_t buffer =
        indices < 1 ? 0u
                    : vdk::graphics::CreateIndexBuffer(2u * static_cast<uint32_t>(indices),
                                                       kBufferUsageWriteOnly,
                                                       vdk::graphics::index_format::k16Bit, 0);
    if (buffer == 0) {
      // The vertex buffer goes too. If it stayed, the next build would not count as created and
      // would leave a new index buffer unwritten.
      ReleaseDeviceBuffers(surface);
      return;
    }
    surface->index_buffer = buffer;
  }
  // The indices depend only on rows and columns, so kept buffers already hold the right strip. The
  // vertices are written on every build because positions and colours may have changed.
  if (created) WriteStripIndices(surface, rows, columns, indices);
  WriteVertices(surface, rows, columns, positions);
  for (SizedBuffer& buffer : surface->heights) {
    // The loop also stops at the buffer's own capacity, so a buffer shorter than the grid is not
    // overrun.
    const int32_t capacity = ElementCapacity(buffer);
    vdk::be_f32* h = HeightData(buffer);
    for (int32_t i = 0; i < count && i < capacity; ++i) h[i] = *image::kZero;
  }
}

// The form registered at the guest address; all the work is in Build.
void BuildRippleSurface(SurfacePtr surface) {
  vdk::guest::Enter(kBuildRippleSurface);
  Build(surface);
}
VDK_GUEST_FUNCTION(kBuildRippleSurface, BuildRippleSurface);

}  // namespace tavo::render::passes::ripple
