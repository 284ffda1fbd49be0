// One step of a surface's damped wave: activation on the first step, the tracked point's
// disturbance, random drops, the wave update of the interior points and the vertices' heights
// and slopes.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/buffers.h>

#include "effects/particles/particles_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/passes/ripple/ripple_internal.h"

namespace tavo::render::passes::ripple {

namespace {
// The weights and limits of the wave update, read once a step.
struct WaveConstants {
  float edge, diagonal, centre, velocity, step, damping, band_low, band_high, max, min;
};

WaveConstants ReadWaveConstants() {
  // The values are matched to the members by position, so the order here must follow the order of
  // the declaration.
  return {*image::kImageFloat9398, *image::kImageFloatF4B4, *kCentreWeight,
          *image::kImageFloat92B0, *image::kImageFloat99AC, *image::kImageFloatFC14,
          *image::kImageFloatFFC0, *image::kImageFloat92EC, *kHeightMax,
          *kHeightMin};
}

// The new height of a point from its source neighbourhood and its own previous value.
inline float WaveHeight(const WaveConstants& k, float centre, float previous, float up,
                        float down, float left, float right, float down_right, float up_left,
                        float down_left, float up_right) {
  // The grouping of the additions fixes how the float sums round; regrouping them can change the
  // last bits, and the wave feeds those back into later steps.
  const float edges = (up + (down + left)) + right;
  const float diagonals = (down_right + (up_left + down_left)) + up_right;
  float n = vdk::ppc::Fmadd(diagonals, k.diagonal, edges * k.edge);
  // Subtracts centre times its weight from the weighted neighbours: n becomes n - centre *
  // k.centre, rounded once.
  n = vdk::ppc::Fnmsub(centre, k.centre, n);
  // The difference of the point's last two heights stands for its speed; previous is what the
  // target buffer held before this write.
  const float v = (centre - previous) * k.velocity;
  float t = vdk::ppc::Fmadd(v + n, k.step, centre);
  t = t * k.damping;
  const float zero = *image::kZero;
  // Heights strictly between the two band limits are set to kZero, so a wave that has nearly died
  // out comes to rest.
  if (k.band_low < t && t < k.band_high) t = zero;
  // The limits are applied only once the magnitude exceeds max.
  if (std::fabs(t) > k.max) {
    if (t > k.max) t = k.max;
    if (t < k.min) t = k.min;
  }
  return t;
}

// The interior points, rows 1 .. rows - 2 and columns 1 .. columns - 2 in order. Where both
// buffers hold the whole grid the walk reads them directly; otherwise every access is checked.
void UpdateWave(SizedBuffer& target, const SizedBuffer& source, int32_t rows, int32_t columns) {
  const WaveConstants k = ReadWaveConstants();
  // Step admits at most 65536 grid points, so the product fits.
  const int32_t points = rows * columns;
  if (ElementCapacity(target) >= points && ElementCapacity(source) >= points) {
    vdk::be_f32* const t = HeightData(target);
    const vdk::be_f32* const s = HeightData(source);
    for (int32_t r = 1; r < rows - 1; ++r) {
      // The first and last column are left out, so that all eight neighbours exist. With 17
      // columns, row 1 covers points 18 to 32 and skips 17 and 33.
      for (int32_t i = r * columns + 1, end = r * columns + columns - 1; i < end; ++i) {
        // t[i] is read as the previous height and then overwritten. Neighbours come from the
        // source alone, so the order of the walk does not affect the result.
        t[i] = WaveHeight(k, s[i], t[i], s[i - columns], s[i + columns], s[i - 1], s[i + 1],
                          s[i + columns + 1], s[i - columns - 1], s[i + columns - 1],
                          s[i - columns + 1]);
      }
    }
    return;
  }
  for (int32_t r = 1; r < rows - 1; ++r) {
    for (int32_t c = 1; c < columns - 1; ++c) {
      const int32_t i = r * columns + c;
      // Through ReadHeight an index past a short buffer traps and yields the nearest element.
      auto s = [&](int32_t at) { return ReadHeight(source, at); };
      WriteHeight(target, i,
                  WaveHeight(k, s(i), ReadHeight(target, i), s(i - columns), s(i + columns),
                             s(i - 1), s(i + 1), s(i + columns + 1), s(i - columns - 1),
                             s(i + columns - 1), s(i - columns + 1)));
    }
  }
}

void AddRandomDrops(SurfacePtr surface, int32_t rows, int32_t columns) {
  const float unit = *image::kOne;
  const float scale = *image::kRandomScale;
  // The number of drops grows with the columns alone; the product is cut to a whole number, so a
  // small grid may get none.
  const int32_t count = vdk::ppc::ConvertToInt32TowardZero(
      static_cast<float>(columns) * float{*image::kImageFloat5D9C});
  SizedBuffer& heights = surface->heights[0];
  for (int32_t n = 0; n < count; ++n) {
    const float rc = static_cast<float>(vdk::crt::Rand()) * static_cast<float>(columns - 2);
    const int32_t c = vdk::ppc::ConvertToInt32TowardZero(vdk::ppc::Fmadd(rc, scale, unit));
    // The spread is rows - 3, one less than the columns' form, which leaves a row for the cell
    // below the drop.
    const float rr = static_cast<float>(rows - 3) * static_cast<float>(vdk::crt::Rand());
    const int32_t r = vdk::ppc::ConvertToInt32TowardZero(vdk::ppc::Fmadd(rr, scale, unit));
    const uint32_t at = static_cast<uint32_t>(r) * static_cast<uint32_t>(columns) +
                        static_cast<uint32_t>(c);
    const int32_t cells[3] = {static_cast<int32_t>(at), static_cast<int32_t>(at + 1),
                              static_cast<int32_t>(at + static_cast<uint32_t>(columns))};
    for (const int32_t cell : cells) {
      const float a = surface->drop_amplitude;
      const float drop = RandomBetween(-a, a);
      // Drops add to the height already there, where SetCells replaces it.
      WriteHeight(heights, cell, ReadHeight(heights, cell) + drop);
    }
  }
}

// Heights and slopes into the vertices of rows 1 .. rows - 2 (the cursor moves along them; the
// locked range holds them all).
void WriteVertexHeights(SurfacePtr surface, const SizedBuffer& target, int32_t rows,
                        int32_t columns) {
  const float slope = *kSlopeScale;
  const float to_z = *kHeightToZ;
  // Row 0 is skipped, so the cursor must stand at the start of the locked data on entry.
  const uint32_t first =
      surface->vertex_cursor + static_cast<uint32_t>(columns) * kRippleVertexStride;
  const int32_t end = (rows - 1) * columns;
  if (end > columns) {
    // Set back by one row so that out[i] is the vertex of grid point i; the loops start at i =
    // columns, which is the address first.
    RippleVertex* const out = &vdk::guest::At<RippleVertex>(first) - columns;
    if (ElementCapacity(target) >= rows * columns) {
      const vdk::be_f32* const t = HeightData(target);
      // Starting at row 1 keeps both i - 1 and i - columns inside the grid. Whole rows are covered
      // here, border columns included.
      for (int32_t i = columns; i < end; ++i) {
        const float h = t[i];
        out[i].slope_x = (h + float{t[i - 1]}) * slope;
        out[i].slope_y = (h + float{t[i - columns]}) * slope;
        out[i].z = h * to_z;
      }
    } else {
      for (int32_t i = columns; i < end; ++i) {
        const float h = ReadHeight(target, i);
        out[i].slope_x = (h + ReadHeight(target, i - 1)) * slope;
        out[i].slope_y = (h + ReadHeight(target, i - columns)) * slope;
        out[i].z = h * to_z;
      }
    }
  }
  // The cursor is left after the last vertex written: in a 17 x 17 grid it goes from vertex 17 to
  // vertex 272.
  surface->vertex_cursor =
      first + static_cast<uint32_t>(end > columns ? end - columns : 0) * kRippleVertexStride;
}

void Activate(SurfacePtr surface, uint32_t matrix) {
  const vdk::GuestPtr<vdk::be_f32> m{matrix};
  for (uint32_t k = 0; k < 3; ++k)
    surface->world[kWorldTranslation + k] = m[kWorldTranslation + k];
  const float tx = m[kWorldTranslation];
  const float ty = m[kWorldTranslation + 1];
  const float tz = m[kWorldTranslation + 2];
  // Moves the rectangle in x and y to where the matrix places the surface, so that points can be
  // tested against it directly. This must happen once only, which the active word ensures.
  surface->working_max[0] = float{surface->working_max[0]} + tx;
  surface->working_max[1] = float{surface->working_max[1]} + ty;
  surface->working_min[0] = float{surface->working_min[0]} + tx;
  surface->working_min[1] = float{surface->working_min[1]} + ty;
  // With a matrix height beyond the limit the z bounds become kZero, and Draw then takes the level
  // from the matrix and the offset.
  if (static_cast<double>(std::fabs(tz)) > double{*kActivationHeightLimit}) {
    surface->working_max[2] = *image::kZero;
    surface->working_min[2] = *image::kZero;
  }
  // Set before the replay, since ApplyDrop parks requests on a surface that is not active.
  surface->active = 1;
  if (*kParkedRequestFlag != 0) ReplayParked(surface);
}
}  // namespace

void Step(SurfacePtr surface, uint32_t matrix) {
  // Returns before the toggle, so a pause does not change which call steps next.
  if (*engine::game::kPauseByte != 0 || *engine::game::kScriptPauseFlag != 0) return;
  const uint8_t toggle = surface->half_rate;
  // Every second call does the work: a call that finds 0 stores 1 and returns, the next finds 1,
  // stores 0 and steps.
  surface->half_rate = toggle == 0 ? 1 : 0;
  if (toggle == 0) return;
  // The buffers swap roles at each step: the one written last becomes the source. A stored value
  // of 5 gives 4, which is reported and reduced to buffer 0.
  int32_t now = surface->current_buffer ^ 1;
  if (now != 0 && now != 1) {
    ReportIndexFault();
    now &= 1;
  }
  surface->current_buffer = now;
  SizedBuffer& target = surface->heights[now];
  const SizedBuffer& source = surface->heights[now ^ 1];
  if (surface->vertex_buffer == 0) return;
  const int32_t rows = surface->rows;
  const int32_t columns = surface->columns;
  // A grid no build makes (its words overwritten) is not walked.
  if (rows < 1 || columns < 1 || int64_t{rows} * columns > kMostGridPoints) {
    ReportIndexFault();
    return;
  }
  const int32_t vertices = surface->vertex_count;
  // The lock refuses a range past the buffer: then no vertex is written.
  const uint32_t data = vdk::graphics::LockVertexBuffer(
      surface->vertex_buffer, 0, static_cast<uint32_t>(vertices) * kRippleVertexStride, 0);
  // Stored before DisturbBelow, which reads vertex colours through it. After a failed lock it is
  // 0, and the colour look-up refuses it.
  surface->vertex_cursor = data;
  // Comes before the disturbance so that the point is tested against the placed rectangle.
  if (surface->active == 0) Activate(surface, matrix);
  DisturbBelow(surface, effects::particles::kTrackedPoint[0], effects::particles::kTrackedPoint[1],
               effects::particles::kTrackedPoint[2], *image::kImageFloat99EC);
  // Added before the wave update so that the drops take part in this step.
  if (surface->drop_word != 0) AddRandomDrops(surface, rows, columns);
  // A grid with fewer than three rows or columns has no interior point.
  if (rows > 2 && columns > 2) UpdateWave(target, source, rows, columns);
  if (data != 0 && int64_t{rows} * columns <= vertices)
    WriteVertexHeights(surface, target, rows, columns);
  vdk::graphics::UnlockVertexBuffer(surface->vertex_buffer);
  const float zero = *image::kZero;
  // Holds the left and right edges at kZero in the buffer just written, which the next step reads
  // as its source. The vertices were filled before this.
  for (int32_t r = 0; r < rows; ++r) {
    WriteHeight(target, r * columns, zero);
    WriteHeight(target, r * columns + columns - 1, zero);
  }
}

void StepRippleSurface(SurfacePtr surface, uint32_t matrix) {
  vdk::guest::Enter(kStepRippleSurface);
  Step(surface, matrix);
}
VDK_GUEST_FUNCTION(kStepRippleSurface, StepRippleSurface);

}  // namespace tavo::render::passes::ripple
