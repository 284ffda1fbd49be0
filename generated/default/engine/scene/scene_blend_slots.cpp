// The table of model blend slots: how a slot reaches its owner's models and key list, the
// lookups over the table and its clearing.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_blend_internal.h"

namespace tavo::engine::scene::blend {

// Reaches a blend's data from its owner node: node to game object to object core, and from there
// to the template models and the key list. The lookups scan all 50 slots and count only those in
// use for the given owner, answering with a slot index or -1. Slots store their models' template
// indexes, so targets are resolved through ModelOfIndex whenever they are needed. The clearing
// functions only write zeros; freeing a working model is left to the callers.
uint32_t ObjectCoreOf(NodePtr owner) {
  if (!owner) return 0;
  const uint32_t object = owner->owner;
  if (object == 0) return 0;
  return vdk::guest::At<objects::GameObject>(object).animation;
}

ModelPtr ModelOfIndex(NodePtr owner, int32_t index) {
  const uint32_t core = ObjectCoreOf(owner);
  // Negative indexes are turned away before the unsigned comparison below, so -1 can stand for no
  // model.
  if (core == 0 || index < 0) return ModelPtr();
  const uint32_t list = vdk::guest::At<vdk::be_u32>(core + kCoreTemplateModels);
  if (list == 0) return ModelPtr();
  const TemplateModelList& models = vdk::guest::At<TemplateModelList>(list);
  // With 3 models, index 2 is the last one accepted and index 3 gives 0.
  if (static_cast<uint32_t>(index) >= models.count || !models.entries) return ModelPtr();
  return models.entries.get()[index].model;
}

KeyListPtr KeyListOf(NodePtr owner) {
  const uint32_t core = ObjectCoreOf(owner);
  return core == 0 ? KeyListPtr() : KeyListPtr(vdk::guest::At<vdk::be_u32>(core + kCoreKeyValueList));
}

uint32_t LevelCount(ModelPtr model) {
  if (!model || !model->levels) return 0;
  // Only the low 16 bits of the callee's result are the count.
  return kGetKeyedTableCount(TablePtr(model->levels).address()) & 0xFFFFu;
}

MeshPtr LevelMesh(ModelPtr model, uint32_t level) {
  if (!model || !model->levels) return MeshPtr();
  const TablePtr table = model->levels;
  if (level >= table->count || table->values == 0) return MeshPtr();
  return MeshPtr(vdk::guest::At<vdk::be_u32>(table->values + 4 * level));
}

uint32_t VertexCount(MeshPtr mesh) {
  return mesh ? static_cast<uint16_t>(mesh->vertexCount) : 0u;
}

int32_t SlotIndexOrNone(int32_t value) {
  // 49 passes; 50 and -5 both become -1, so callers need only test for a negative value.
  return value >= 0 && static_cast<uint32_t>(value) < kBlendSlotCount ? value : -1;
}

void ZeroSlot(BlendSlotPtr slot) {
  // This also wipes the cached working model pointer without freeing it, so a caller that still
  // owns the model must release it first.
  vdk::crt::Memset(slot.address(), 0, sizeof(ModelBlendSlot));
}

namespace {

bool IsOwnersSlot(BlendSlotPtr slot, NodePtr owner) {
  // The used byte matters because StopModelBlend leaves the owner in a stopped slot; the owner
  // alone would match finished blends.
  return slot->used != 0 && NodePtr(slot->owner) == owner;
}

}  // namespace

int16_t FindBlendSlot(NodePtr owner, uint16_t key) {
  vdk::guest::Enter(kFindBlendSlot);
  for (uint32_t i = 0; i < kBlendSlotCount; ++i) {
    const BlendSlotPtr slot = Slot(i);
    // The lowest matching index wins.
    if (IsOwnersSlot(slot, owner) && slot->key == key) return static_cast<int16_t>(i);
  }
  return -1;
}
VDK_GUEST_FUNCTION(kFindBlendSlot, FindBlendSlot);

uint8_t OwnerHasBlendSlot(NodePtr owner) {
  vdk::guest::Enter(kOwnerHasBlendSlot);
  for (uint32_t i = 0; i < kBlendSlotCount; ++i)
    if (IsOwnersSlot(Slot(i), owner)) return 1;
  return 0;
}
VDK_GUEST_FUNCTION(kOwnerHasBlendSlot, OwnerHasBlendSlot);

// Callers pass indexes from a lookup or a creation; any other index has no working model.
uint32_t GetBlendSlotModel(uint16_t slot) {
  vdk::guest::Enter(kGetBlendSlotModel);
  // A failed lookup's -1 arrives here as 65535 and yields 0. The used byte is not tested, so a
  // stopped slot still gives its cached model.
  return slot < kBlendSlotCount ? Slot(slot)->working_model.get().address() : 0u;
}
VDK_GUEST_FUNCTION(kGetBlendSlotModel, GetBlendSlotModel);

// Value 0 of the base model's table, read without the indirect-kind dereference.
int16_t FindBlendSlotByBaseMesh(NodePtr owner, uint32_t mesh) {
  vdk::guest::Enter(kFindBlendSlotByBaseMesh);
  int16_t found = -1;
  for (uint32_t i = 0; i < kBlendSlotCount; ++i) {
    const BlendSlotPtr slot = Slot(i);
    if (!IsOwnersSlot(slot, owner)) continue;
    const ModelPtr base = slot->base_model;
    if (!base) continue;
    const TablePtr table = base->levels;
    if (!table || table->values == 0) continue;
    // The scan goes on after a hit, so the last match wins: if slots 4 and 9 both fit, the result
    // is 9.
    if (vdk::guest::At<vdk::be_u32>(table->values) == mesh) found = static_cast<int16_t>(i);
  }
  return found;
}
VDK_GUEST_FUNCTION(kFindBlendSlotByBaseMesh, FindBlendSlotByBaseMesh);

uint32_t GetBlendTargets(uint32_t tables, uint32_t weights, uint32_t capacity, NodePtr owner,
                         uint32_t mesh) {
  vdk::guest::Enter(kGetBlendTargets);
  static_cast<void>(capacity);
  const int16_t index = FindBlendSlotByBaseMesh(owner, mesh);
  if (index < 0) return 0;
  const BlendSlotPtr slot = Slot(static_cast<uint32_t>(index));
  // The count is held to 10, so at most 40 bytes go into each output array.
  const uint32_t count = slot->target_count < kBlendTargetCapacity ? slot->target_count
                                                                     : kBlendTargetCapacity;
  for (uint32_t i = 0; i < count; ++i) {
    vdk::guest::At<vdk::be_u32>(weights + 4 * i) =
        *WeightBits(slot, &ModelBlendSlot::current_weights, i);
    const ModelPtr target = ModelOfIndex(owner, slot->target_indexes[i]);
    // A target without a model stores 0 rather than being left out, so entry i of both arrays
    // describes the same target.
    vdk::guest::At<vdk::be_u32>(tables + 4 * i) = target ? TablePtr(target->levels).address() : 0u;
  }
  return count;
}
VDK_GUEST_FUNCTION(kGetBlendTargets, GetBlendTargets);

uint32_t CollectLevelTablesUsingMesh(uint32_t tables, uint32_t unused, NodePtr owner,
                                     uint32_t mesh) {
  vdk::guest::Enter(kCollectLevelTablesUsingMesh);
  static_cast<void>(unused);
  const uint32_t core = ObjectCoreOf(owner);
  if (core == 0) return 0;
  const uint32_t list = vdk::guest::At<vdk::be_u32>(core + kCoreTemplateModels);
  if (list == 0) return 0;
  const TemplateModelList& models = vdk::guest::At<TemplateModelList>(list);
  const uint32_t count = models.count;
  const uint32_t entries = models.entries.get().address();
  uint32_t stored = 0;
  for (uint32_t i = 0; i < count && entries != 0; ++i) {
    const TemplateModelEntry& entry = vdk::guest::At<TemplateModelEntry>(entries + 20 * i);
    // Entries marked to be skipped and entries without a model take no place in the output.
    if (entry.skip != 0 || !entry.model) continue;
    const TablePtr table = entry.model.get()->levels;
    // Only tables whose indirect field is 1 qualify: their value 0 is the address of a cell, and
    // the word in that cell is compared with the mesh. FindBlendSlotByBaseMesh compares value 0
    // itself.
    if (!table || table->indirect != 1 || table->values == 0) continue;
    const uint32_t cell = vdk::guest::At<vdk::be_u32>(table->values);
    if (cell == 0 || vdk::guest::At<vdk::be_u32>(cell) != mesh) continue;
    // Results are packed: if entries 0 and 2 match, their tables land in words 0 and 1. The array
    // needs room for every match.
    vdk::guest::At<vdk::be_u32>(tables + 4 * stored) = table.address();
    ++stored;
  }
  return stored;
}
VDK_GUEST_FUNCTION(kCollectLevelTablesUsingMesh, CollectLevelTablesUsingMesh);

void ClearAllBlendSlots() {
  vdk::guest::Enter(kClearAllBlendSlots);
  // Covers 50 * 168 = 8400 bytes, free slots included. Working models are not released, their
  // pointers are just forgotten.
  vdk::crt::Memset(kModelBlendSlots.address(), 0, kBlendSlotCount * sizeof(ModelBlendSlot));
}
VDK_GUEST_FUNCTION(kClearAllBlendSlots, ClearAllBlendSlots);

void ClearBlendSlot(BlendSlotPtr slot) {
  vdk::guest::Enter(kClearBlendSlot);
  // A slot not in use is left untouched, which preserves its cached working model.
  if (slot->used != 0) ZeroSlot(slot);
}
VDK_GUEST_FUNCTION(kClearBlendSlot, ClearBlendSlot);

uint32_t GetRecordWord0(uint32_t record) {
  vdk::guest::Enter(kGetRecordWord0);
  // The record address is read as given, so it must not be 0 by mistake: there is no test.
  return vdk::guest::At<vdk::be_u32>(record);
}
VDK_GUEST_FUNCTION(kGetRecordWord0, GetRecordWord0);

uint32_t GetRecordWord4(uint32_t record) {
  vdk::guest::Enter(kGetRecordWord4);
  return vdk::guest::At<vdk::be_u32>(record + 4);
}
VDK_GUEST_FUNCTION(kGetRecordWord4, GetRecordWord4);

uint32_t AlwaysOne() {
  vdk::guest::Enter(kAlwaysOne);
  return 1;
}
VDK_GUEST_FUNCTION(kAlwaysOne, AlwaysOne);

}  // namespace tavo::engine::scene::blend
