// The render mesh classes: construction over storage from the resource blocks, the group
// answers and the deleting destructors. Level 1 and the skinned mesh (levels 3 and 7, one class)
// use the image's tables; levels 15 and 31 use tables of our own whose group and destructor slots
// the constructors fill.
#include <cstddef>
#include <iterator>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "render/resources/device_objects_api.h"
#include "render/resources/render_mesh_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::render::resources {

namespace {

namespace mesh = resource::mesh;
using vdk::GuestPtr;
using vdk::guest::At;

// Index of a level among the placed tables (15, 31), or -1.
int PlacedIndex(RenderMeshLevel level) {
  switch (level) {
    case RenderMeshLevel::k15: return 0;
    case RenderMeshLevel::k31: return 1;
    // The negative answer tells ConstructRenderMesh that the level has no placed table to fill.
    default: return -1;
  }
}

// The size must cover everything the level's constructor clears. Level 3 therefore gets the full
// SkinnedMesh size: ConstructRenderMesh runs ConstructLevel7 for it, which clears to the end of
// that record.
uint32_t SizeOf(RenderMeshLevel level) {
  switch (level) {
    case RenderMeshLevel::kBase: return sizeof(mesh::RenderMeshBase);
    case RenderMeshLevel::k1: return sizeof(mesh::RenderMesh);
    case RenderMeshLevel::k3:  // the skinned mesh's class: its table reaches every field
    case RenderMeshLevel::k7: return sizeof(mesh::SkinnedMesh);
    case RenderMeshLevel::k15: return sizeof(mesh::DeclaredMesh);
    case RenderMeshLevel::k31: return sizeof(mesh::MorphMesh);
  }
  return 0;
}

// Clears the object's bytes from the first field's offset to the end of the last one.
void ClearFields(uint32_t object, uint32_t first, uint32_t end) {
  // The end is exclusive, so a caller keeps a field by passing that field's offset as the end. It
  // must not lie below first, since the unsigned difference would wrap to a huge length.
  vdk::crt::Memset(object + first, 0, end - first);
}

void ConstructLevel1(uint32_t object, uint32_t owner_phase) {
  mesh::RenderMesh& m = At<mesh::RenderMesh>(object);
  m.table = mesh::kRenderMesh1Table;
  // The two clears go around the flags byte, which is masked separately: only the kFlagByteHigh
  // bits are dropped, and its other bits keep what the storage held.
  ClearFields(object, offsetof(mesh::RenderMesh, textures), offsetof(mesh::RenderMesh, flags));
  m.flags = m.flags & static_cast<uint8_t>(~mesh::kFlagByteHigh);
  ClearFields(object, offsetof(mesh::RenderMesh, described_flags),
              offsetof(mesh::RenderMesh, owner_phase));
  // The second clear stops just before this field, so the value is stored once and the higher
  // levels, which clear only their own fields, leave it alone.
  m.owner_phase = owner_phase;
}

void ConstructLevel3(uint32_t object, uint32_t owner_phase) {
  // Each level first builds the one below, then replaces the table word and clears only what it
  // adds. Calling the lower constructor later would put the lower table back.
  ConstructLevel1(object, owner_phase);
  mesh::VertexDataMesh& m = At<mesh::VertexDataMesh>(object);
  m.level1.table = mesh::kRenderMesh3Table;
  ClearFields(object, offsetof(mesh::VertexDataMesh, cpu_vertex_copy), sizeof(mesh::VertexDataMesh));
}

void ConstructLevel7(uint32_t object, uint32_t owner_phase) {
  ConstructLevel3(object, owner_phase);
  mesh::SkinnedMesh& m = At<mesh::SkinnedMesh>(object);
  // The third table written to the same word (level 1, level 3, then this one); the last write
  // decides the object's class.
  m.level3.level1.table = mesh::kSkinnedMeshTable;
  ClearFields(object, offsetof(mesh::SkinnedMesh, shadow_vertex_buffer),
              offsetof(mesh::SkinnedMesh, flags));
  // This is the skinned mesh's own flags byte, not the level 1 byte. Here the kFlagByteHigh bits
  // are set rather than cleared, and the clears before and after it leave its other bits as they
  // were.
  m.flags = m.flags | mesh::kFlagByteHigh;
  ClearFields(object, offsetof(mesh::SkinnedMesh, word_144), sizeof(mesh::SkinnedMesh));
}

void ConstructLevel15(uint32_t object, uint32_t owner_phase) {
  ConstructLevel7(object, owner_phase);
  mesh::DeclaredMesh& m = At<mesh::DeclaredMesh>(object);
  // Only the table's address is stored here; its slots are written by FillPlacedTable, which
  // ConstructRenderMesh calls before the constructors.
  m.level7.level3.level1.table = RenderMeshTable(RenderMeshLevel::k15);
  ClearFields(object, offsetof(mesh::DeclaredMesh, override_words), sizeof(mesh::DeclaredMesh));
}

void ConstructLevel31(uint32_t object, uint32_t owner_phase) {
  ConstructLevel15(object, owner_phase);
  mesh::MorphMesh& m = At<mesh::MorphMesh>(object);
  // ConstructLevel15 has just stored the level 15 table, which this call did not fill. It is
  // replaced here before any method is called through the object.
  m.level15.level7.level3.level1.table = RenderMeshTable(RenderMeshLevel::k31);
  ClearFields(object, offsetof(mesh::MorphMesh, target_buffers), sizeof(mesh::MorphMesh));
}

// ---- The slots

uint32_t BaseGroups(uint32_t) {
  vdk::guest::Enter<"RenderMeshBaseGroups">();
  return 0;
}
uint32_t Level1Groups(uint32_t) {
  vdk::guest::Enter<"RenderMesh1Groups">();
  return 1;
}
uint32_t SkinnedMeshGroups(uint32_t) {
  vdk::guest::Enter<"SkinnedMeshGroups">();
  // The answers are bit sets that grow with the class: 7 holds the bit of 1, 15 adds bit 8 and 31
  // adds bit 16.
  return 7;
}
uint32_t BaseDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"RenderMeshBaseDelete">();
  return DeleteRenderMesh(object, flags, RenderMeshLevel::kBase);
}
uint32_t Level1Delete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"RenderMesh1Delete">();
  return DeleteRenderMesh(object, flags, RenderMeshLevel::k1);
}
uint32_t SkinnedMeshDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"SkinnedMeshDelete">();
  // Objects created as level 3 carry this same table, so they too are destroyed as level 7,
  // matching how they were built.
  return DeleteRenderMesh(object, flags, RenderMeshLevel::k7);
}
// The base table gets all four slots here, while the level 1 and skinned tables get only their
// group answer and destructor.
VDK_GUEST_SLOT(mesh::kRenderMeshBaseSlots, 0, RenderMeshWriteStream);
VDK_GUEST_SLOT(mesh::kRenderMeshBaseSlots, 1, RenderMeshReadStream);
VDK_GUEST_SLOT(mesh::kRenderMeshBaseSlots, 2, BaseGroups);
VDK_GUEST_SLOT(mesh::kRenderMeshBaseSlots, 3, BaseDelete);
VDK_GUEST_SLOT(mesh::kRenderMesh1Slots, 2, Level1Groups);
VDK_GUEST_SLOT(mesh::kRenderMesh1Slots, 3, Level1Delete);
VDK_GUEST_SLOT(mesh::kSkinnedMeshSlots, 2, SkinnedMeshGroups);
VDK_GUEST_SLOT(mesh::kSkinnedMeshSlots, 3, SkinnedMeshDelete);

