// The processor-side vertex lighting's records, constants and globals, and the level render
// settings reader's globals. The renderer's records the lighting reads are the renderer's (the
// light, the render context, the mesh); the mesh being lit is the renderer's mesh record.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"
#include "render/context/context_records.h"
#include "render/core/core_records.h"
#include "render/resources/resources_records.h"

namespace tavo::engine::transform::lighting {

using render::context::Light;
using render::core::RenderContext;
using LitMesh = render::resources::MeshRecord;

// One vertex's light sum (and the mesh's ambient sum): the lighting only adds to it.
struct VertexColourAccumulator {
  vdk::be_f32 r;
  vdk::be_f32 g;
  vdk::be_f32 b;
  vdk::be_f32 a;
};
VDK_RECORD_SIZE(VertexColourAccumulator, 16);

// A light's channel mode: which components of the accumulators it feeds, and whether shadowed
// vertices are lit. Box lights feed all four whatever the mode; point lights take 3 to 255 as 0.
enum LightChannelMode : uint8_t {
  kChannelsAll = 0,     // r, g, b and a; shadowed vertices get nothing
  kChannelAlpha = 1,    // a only; no shadow test
  kChannelsColour = 2,  // 2 to 255: r, g and b; shadowed vertices get nothing
};

// ---- Limits ----------------------------------------------------------------------------------

// The most vertices a mesh lit on the processor may have: the per-vertex scratch of the kind
// routines and the renderer's view-space vertex array hold this many. Larger counts are lit up to
// it, with an error logged.
inline constexpr int32_t kMaxLitVertices = 5000;
static_assert(kMaxLitVertices == static_cast<int32_t>(render::core::kViewVertexCapacity));
// The light-slot table has one byte per position of the light list; lights past it are skipped,
// with an error logged.
inline constexpr int32_t kLightSlotCount = static_cast<int32_t>(render::context::kActiveLightSlots);

// ---- Constants of the lighting (the console's data; their addresses are not known) ------------

// The shadow ray runs from the light's source point towards the vertex, scaled by this factor so
// that it stops short of the vertex's own surface.
inline constexpr float kShadowRayLengthFactor = 0.99f;
// Above every coordinate of a level: the start of the level box's minimum corner and of the
// directional shadow source's search. Its negative starts the maximum corner.
inline constexpr float kLightBoundStart = 1.0e30f;
inline constexpr float kLightBoundStartLow = -1.0e30f;
// Spot lights with normals: the wrapped normal term (n . axis + 1) is scaled by this, so that a
// normal facing the light straight on gets 1.
inline constexpr float kSpotWeightConstant = 0.5f;

// ---- Globals ---------------------------------------------------------------------------------
// Not placed by the console image's known data: placed by this port (placed_globals.h).

// How the point-light routines add a weighted colour: the routine the channel mode chose, named
// by number (the routines are reached only from the point light).
enum class PointLightAccumulate : uint32_t {
  kRGBA = 0,
  kRGB = 1,
  kAlpha = 2,
};

// The point light's work record, valid while one light lights one mesh. Beam lights leave their
// object-space position in light_local too.
struct PointLightParameters {
  vdk::be_ptr<VertexColourAccumulator> accumulator;  // the current vertex's accumulator
  Vector3 light_local;                               // the light position in the object's space
  vdk::be_u32 accumulate;                            // PointLightAccumulate
  vdk::be_f32 factor;                                // the current vertex's weight
  vdk::be_ptr<vdk::be_f32> colour;                   // the light's four colour floats
};
VDK_RECORD_SIZE(PointLightParameters, 28);
VDK_RECORD_OFFSET(PointLightParameters, light_local, 4);
VDK_RECORD_OFFSET(PointLightParameters, accumulate, 16);
VDK_RECORD_OFFSET(PointLightParameters, factor, 20);
VDK_RECORD_OFFSET(PointLightParameters, colour, 24);
inline constexpr vdk::GuestPtr<PointLightParameters> kPointLightParameters{
    placed::kPointLightParameters.first};
static_assert(sizeof(PointLightParameters) <= placed::kPointLightParameters.size);

// The box around every volume of the level, built at the first directional shadow test and kept
// for the rest of the run.
struct LevelLightBounds {
  Vector3 max_corner;
  Vector3 min_corner;
  vdk::be_u32 computed;  // 0 until built
};
VDK_RECORD_SIZE(LevelLightBounds, 28);
VDK_RECORD_OFFSET(LevelLightBounds, min_corner, 12);
VDK_RECORD_OFFSET(LevelLightBounds, computed, 24);
inline constexpr vdk::GuestPtr<LevelLightBounds> kLevelLightBounds{placed::kLevelLightBounds.first};
static_assert(sizeof(LevelLightBounds) <= placed::kLevelLightBounds.size);

// The level's listed texture names: count pointers to heap strings, sorted without regard to
// letter case. Both 0 when no list is loaded.
struct LevelTextureNameList {
  vdk::be_s32 count;
  vdk::be_ptr<vdk::be_u32> names;
};
VDK_RECORD_SIZE(LevelTextureNameList, 8);
VDK_RECORD_OFFSET(LevelTextureNameList, names, 4);
inline constexpr vdk::GuestPtr<LevelTextureNameList> kLevelTextureNames{
    placed::kLevelTextureNames.first};
static_assert(sizeof(LevelTextureNameList) <= placed::kLevelTextureNames.size);

// The game's two built-in lights, rewritten by each InstallDefaultLights.
inline constexpr vdk::GuestPtr<Light> kDefaultAmbientLight{placed::kDefaultAmbientLight.first};
inline constexpr vdk::GuestPtr<Light> kDefaultDirectionalLight{
    placed::kDefaultDirectionalLight.first};
static_assert(sizeof(Light) <= placed::kDefaultAmbientLight.size &&
              sizeof(Light) <= placed::kDefaultDirectionalLight.size);

// ---- The level render settings file ------------------------------------------------------------

// A version line (the level loader requires 2), lines up to a marker line, three floats for the
// renderer, lines up to a second marker line, two floats for the level's screen object, then the
// number of name lines and the names (a line starting with ';' is a comment and counts as one of
// them). A marker matches a whole line as it is read, line feed included.
inline constexpr char kSettingsOpenMode[] = "r";
inline constexpr char kSettingsVersionFormat[] = "%d";
inline constexpr char kSettingsRendererMarker[] = "[renderer]\n";
inline constexpr char kSettingsTripleFormat[] = "%f %f %f";
inline constexpr char kSettingsScreenMarker[] = "[screen]\n";
inline constexpr char kSettingsPairFormat[] = "%f %f";
// The count's format also takes the white space after it, its line end included, so that the
// first name line is the line after the count.
inline constexpr char kSettingsCountFormat[] = "%d\n";
inline constexpr uint32_t kSettingsVersion = 2;
// The line buffers: 255 for the marker search, 256 for a name line.
inline constexpr int32_t kSettingsMarkerLine = 255;
inline constexpr int32_t kSettingsNameLine = 256;
// The most names a settings file may list; a larger count is refused with an error.
inline constexpr int32_t kMaxLevelTextureNames = 8192;

// ---- What the segment queries give the shadow test ----------------------------------------------

// A hit entry of the segment query, as the shadow test reads it: its first word is non-zero for
// an entry that blocks light.
struct ShadowHit {
  vdk::be_u32 occluder;
};

// The two node lights a node with a lighting mode pushes for the object drawn under it.
inline constexpr vdk::GuestPtr<Light> kNodeLightA{0x82C3C020};
inline constexpr vdk::GuestPtr<Light> kNodeLightB{0x82C3BF00};

}  // namespace tavo::engine::transform::lighting
