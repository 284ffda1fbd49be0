// The processor-side vertex lighting of meshes, its shadow test, the built-in lights and the
// level render settings file. The per-kind routines take (light, mesh, colours, context,
// shadowSwitch): colours holds one accumulator per vertex (16 bytes apart, already set up), the
// routines only add to it; shadowSwitch 0 turns the shadow test off. Single precision, each
// result rounded once, sums of products fused. One mesh is lit at a time (the routines share a
// work record and the context's cached inverse).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/lighting/lighting_records.h"
#include "render/geometry/geometry_records.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
}  // namespace tavo::engine::scene

namespace tavo::engine::transform::lighting {

using LightPtr = vdk::GuestPtr<Light>;
using MeshPtr = vdk::GuestPtr<LitMesh>;
using ColoursPtr = vdk::GuestPtr<VertexColourAccumulator>;
using ContextPtr = vdk::GuestPtr<RenderContext>;
using NodePtr = vdk::GuestPtr<scene::SceneNode>;

// ---- Functions without a known guest entry ---------------------------------------------------
// LightMeshVertices is reached through a function pointer of the game's data; the others are
// called directly.

// Clears ambient, then for each of the light_count lights that is enabled, active and has a
// non-zero slot byte at its position, runs the routine of its kind (a spot light only when it is
// in range of the object); kinds 0, 6 and 8 up do nothing. Lights past the 50 slots are skipped
// and reported. spare is not read.
void LightMeshVertices(vdk::GuestPtr<vdk::be_ptr<Light>> lights, MeshPtr mesh, ColoursPtr colours,
                       uint32_t spare, ColoursPtr ambient, int32_t light_count, ContextPtr context,
                       uint32_t shadow_switch);

// Kind 1: parallel light along the light's Z axis, weighted by -(normal . axis).
void LightVerticesDirectional(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                              uint32_t shadow_switch);
// Kind 7: the directional weight times a falloff with the distance from the light's position.
// Leaves the light's object-space position in the point light's work record.
void LightVerticesBeam(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                       uint32_t shadow_switch);

// Kind 2: full weight within the inner range, falling linearly in the squared distance to the
// outer range, times the Lambert term unless the light ignores normals. Picks one of the three
// variants below.
void LightVerticesPoint(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                        uint32_t shadow_switch);
// Distances in view space, the Lambert term corrected by the object's scale; the unscaled form
// when the scale is within the tolerance of 1.
void LightVerticesPointScaled(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                              uint32_t shadow_switch);
// Everything in the object's own space.
void LightVerticesPointUnscaled(LightPtr light, MeshPtr mesh, ColoursPtr colours,
                                ContextPtr context, uint32_t shadow_switch);
// No Lambert term; adds into the accumulators itself.
void LightVerticesPointNoNormal(LightPtr light, MeshPtr mesh, ColoursPtr colours,
                                ContextPtr context, uint32_t shadow_switch);
// 0 when the object's bounding sphere lies wholly beyond the outer range, 3 when wholly inside
// the inner range, else 15 (also for a radius of 0.0).
uint32_t ClassifyPointLightRange(LightPtr light, ContextPtr context);
// 1 when the radius is 0.0 or the sphere's centre is nearer than outer range + radius, else 0.
uint32_t IsLightInRangeOfObject(LightPtr light, ContextPtr context);
// Kind 4: adds the colour (mode 0: all four; 1: a; 2 to 255: r, g, b) into the ambient sum.
void LightVerticesAmbient(LightPtr light, MeshPtr mesh, ColoursPtr ambient, ContextPtr context);
// The point light's accumulate routines: the work record's colour times its factor added into
// its accumulator (r, g, b, a; r, g, b; a).
void AccumulateLightRGBA();
void AccumulateLightRGB();
void AccumulateLightAlpha();

// Kind 3: from the light's position along its negative X axis, inside its cone and range.
void LightVerticesSpot(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                       uint32_t shadow_switch);

// Kind 5: within box_range of the box centre, the box factor at the vertex in the light's space
// (times |normal z| unless the light ignores normals), into all four components.
void LightVerticesBox(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                      uint32_t shadow_switch);
// 0 outside [a, d], rising from a to b, 1 from b to c, falling to d (1 for an empty ramp).
float TrapezoidFalloff(float x, float a, float b, float c, float d);
// The box light's level at a point of its own space with the carried normal direction: 0 when
// the surface faces away from the light's plane (unless normals are ignored) or lies outside the
// outer box, else the edge level blended towards the full level by the box weights.
float BoxLightFactor(LightPtr light, vdk::GuestPtr<Vector3> point,
                     vdk::GuestPtr<Vector3> direction);

// Sets up the built-in ambient and directional lights from two colours and a direction and
// pushes each on the active-light stack unless it is full. spare is not read.
void InstallDefaultLights(uint32_t spare, vdk::GuestPtr<Vector3> ambient_colour,
                          vdk::GuestPtr<Vector3> direction,
                          vdk::GuestPtr<Vector3> directional_colour);

// A node's own lights from its three lighting vectors (a colour, a direction, a second colour):
// the two node lights, ambient kind, set up as the built-in lights are and each pushed on the
// active-light stack unless it is full. The view is not read; the caller does not pop them.
inline constexpr vdk::guest::Entry<0x82215038, void(uint32_t view, vdk::GuestPtr<Vector3> first,
                                                    vdk::GuestPtr<Vector3> direction,
                                                    vdk::GuestPtr<Vector3> second)>
    kPushNodeLights;

// ---- The shadow test ---------------------------------------------------------------------------

// 1 when the light reaches the point (object space): always with the switch off, a light that
// casts no shadows or a mesh that receives none; else 0 when a segment from the light's source
// point towards the point hits a blocking entry in a volume that lists the light, or when a
// directional or beam light has no source point for it.
uint32_t IsLightReachingPoint(LightPtr light, MeshPtr mesh, vdk::GuestPtr<Vector3> local_point,
                              ContextPtr context, uint32_t shadow_switch);
// The source point of a world point for a directional (beam) light: 1 and out written, or 0.
uint32_t DirectionalShadowSource(LightPtr light, vdk::GuestPtr<Vector3> point,
                                 vdk::GuestPtr<Vector3> out);
uint32_t BeamShadowSource(LightPtr light, vdk::GuestPtr<Vector3> point, vdk::GuestPtr<Vector3> out);
// The box around the level's volumes with bounds (the computed flag is set by its caller).
void UpdateLevelLightBounds();
// 1 when the volume node's volume lists the light (walked by its count), else 0.
uint32_t VolumeListsLight(LightPtr light, NodePtr node);
uint32_t GetLightCastsShadows(LightPtr light);
void SetLightCastsShadows(LightPtr light, uint32_t value);
// A volume node's first word (its owner kind) and its volume; the volume's light list and its
// count word. The first two are also the volume code's GetVolumeNodeType(B) and
// GetVolumeNodeVolume(B).
uint32_t GetVolumeNodeWord(NodePtr node);
uint32_t GetVolumeNodeObject(NodePtr node);
uint32_t GetVolumeLightListHead(NodePtr node);
uint32_t GetVolumeLightCountWord(NodePtr node);
// Do nothing.
void EmptyLightingHookA();
void EmptyLightingHookB();
void EmptyLightingHookC();

// ---- The level render settings file -------------------------------------------------------------

// Reads the file name (or, with name 0, the open stream file, after its version line): the
// renderer's three floats, the screen object's pair and the list of texture names. A stream
// opened here is closed here. A missing marker, a failed scan or a count that is negative or too
// large stops the load with what was read so far applied.
void LoadLevelRenderSettings(uint32_t name, uint32_t file);
// The first two floats of the level's screen object.
void SetLevelScreenPair(float a, float b);
// _stricmp of the strings two list entries point to.
int32_t CompareNameEntriesNoCase(uint32_t entry_a, uint32_t entry_b);
// 1 when the name is in the list (letter case ignored), else 0.
uint32_t IsLevelTextureNameListed(uint32_t name);
// Frees the names and the list; the count becomes 0.
void FreeLevelTextureNames();
// 1 unless the first stage's blend mode is 1 and the stage count is at most 1; then 0 without a
// texture, else whether the texture's flags have kTextureFlagMaterialTest.
uint32_t MaterialFirstStageTest(vdk::GuestPtr<render::geometry::Material> material);

}  // namespace tavo::engine::transform::lighting