// Levels 15 and 31 at our own addresses: group answers 0 and 1, deleting destructors 2 and 3.
inline constexpr vdk::guest::Entry<mesh::kRenderMeshMethods.Address(0), uint32_t(uint32_t)>
    kLevel15Groups;
inline constexpr vdk::guest::Entry<mesh::kRenderMeshMethods.Address(1), uint32_t(uint32_t)>
    kLevel31Groups;
inline constexpr vdk::guest::Entry<mesh::kRenderMeshMethods.Address(2),
                                   uint32_t(uint32_t, uint32_t)>
    kLevel15Delete;
inline constexpr vdk::guest::Entry<mesh::kRenderMeshMethods.Address(3),
                                   uint32_t(uint32_t, uint32_t)>
    kLevel31Delete;

uint32_t Level15Groups(uint32_t) {
  vdk::guest::Enter(kLevel15Groups);
  return 15;
}
uint32_t Level31Groups(uint32_t) {
  vdk::guest::Enter(kLevel31Groups);
  return 31;
}
uint32_t Level15Delete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kLevel15Delete);
  return DeleteRenderMesh(object, flags, RenderMeshLevel::k15);
}
uint32_t Level31Delete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kLevel31Delete);
  return DeleteRenderMesh(object, flags, RenderMeshLevel::k31);
}
VDK_GUEST_FUNCTION(kLevel15Groups, Level15Groups);
VDK_GUEST_FUNCTION(kLevel31Groups, Level31Groups);
VDK_GUEST_FUNCTION(kLevel15Delete, Level15Delete);
VDK_GUEST_FUNCTION(kLevel31Delete, Level31Delete);

