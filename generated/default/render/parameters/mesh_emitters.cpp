// The mesh emitters' list and classes: which parts carry an emitter, one emitter per part made at
// the render-resource build, the first draw's start and each draw's step, and the teardown.
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "render/geometry/geometry_records.h"
#include "render/parameters/mesh_emitters_api.h"
#include "render/resources/resources_records.h"
#include "resource/mesh/small_routines/item_list_api.h"

namespace tavo::render::parameters {

using vdk::GuestPtr;

namespace {

GuestPtr<vdk::be_u32> EmitterList() { return kMeshEmitterGlobals.Field(&MeshEmitterGlobals::list); }

GuestPtr<MeshEmitter> Emitter(uint32_t address) { return GuestPtr<MeshEmitter>(address); }

float ClockAsFloat() {
  // Both ends of an emitter's time step come through this same unsigned-to-float conversion, so
  // their difference is in clock counts until UpdateAndDrawMeshEmitter scales it.
  return static_cast<float>(static_cast<uint32_t>(*engine::objects::kEngineClock));
}

inline constexpr vdk::guest::Entry<kMeshEmitterMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteEmitterBase;
inline constexpr vdk::guest::Entry<kMeshEmitterMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kDeleteMeshEmitter;

// The classes' method tables, their one slot written as each is installed.
uint32_t BaseMethods() {
  // Writing the slot on every install costs one store and guarantees that it is filled before an
  // object can point at the table.
  kMeshEmitterGlobals->base_methods = kDeleteEmitterBase.kAddress;
  return kMeshEmitterGlobals.Field(&MeshEmitterGlobals::base_methods).address();
}
uint32_t EmitterMethods() {
  kMeshEmitterGlobals->emitter_methods = kDeleteMeshEmitter.kAddress;
  // An object holds the address of this global word, and the word holds the entry address, so a
  // call through the table takes two loads.
  return kMeshEmitterGlobals.Field(&MeshEmitterGlobals::emitter_methods).address();
}

// The text of a zero-terminated guest string, at most capacity bytes of it.
std::string Text(uint32_t address, uint32_t capacity) {
  return vdk::guest::ReadString(address, capacity);
}

}  // namespace

void ConstructEmitterBase(uint32_t object) {
  vdk::guest::Enter<"ConstructEmitterBase">();
  vdk::guest::At<vdk::be_u32>(object) = BaseMethods();
}

void DestructEmitterBase(uint32_t object) {
  vdk::guest::Enter<"DestructEmitterBase">();
  vdk::guest::At<vdk::be_u32>(object) = BaseMethods();
}

uint32_t DeleteEmitterBase(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteEmitterBase);
  DestructEmitterBase(object);
  // Bit 0 of flags decides whether the memory goes too: 1 destructs and releases, 0 destructs in
  // place. After a release the returned address is just a number and must not be read through.
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteEmitterBase, DeleteEmitterBase);

void ConstructMeshEmitter(uint32_t emitter, uint32_t key) {
  vdk::guest::Enter<"ConstructMeshEmitter">();
  // The base constructor writes the base table into the object's first word, so the emitter's own
  // table has to be installed after it. In the reverse order a delete through the table would
  // reach DeleteEmitterBase, which does not release the particle array.
  ConstructEmitterBase(emitter);
  MeshEmitter& e = *Emitter(emitter);
  e.key = key;
  e.particle_count = kMeshParticleCount;
  e.methods = EmitterMethods();
  // The array may come back as 0, in which case the emitter stays in the list but spawns and draws
  // nothing. The particles and the anchor are left unset here; pending_start makes the first draw
  // run StartMeshEmitter, which fills them before they are read.
  e.particles = GuestPtr<MeshParticleArray>(
      engine::memory::kEngineAlloc(sizeof(MeshParticleArray), 1));
  e.pending_start = 1;
  e.last_update = ClockAsFloat();
}

void DestructMeshEmitter(uint32_t emitter) {
  vdk::guest::Enter<"DestructMeshEmitter">();
  const GuestPtr<MeshEmitter> e = Emitter(emitter);
  e->methods = EmitterMethods();
  if (e->particles.get().address() != 0) {
    // The call takes the address of the pointer field, not the array's address. It must come
    // before the emitter's own memory is released, because the field lies inside it.
    engine::memory::kEngineFree(e.Field(&MeshEmitter::particles).As<vdk::be_u32>(), 1);
  }
  DestructEmitterBase(emitter);
}

