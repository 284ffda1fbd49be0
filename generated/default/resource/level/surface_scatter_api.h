// Surface point scattering: points laid on a lattice of a triangle's two surface coordinates,
// jittered by a table of random values, for the renderer's scatter sprites.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/geometry/scatter/scatter_records.h"

namespace tavo::resource::level {

// The jitter table (kJitterTableEntries floats from the C runtime's allocator, made on the first
// scattering and kept for the run; 0 until then) and the two jitter amplitudes of the last
// triangle scattered.
struct SurfaceScatterWords {
  vdk::be_u32 jitter_table;
  vdk::be_f32 amplitude_a;  // x, y and the fourth component
  vdk::be_f32 amplitude_b;  // z
};
VDK_RECORD_SIZE(SurfaceScatterWords, 12);
static_assert(sizeof(SurfaceScatterWords) <= placed::kSurfaceScatterWords.size);
inline constexpr vdk::GuestPtr<SurfaceScatterWords> kSurfaceScatter{
    placed::kSurfaceScatterWords.first};

// The lattice hash covers 0..kJitterHashRange - 1; the table has four entries more, so that the
// four read from any hash lie inside it.
inline constexpr uint32_t kJitterHashRange = 2048;
inline constexpr uint32_t kJitterTableEntries = kJitterHashRange + 4;

// A rand() result r becomes the table value r x kJitterScale - kJitterOffset (-1 to 1).
inline constexpr float kJitterScale = 2.0f / 32767.0f;
inline constexpr float kJitterOffset = 1.0f;
// The lattice hash: the low bits of (u x kHashWeightU + v x kHashWeightV) x kHashScale.
inline constexpr float kHashWeightU = 73.0f;
inline constexpr float kHashWeightV = 179.0f;
inline constexpr float kHashScale = 16.0f;
// A lattice run ends this fraction of a step past its last value; a point within kEdgeProximity
// of either end of its segment has the edge flag (the point's state byte).
inline constexpr float kLatticeEndFraction = 0.001f;
inline constexpr float kEdgeProximity = 0.001f;

// A triangle edge cut at one u level: the interpolated position and colour, the level and the
// interpolated v.
struct ScatterEdgePoint {
  vdk::be_f32 position[4];
  vdk::be_f32 colour[4];
  vdk::be_f32 level;
  vdk::be_f32 v;
};
VDK_RECORD_SIZE(ScatterEdgePoint, 40);
VDK_RECORD_OFFSET(ScatterEdgePoint, level, 32);

// Takes the jitter table's block from the C runtime's allocator (0 when there is none) and fills
// it from the C runtime's random sequence: r x kJitterScale - kJitterOffset.
void CreateJitterTable();

// The jitter table index of the lattice point (u, v), 0..kJitterHashRange - 1.
uint32_t HashLatticePoint(float u, float v);

// The triangle's edge (0: corners 0 and 1, 1: 1 and 2, 2: 2 and 0, any other: 0 and 1) cut where
// its u equals level, into out.
void InterpolateTriangleEdge(vdk::GuestPtr<render::geometry::ScatterTriangle> triangle,
                             vdk::GuestPtr<ScatterEdgePoint> out, int32_t edge, float level);
// The point at v between the two cuts of one level (the high cut when both have the same v): its
// position jittered by the table entries of its lattice point times the last amplitudes, its
// colour, and its edge flag; the marker byte and the normal are left.
void InterpolateScatterPoint(vdk::GuestPtr<render::geometry::ScatterPoint> out,
                             vdk::GuestPtr<ScatterEdgePoint> low,
                             vdk::GuestPtr<ScatterEdgePoint> high, float v);

// The u levels one triangle's walk steps over at most (a texture repeated over 256 units at the
// renderer's smallest spacing): forged coordinates spanning more are cut there.
inline constexpr uint32_t kMaxScatterLevelSteps = 4096;

// Scatters the ScatterTriangle at triangle on the lattice of spacings du (along u) and dv (along
// v), writing at most capacity ScatterPoint records at out (positions jittered by the two
// amplitudes, the first-point byte 1 on the first only, the unit normal); returns how many. A
// triangle of zero area gives none; a walk whose step no longer moves its value ends there, and
// the walk of u levels ends after kMaxScatterLevelSteps steps.
uint32_t ScatterTrianglePoints(uint32_t out, uint32_t capacity, uint32_t triangle, float du,
                               float dv, float amplitude_a, float amplitude_b);

// Reverses the order of the odd-numbered records of count ScatterPoint records (the even-numbered
// stay), by swaps of record 1 with count - 1, 3 with count - 3 ...; counts below 4 change nothing.
void ReverseOddScatterPoints(uint32_t points, uint32_t count);

// Store value at +8 (Z) or +12 (W) of a record of four floats.
void SetVec4Z(uint32_t record, float value);
void SetVec4W(uint32_t record, float value);

}  // namespace tavo::resource::level