// Writes the slots this chain owns into a placed table.
void FillPlacedTable(int index) {
  vdk::be_u32* slots = mesh::kRenderMeshPlacedTables->slots[index];
  // The group answers come first in the placed methods and the destructors after them: index 1
  // (level 31) takes methods 1 and 3. kRenderMeshPlacedLevels must therefore agree with the
  // entries declared at 2 and 3.
  slots[mesh::kSlotGetParameterGroups] = mesh::kRenderMeshMethods.Address(index);
  slots[mesh::kSlotDeletingDestructor] =
      mesh::kRenderMeshMethods.Address(mesh::kRenderMeshPlacedLevels + index);
  // Write, read, parameters and build: the level's four of the placed methods.
  const uint32_t first = static_cast<uint32_t>(index) * std::size(mesh::kPlacedClassSlots);
  // With four methods per level, level 15 takes 0 to 3 and level 31 takes 4 to 7. Method first + k
  // goes into the slot named by entry k, so the methods must be laid out in the order of
  // kPlacedClassSlots.
  for (uint32_t k = 0; k < std::size(mesh::kPlacedClassSlots); ++k)
    slots[mesh::kPlacedClassSlots[k]] = mesh::kPlacedMeshClassMethods.Address(first + k);
}

}  // namespace

// Level 3 answers with the skinned table, not the kRenderMesh3Table that ConstructLevel3 stores in
// passing, because a finished level 3 object is a whole skinned mesh.
uint32_t RenderMeshTable(RenderMeshLevel level) {
  switch (level) {
    case RenderMeshLevel::kBase: return mesh::kRenderMeshBaseTable;
    case RenderMeshLevel::k1: return mesh::kRenderMesh1Table;
    case RenderMeshLevel::k3:
    case RenderMeshLevel::k7: return mesh::kSkinnedMeshTable;
    default: break;
  }
  const int index = PlacedIndex(level);
  // The placed tables lie one after another, each kRenderMeshTableSlots words of 4 bytes, so level
  // 31's begins one whole table after level 15's.
  return mesh::kRenderMeshPlacedTables.address() +
         static_cast<uint32_t>(index) * 4 * mesh::kRenderMeshTableSlots;
}

// The mask is the enumerator's own number, so renumbering the enum would change the masks. For
// level 3 it differs from the group slot, which answers 7 for the shared class.
uint32_t RenderMeshGroupMask(RenderMeshLevel level) { return static_cast<uint32_t>(level); }

uint32_t ConstructRenderMesh(uint32_t object, RenderMeshLevel level, uint32_t owner_phase) {
  vdk::guest::Enter<"ConstructRenderMesh">();
  const int placed = PlacedIndex(level);
  // The slots are rewritten with the same values at every construction, so repeating it changes
  // nothing, and no separate set-up call is needed before the first object.
  if (placed >= 0) FillPlacedTable(placed);
  switch (level) {
    // The base has only its table word set; owner_phase is not used for it.
    case RenderMeshLevel::kBase: At<vdk::be_u32>(object) = mesh::kRenderMeshBaseTable; break;
    case RenderMeshLevel::k1: ConstructLevel1(object, owner_phase); break;
    case RenderMeshLevel::k3:  // one class with level 7: the whole skinned mesh
    case RenderMeshLevel::k7: ConstructLevel7(object, owner_phase); break;
    case RenderMeshLevel::k15: ConstructLevel15(object, owner_phase); break;
    case RenderMeshLevel::k31: ConstructLevel31(object, owner_phase); break;
  }
  return object;
}

uint32_t CreateRenderMesh(RenderMeshLevel level, uint32_t owner_phase) {
  vdk::guest::Enter<"CreateRenderMesh">();
  const uint32_t object = AllocResourceBlock(SizeOf(level));
  // A failed allocation is passed on as 0, and nothing is constructed.
  if (object == 0) return 0;
  return ConstructRenderMesh(object, level, owner_phase);
}

uint32_t DeleteRenderMesh(uint32_t object, uint32_t flags, RenderMeshLevel level) {
  vdk::guest::Enter<"DeleteRenderMesh">();
  // Destruction comes first because it still needs the object's storage. Bit 0 of flags then
  // decides about the block: 0 leaves it to the caller, 1 or 3 frees it. The address is returned
  // either way, so after a free it must not be used as an object.
  mesh::DestroyRenderMeshLevel(object, level);
  if ((flags & 1) != 0) FreeResourceBlock(object);
  return object;
}

// The base class writes nothing: the stream comes back unchanged, so calls can be chained on it.
// RenderMeshReadStream does the same for reading.
uint32_t RenderMeshWriteStream(uint32_t, uint32_t stream) {
  vdk::guest::Enter<"RenderMeshWriteStream">();
  return stream;
}

uint32_t RenderMeshReadStream(uint32_t, uint32_t stream) {
  vdk::guest::Enter<"RenderMeshReadStream">();
  return stream;
}

uint32_t ExtractRenderMesh(uint32_t stream, uint32_t object) {
  vdk::guest::Enter<"ExtractRenderMesh">();
  // The argument order turns round here: this function takes the stream first, while kReadStream
  // takes the object first.
  return mesh::kReadStream(object, stream);
}

}  // namespace tavo::render::resources