uint32_t DeleteMeshEmitter(uint32_t emitter, uint32_t flags) {
  vdk::guest::Enter(kDeleteMeshEmitter);
  DestructMeshEmitter(emitter);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(emitter);
  return emitter;
}
VDK_GUEST_FUNCTION(kDeleteMeshEmitter, DeleteMeshEmitter);

uint32_t IsMeshEmitterPendingStart(uint32_t emitter) {
  vdk::guest::Enter<"IsMeshEmitterPendingStart">();
  return Emitter(emitter)->pending_start;
}

void FindOrCreateMeshEmitter(uint32_t mesh_part) {
  vdk::guest::Enter<"FindOrCreateMeshEmitter">();
  // One emitter per part rests on this look-up, so repeated calls for the same part change
  // nothing.
  if (resource::mesh::FindInPointerList(EmitterList(), mesh_part) != 0) return;
  const uint32_t emitter = vdk::crt::OperatorNew(sizeof(MeshEmitter));
  if (emitter == 0) return;  // no room: the part goes without an emitter
  ConstructMeshEmitter(emitter, mesh_part);
  resource::mesh::AppendToPointerList(EmitterList(), emitter);
  // No list node could be had: the emitter would be unreachable, so it goes again.
  if (resource::mesh::FindInPointerList(EmitterList(), mesh_part) != emitter) {
    DeleteMeshEmitter(emitter, 1);
  }
}

uint32_t MaterialHasEmitterTexture(uint32_t mesh_part) {
  vdk::guest::Enter<"MaterialHasEmitterTexture">();
  // An empty marker would match every name; no texture is marked by it.
  const std::string marker = Text(kEmitterTextureMarker, kEmitterTextureMarkerCapacity);
  const geometry::Material& material =
      vdk::guest::At<geometry::Material>(vdk::guest::At<vdk::be_u32>(mesh_part));
  uint32_t result = 0;
  // A match in one stage is enough, and later stages without the marker do not clear the result.
  // Stages without a texture are skipped.
  for (const geometry::MaterialStage& stage : material.stages) {
    const uint32_t texture = stage.texture.get().address();
    if (texture == 0) continue;
    const GuestPtr<resources::TextureRecord> record(texture);
    const std::string name = Text(record.Field(&resources::TextureRecord::name).address(),
                                  resources::kTextureNameBytes);
    // The marker may stand anywhere in the name and case counts: with the marker "_emit",
    // "lamp_emit_01" matches and "lamp_Emit" does not.
    if (!name.empty() && !marker.empty() && name.find(marker) != std::string::npos) result = 1;
  }
  return result;
}

void UpdateAndDrawMeshEmitter(uint32_t word, uint32_t position, uint32_t mesh_part,
                              uint32_t material) {
  vdk::guest::Enter<"UpdateAndDrawMeshEmitter">();
  const uint32_t emitter = resource::mesh::FindInPointerList(EmitterList(), mesh_part);
  if (emitter == 0) return;
  // The start has to precede the step below: its warm-up updates move last_update to the present,
  // so the first step does not span the time since construction.
  if (Emitter(emitter)->pending_start != 0) StartMeshEmitter(emitter, position, material);
  // Taken before UpdateMeshEmitter, which overwrites last_update. With a scale of 0.001, a clock
  // of 5000 and a last update at 4980 give 20 counts, a step of 0.02 seconds.
  const float step = (ClockAsFloat() - static_cast<float>(Emitter(emitter)->last_update)) *
                     static_cast<float>(kMeshEmitterConstants->clock_scale);
  UpdateMeshEmitter(emitter, step);
  DrawMeshEmitter(emitter, word, material);
  // UpdateMeshEmitter returns before its own stamp while the script pause flag is set. Stamping
  // here as well keeps paused time from piling up into the first step after the pause.
  Emitter(emitter)->last_update = ClockAsFloat();
}

void DestroyAllMeshEmitters() {
  vdk::guest::Enter<"DestroyAllMeshEmitters">();
  // Afterwards UpdateAndDrawMeshEmitter finds nothing and returns, until FindOrCreateMeshEmitter
  // has run for a part again.
  resource::mesh::DestroyPointerList(EmitterList());
}

}  // namespace tavo::render::parameters
