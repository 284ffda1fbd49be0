// Mesh particle emitters: mesh parts whose material shows a texture named with the emitter marker
// carry 30 particles that leave the part's first drawn position, drift, fade and shrink, and are
// emitted again once gone; they are drawn as billboards in the part's own material. The emitters
// live in one list keyed by the mesh part's address.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "image_constants.h"
#include "placed_globals.h"

namespace tavo::render::parameters {

inline constexpr uint32_t kMeshParticleCount = 30;

struct MeshParticle {
  vdk::be_f32 position[4];  // w copied from the anchor's
  vdk::be_f32 velocity[3];
  vdk::be_f32 unread_28;  // set at emission, never read
  vdk::be_f32 alpha;
  vdk::be_f32 fade_rate;  // alpha lost per time unit
  vdk::be_f32 size;
  vdk::Pad<4> unused_44;
};
VDK_RECORD_SIZE(MeshParticle, 48);
VDK_RECORD_OFFSET(MeshParticle, velocity, 16);
VDK_RECORD_OFFSET(MeshParticle, alpha, 32);
VDK_RECORD_OFFSET(MeshParticle, size, 40);

struct MeshParticleArray {
  MeshParticle particle[kMeshParticleCount];
};
VDK_RECORD_SIZE(MeshParticleArray, 1440);

struct MeshEmitter {
  vdk::be_u32 methods;  // method table: the mesh emitter's, the base's once destroyed
  vdk::be_u32 key;      // the mesh part, compared by identity only
  vdk::be_f32 anchor[4];
  vdk::Pad<4> unused_24;
  vdk::be_ptr<MeshParticleArray> particles;  // owned; 0 when none could be had
  vdk::be_u32 particle_count;                // always kMeshParticleCount
  vdk::be_u32 pending_start;                 // 1 until the first draw started the emitter
  vdk::be_f32 last_update;                   // the engine clock as a float
};
VDK_RECORD_SIZE(MeshEmitter, 44);
VDK_RECORD_OFFSET(MeshEmitter, key, 4);
VDK_RECORD_OFFSET(MeshEmitter, anchor, 8);
VDK_RECORD_OFFSET(MeshEmitter, particles, 28);
VDK_RECORD_OFFSET(MeshEmitter, last_update, 40);

// The emitter list (a pointer list) and the two classes' one-slot method tables, whose slot 0
// (the deleting destructor) the constructors write.
struct MeshEmitterGlobals {
  vdk::be_u32 list;
  vdk::be_u32 base_methods;
  vdk::be_u32 emitter_methods;
};
VDK_RECORD_SIZE(MeshEmitterGlobals, 12);
inline constexpr vdk::GuestPtr<MeshEmitterGlobals> kMeshEmitterGlobals{
    placed::kMeshEmitterGlobals.first};
static_assert(sizeof(MeshEmitterGlobals) <= placed::kMeshEmitterGlobals.size);

// The classes' deleting destructors at addresses of our own (the image does not reveal them).
inline constexpr vdk::own::Block kMeshEmitterMethods = vdk::own::kMeshEmitterMethods;

// The emitters' constants (a random draw is R times the spread times the random scale, plus the
// addend or minus the offset).
struct MeshEmitterConstants {
  vdk::be_f32 velocity_spread_xy;
  vdk::be_f32 velocity_offset_xy;  // also the multiple of the frame step that bounds a step
  vdk::be_f32 velocity_spread_z;
  vdk::be_f32 velocity_base_z;
  vdk::be_f32 jitter_spread;
  vdk::be_f32 jitter_offset;
  vdk::be_f32 alpha_spread;
  vdk::be_f32 alpha_base;  // also the fade rate's spread and addend and the z acceleration
  vdk::be_f32 size_spread;
  vdk::be_f32 size_base;  // also the pull's first factor
  vdk::be_f32 pull_factor;
  vdk::be_f32 shrink_rate;
  vdk::be_f32 prewarm_step;
  vdk::be_f32 quad_aspect;  // quad height over width
  vdk::be_f32 clock_scale;  // engine clock counts to the emitters' time unit
};
VDK_RECORD_SIZE(MeshEmitterConstants, 60);
inline constexpr vdk::GuestPtr<MeshEmitterConstants> kMeshEmitterConstants{
    placed::kMeshEmitterConstants.first};
static_assert(sizeof(MeshEmitterConstants) <= placed::kMeshEmitterConstants.size);
inline constexpr auto kEmitterRandomScale = image::kRandomScale;
// Alpha and size at or below it count as gone; the least update step; the texture motion a start
// writes.
inline constexpr auto kEmitterFloor = image::kZero;
inline constexpr auto kEmitterAnchorW = image::kOne;
// The zero-terminated marker text of emitter textures.
inline constexpr uint32_t kEmitterTextureMarker = placed::kEmitterTextureMarker.first;
inline constexpr uint32_t kEmitterTextureMarkerCapacity = placed::kEmitterTextureMarker.size;

// ---- Functions without a known guest entry

// Makes sure one emitter with this mesh part's key exists.
void FindOrCreateMeshEmitter(uint32_t mesh_part);
// 1 when a stage of the part's material (its first word) has a texture whose name holds the
// marker, else 0.
uint32_t MaterialHasEmitterTexture(uint32_t mesh_part);
// The mesh drawing's step for a marked part: starts the part's emitter at position (three
// floats) on its first draw, advances it by the time since its last draw and draws it in the
// material. word is not used. Nothing for a part without an emitter.
void UpdateAndDrawMeshEmitter(uint32_t word, uint32_t position, uint32_t mesh_part,
                              uint32_t material);
// Deletes every emitter and empties the list.
void DestroyAllMeshEmitters();

// The emitter's own operations.
void ConstructMeshEmitter(uint32_t emitter, uint32_t key);
void DestructMeshEmitter(uint32_t emitter);
uint32_t DeleteMeshEmitter(uint32_t emitter, uint32_t flags);
void ConstructEmitterBase(uint32_t object);
void DestructEmitterBase(uint32_t object);
uint32_t DeleteEmitterBase(uint32_t object, uint32_t flags);
void StartMeshEmitter(uint32_t emitter, uint32_t position, uint32_t material);
void SpawnMeshParticle(uint32_t emitter, uint32_t particle);
void UpdateMeshEmitter(uint32_t emitter, float step);
void DrawMeshEmitter(uint32_t emitter, uint32_t word, uint32_t material);
uint32_t IsMeshEmitterPendingStart(uint32_t emitter);
// a -= b on three consecutive floats.
void SubtractVector3InPlace(uint32_t a, uint32_t b);

}  // namespace tavo::render::parameters
