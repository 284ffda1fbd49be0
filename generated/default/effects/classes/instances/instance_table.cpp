// The effect instance table: start-up, creation with the kind's set-up, the update pass with
// its removal of marked records, lookups by kind and tag, and an instance's heap object.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/memory_string.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/instances/instances_api.h"
#include "effects/classes/instances/instances_internal.h"
#include "effects/classes/kinds/kind_forms.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"

namespace tavo::effects::classes {

namespace {

using instances::KindEntryAt;
using instances::LiveCount;

}  // namespace

// Entry i is the cosine of the start angle plus i single-precision additions of step. The rounding
// error of these additions is part of the table, so computing the angle as i * step would change
// later entries.
void BuildCosineTable() {
  vdk::guest::Enter(kBuildCosineTable);
  float angle = *image::kZero;
  const float step = *image::kImageFloatFE84;
  for (uint32_t i = 0; i < kCosineTableLength; ++i) {
    kCosineTable[i] = static_cast<float>(vdk::crt::Cos(static_cast<double>(angle)));
    angle = angle + step;
  }
}
VDK_GUEST_FUNCTION(kBuildCosineTable, BuildCosineTable);

// Old records keep their bytes after the count is cleared. That is enough because the passes and
// lookups stop at the count, and CreateEffectInstance clears a slot before it fills it.
void InitEffectSystem() {
  vdk::guest::Enter(kInitEffectSystem);
  *kEffectInstanceCount = 0;
  kResetEffectHeap();
  BuildCosineTable();
}
VDK_GUEST_FUNCTION(kInitEffectSystem, InitEffectSystem);

// Builds the record in the first slot past the live ones, gives it defaults and the kind's
// routines, then lets the kind's set-up finish it. The passes cannot see the record until the
// count is raised at the end.
uint32_t CreateEffectInstance(uint32_t kind, uint32_t position, uint32_t direction,
                              uint32_t word_a, uint32_t word_b, uint32_t word_c, uint32_t word_d,
                              uint32_t material, uint32_t word_10, float f1, float f2, float f3,
                              float f4, uint32_t word_24, uint32_t count) {
  vdk::guest::Enter(kCreateEffectInstance);
  // A count above the table's size (hostile memory) is as full as 300.
  const uint32_t live = *kEffectInstanceCount;
  if (live >= kEffectInstanceCapacity) return 0;
  // Must come before KindEntryAt, which indexes the kind table without a check of its own.
  if (kind >= kEffectKindCount) return 0;
  const EffectKindEntry& entry = KindEntryAt(kind);
  const uint32_t draw = entry.draw;
  const uint32_t update1 = entry.update1;
  const uint32_t setup = entry.setup;
  // A kind needs these three routines to be created. Update2 and Update3 may be 0, and the update
  // pass then skips them.
  if (draw == 0 || update1 == 0 || setup == 0) return 0;
  // Vectors outside committed memory are refused like a full table.
  if (!vdk::guest::Holds<Vector4>(position) || !vdk::guest::Holds<Vector4>(direction)) return 0;

  const vdk::GuestPtr<EffectInstance> record = kEffectInstanceTable + live;
  // The slot can still hold a removed or moved record. Clearing it drops the stale object handle,
  // which the removal would otherwise free although it may belong to another record.
  vdk::crt::Memset(record.address(), 0, sizeof(EffectInstance));
  record->flags = 0;
  record->kind = kind;
  record->creation_time = vdk::ppc::ConvertToInt32TowardZero(float(*particles::kEffectTime));
  record->particle_factor = float(*image::kOne);
  record->position = vdk::guest::At<Vector4>(position);
  record->direction = vdk::guest::At<Vector4>(direction);
  // The record carries its own routine words from here on. The update pass calls these and the
  // drawing pass calls draw, while BeginDraw and EndDraw are still looked up in the kind table.
  record->draw = draw;
  record->update1 = update1;
  record->update2 = uint32_t(entry.update2);
  record->update3 = uint32_t(entry.update3);
  // These are defaults that the set-up may replace, as the ballistic cloud does with both rates,
  // so they have to be stored before the call.
  record->alpha = float(*image::kColourByteScale);
  record->fade_rate = float(*image::kImageFloat5DC0);
  record->shrink_rate = float(*image::kOne);
  record->value_6c = float(*image::kZero);
  record->material = material;
  record->word9 = word_10;
  record->word14 = word_24;
  record->tag = 0;

  // A vector inside the effect heap moves when the set-up allocates: the set-up then reads the
  // record's copies of it (the same four floats) instead.
  const uint32_t setup_position = OverlapsEffectHeap(position, sizeof(Vector4))
                                      ? record.address() + offsetof(EffectInstance, position)
                                      : position;
  const uint32_t setup_direction = OverlapsEffectHeap(direction, sizeof(Vector4))
                                       ? record.address() + offsetof(EffectInstance, direction)
                                       : direction;
  const uint32_t accepted = vdk::guest::Call<EffectKindSetupSignature>(
      setup, kind, record.address(), setup_position, setup_direction, word_a, word_b, word_c,
      word_d, material, word_10, f1, f2, f3, f4, word_24, count);
  // The low byte alone decides: a result of 0x100 counts as a refusal.
  if ((accepted & 0xFF) != 0) {
    // Read again: a set-up may create instances of its own. Never past the table.
    const uint32_t now = *kEffectInstanceCount;
    if (now < kEffectInstanceCapacity) *kEffectInstanceCount = now + 1;
  }
  // A refused set-up also returns this nonzero address, so the result does not tell the caller
  // whether the instance became live.
  return record.address();
}
VDK_GUEST_FUNCTION(kCreateEffectInstance, CreateEffectInstance);

// Compacts the table in one walk. With A, B, C, D and B marked, A stays, C is copied to slot 1, D
// to slot 2, and the count becomes 3. A record address kept from before the call may then name
// another instance.
void RemoveDeadEffectInstances() {
  vdk::guest::Enter(kRemoveDeadEffectInstances);
  const uint32_t count = LiveCount();
  uint32_t write = 0;
  uint32_t dropped = 0;
  for (uint32_t read = 0; read < count; ++read) {
    const vdk::GuestPtr<EffectInstance> record = kEffectInstanceTable + read;
    if ((record->flags & kEffectInstanceRemove) == 0) {
      if (read != write) {
        // write is below read here, so the two slots are different whole records and the copy
        // cannot overlap.
        vdk::crt::Memcpy((kEffectInstanceTable + write).address(), record.address(),
                         sizeof(EffectInstance));
      }
      ++write;
      continue;
    }
    const uint32_t handle = record->object;
    // A free may move other heap blocks. The remaining records are unaffected because they keep
    // handles, not addresses.
    if (handle != 0) kFreeEffectObject(handle);
    ++dropped;
  }
  *kEffectInstanceCount = count - dropped;
}
VDK_GUEST_FUNCTION(kRemoveDeadEffectInstances, RemoveDeadEffectInstances);

void UpdateEffectInstances() {
  vdk::guest::Enter(kUpdateEffectInstances);
  // Removal comes first, so an instance marked since the last pass gets no further update. One
  // marked during the loop below stays in the table, and can still be drawn, until the next
  // removal.
  RemoveDeadEffectInstances();
  // The count is read again for every step, so an instance created by a routine during the pass is
  // updated in the same pass.
  for (uint32_t i = 0; i < LiveCount(); ++i) {
    const vdk::GuestPtr<EffectInstance> record = kEffectInstanceTable + i;
    // Each word is read just before its call: an earlier routine may change the later ones.
    if (const uint32_t update1 = record->update1; update1 != 0)
      vdk::guest::Call<EffectKindRoutineSignature>(update1, record.address());
    if (const uint32_t update2 = record->update2; update2 != 0)
      vdk::guest::Call<EffectKindRoutineSignature>(update2, record.address());
    if (const uint32_t update3 = record->update3; update3 != 0)
      vdk::guest::Call<EffectKindRoutineSignature>(update3, record.address());
  }
}
VDK_GUEST_FUNCTION(kUpdateEffectInstances, UpdateEffectInstances);

// The flags are not tested, so an instance already marked for removal is still found. The flutter
// fountain's set-up relies on the count here: its own record is not counted yet, so it does not
// find itself.
uint32_t FindEffectInstance(uint32_t kind) {
  vdk::guest::Enter(kFindEffectInstance);
  const uint32_t count = LiveCount();
  for (uint32_t i = 0; i < count; ++i) {
    const vdk::GuestPtr<EffectInstance> record = kEffectInstanceTable + i;
    if (record->kind == kind) return record.address();
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindEffectInstance, FindEffectInstance);

// Sets the mark and nothing else. The record keeps its slot and its heap object until
// RemoveDeadEffectInstances runs, so an update routine can call this without shifting the table
// under the pass.
void KillEffectInstances(uint32_t kind) {
  vdk::guest::Enter(kKillEffectInstances);
  const uint32_t count = LiveCount();
  for (uint32_t i = 0; i < count; ++i) {
    const vdk::GuestPtr<EffectInstance> record = kEffectInstanceTable + i;
    if (record->kind == kind) record->flags = record->flags | kEffectInstanceRemove;
  }
}
VDK_GUEST_FUNCTION(kKillEffectInstances, KillEffectInstances);

// Creation sets the tag to 0, so a tag of 0 matches the instances of the kind whose tag was not
// changed afterwards.
void KillTaggedEffectInstances(uint32_t kind, uint32_t tag) {
  vdk::guest::Enter(kKillTaggedEffectInstances);
  const uint32_t count = LiveCount();
  for (uint32_t i = 0; i < count; ++i) {
    const vdk::GuestPtr<EffectInstance> record = kEffectInstanceTable + i;
    if (record->kind == kind && record->tag == tag) {
      record->flags = record->flags | kEffectInstanceRemove;
    }
  }
}
VDK_GUEST_FUNCTION(kKillTaggedEffectInstances, KillTaggedEffectInstances);

// The address must be that of an instance record, as it is read without a check. The result holds
// until the next heap allocation or free, so resolve again after either.
uint32_t ResolveInstanceObject(uint32_t instance) {
  vdk::guest::Enter(kResolveInstanceObject);
  const uint32_t handle = vdk::guest::At<EffectInstance>(instance).object;
  if (handle == 0) return 0;
  return kResolveEffectHandle(handle);
}
VDK_GUEST_FUNCTION(kResolveInstanceObject, ResolveInstanceObject);

}  // namespace tavo::effects::classes
