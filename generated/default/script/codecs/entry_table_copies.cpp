// Saved copies of an object's entry table (a mesh's vertex light set): level 0's colours and
// intensities kept in a one-level set the object's holder cell points to, restored on request;
// the owner's word; and the word the object's keyed table gives for its first key.
//
// The copies move as many vertices as both sets hold, and a restore takes only the copy the
// holder has room for, so no copy reads or writes past either set's arrays.
#include <vdkruntime/crt/memory_string.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "engine/memory/memory_api.h"
#include "engine/scene/scene_records.h"
#include "render/context/context_api.h"
#include "script/codecs/codecs_api.h"

namespace tavo::script::codecs {

namespace {

using engine::helpers::VertexLightLevel;
using engine::helpers::VertexLightSet;

// The holder cell has room for one saved table.
constexpr int32_t kHolderSlots = 1;
// The key whose record SetKeyedRecordWord writes: the first level of the table (distance 0.0).
constexpr float kFirstLevelKey = 0.0f;

// Level 0 of a set, or null for a set (or level array) that is missing.
VertexLightLevel* FirstLevel(uint32_t set) {
  if (set == 0) return nullptr;
  const uint32_t levels = vdk::guest::At<VertexLightSet>(set).levels;
  return levels != 0 ? &vdk::guest::At<VertexLightLevel>(levels) : nullptr;
}

uint32_t CommonCount(const VertexLightLevel& a, const VertexLightLevel& b) {
  const uint32_t m = a.vertex_count;
  const uint32_t n = b.vertex_count;
  return m < n ? m : n;
}

}  // namespace

uint32_t SaveEntryTableCopy(vdk::GuestPtr<TableOwner> owner, int8_t flag) {
  vdk::guest::Enter(kSaveEntryTableCopy);
  if (flag != 0) return owner.address();
  const VertexLightLevel* live = FirstLevel(owner->live_table);
  if (live == nullptr) return 0;
  if (owner->holder == 0) owner->holder = engine::memory::kEngineAlloc(4, 0);
  if (owner->holder == 0) return 0;
  vdk::be_u32& holder = vdk::guest::At<vdk::be_u32>(owner->holder);
  if (holder == 0) {
    const uint32_t saved = engine::helpers::kCreateVertexLightSet(1);
    holder = saved;
    const auto count = static_cast<int16_t>(live->vertex_count.get());
    engine::helpers::kAllocLevelColourArray(saved, 0, count);
    engine::helpers::kAllocLevelIntensityArray(saved, 0, count);
    if (*engine::scene::kSavedCopyCount == 0) *engine::scene::kSavedCopyCount = 1;
  }
  const VertexLightLevel* copy = FirstLevel(holder);
  if (copy == nullptr) return 0;
  const uint32_t n = CommonCount(*copy, *live);
  vdk::crt::Memcpy(copy->colours, live->colours, n * engine::helpers::kVertexColourSize);
  vdk::crt::Memcpy(copy->intensities, live->intensities, n * engine::helpers::kVertexIntensitySize);
  return 1;
}
VDK_GUEST_FUNCTION(kSaveEntryTableCopy, SaveEntryTableCopy);

void RestoreEntryTableCopy(vdk::GuestPtr<TableOwner> owner, int8_t k) {
  vdk::guest::Enter<"RestoreEntryTableCopy">();
  const auto count = static_cast<int8_t>(engine::scene::kSavedCopyCount->get());
  if (k < 0 || k >= count || k >= kHolderSlots || owner->holder == 0) return;
  const uint32_t saved = vdk::guest::At<vdk::be_u32>(owner->holder + 4 * k);
  const VertexLightLevel* copy = FirstLevel(saved);
  VertexLightLevel* live = FirstLevel(owner->live_table);
  if (copy == nullptr || live == nullptr) return;
  vdk::crt::Memcpy(live->colours, copy->colours,
                   CommonCount(*live, *copy) * engine::helpers::kVertexColourSize);
}

uint32_t ReleaseFadedEntryTable(vdk::GuestPtr<vdk::be_u32> table_ref) {
  vdk::guest::Enter<"ReleaseFadedEntryTable">();
  if (*table_ref == 0) return 0;
  if (const VertexLightLevel* level = FirstLevel(*table_ref)) {
    const vdk::GuestPtr<vdk::be_s16> values(level->colours);
    const int32_t n = 4 * static_cast<int32_t>(level->vertex_count.get());
    for (int32_t i = 0; i < n; ++i) {
      if (values[i] >= kFadedLimit) return 0;
    }
  }
  *table_ref = 0;
  return 1;
}

uint32_t GetOwnerWord(vdk::GuestPtr<TableOwner> owner) {
  vdk::guest::Enter<"GetOwnerWord">();
  return owner->owner_word;
}

void SetOwnerWord(vdk::GuestPtr<TableOwner> owner, uint32_t word) {
  vdk::guest::Enter<"SetOwnerWord">();
  owner->owner_word = word;
}

void SetKeyedRecordWord(uint32_t object, uint32_t word) {
  vdk::guest::Enter<"SetKeyedRecordWord">();
  const uint32_t model = vdk::guest::At<vdk::be_u32>(object);
  const uint32_t table = vdk::guest::At<vdk::be_u32>(model);
  const uint32_t record = render::context::kLookUpKeyedTable(table, kFirstLevelKey);
  if (record == 0) return;  // an indirect table has no record
  vdk::guest::At<vdk::be_u32>(record + kKeyedRecordWordOffset) = word;
}

}  // namespace tavo::script::codecs
