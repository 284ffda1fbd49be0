// Sound banks: acquiring an object for a bank (with everything it refers to), membership, and
// destroying a bank with the objects it holds.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "sound/data/batch_preload_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_bank_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"

namespace tavo::sound::data {

using framework::SoundId;
using framework::SoundTree;
using framework::SoundTreeKeyKind;
using vdk::GuestPtr;

const framework::SoundTreeDescriptor kSoundIdSetOrder{SoundTreeKeyKind::kId64, kSoundIdSetNodeSize};

namespace {

GuestPtr<SoundTree> IdsOf(GuestPtr<SoundBank> bank) {
  return bank.Field(&SoundBank::ids);
}

GuestPtr<SoundDatabase> Database() {
  return GuestPtr<SoundDatabase>(GlobalSoundDatabase());
}

// One line naming the ids no batch could load (the first few of them and how many there are).
void ReportUnloadableIds(const std::set<uint64_t>& unloadable, GuestPtr<SoundId> scratch) {
  constexpr size_t kNamed = 8;
  std::string ids;
  size_t named = 0;
  for (const uint64_t id : unloadable) {
    if (named++ == kNamed) break;
    framework::StoreSoundId(scratch, id);
    if (!ids.empty()) ids += ' ';
    ids += vdk::guest::ReadString(framework::FormatSoundId(scratch), framework::kSoundIdTextLength);
  }
  VDK_LOG_WARN(framework::SoundLog(), "sound bank: {} referenced ids cannot be loaded: {}",
               unloadable.size(), ids);
}

// At most this many unresolved ids are gathered at once (the registry holds far fewer).
constexpr uint32_t kMaxGatheredIds = 1u << 20;

// The unresolved ids in id order, without those already found unloadable; an empty list when
// there are none (or no memory to gather them in).
std::vector<uint64_t> UnresolvedIds(GuestPtr<framework::SoundIdRegistry> refs,
                                    const std::set<uint64_t>& unloadable) {
  const uint32_t total = framework::SoundIdRegistryCollectUnresolved(refs, 0, 0);
  std::vector<uint64_t> ids;
  if (total == 0 || total > kMaxGatheredIds) return ids;
  const uint32_t block = framework::kSoundAlloc(total * uint32_t{sizeof(SoundId)});
  if (block == 0) return ids;
  const uint32_t found = framework::SoundIdRegistryCollectUnresolved(refs, block, total);
  for (uint32_t i = 0; i < found && i < total; ++i) {
    const uint64_t id =
        framework::SoundIdValue(GuestPtr<SoundId>(block + i * uint32_t{sizeof(SoundId)}));
    if (unloadable.count(id) == 0) ids.push_back(id);
  }
  framework::kSoundFree(block);
  return ids;
}

// Loads every unresolved reference, a batch of the smallest ids at a time. An id a batch leaves
// unresolved is not asked for again in this acquisition, so the loop ends once every id was
// tried (a batch that loads nothing would otherwise come back unchanged forever), and ids that
// sort after unloadable ones are still loaded; the unloadable ids are reported.
void LoadUnresolvedReferences() {
  const auto registry = framework::kGetSoundIdRegistry();
  vdk::guest::StackLocal<SoundId[kSoundBankBatchSize]> batch;
  const GuestPtr<SoundId> first(batch.address());
  std::set<uint64_t> unloadable;
  for (;;) {
    const std::vector<uint64_t> pending = UnresolvedIds(registry, unloadable);
    if (pending.empty()) break;
    const uint32_t count = pending.size() < kSoundBankBatchSize
                               ? static_cast<uint32_t>(pending.size())
                               : kSoundBankBatchSize;
    for (uint32_t i = 0; i < count; ++i)
      framework::StoreSoundId(GuestPtr<SoundId>(first.address() + i * uint32_t{sizeof(SoundId)}),
                              pending[i]);
    PreloadSoundObjectsCounted(Database(), first, count);
    for (uint32_t i = 0; i < count; ++i) {
      framework::StoreSoundId(first, pending[i]);
      if (framework::SoundIdRegistryLookupObject(registry, first) == 0)
        unloadable.insert(pending[i]);
    }
  }
  if (!unloadable.empty()) ReportUnloadableIds(unloadable, first);
}

}  // namespace

uint32_t SoundBankAcquireObject(GuestPtr<SoundBank> bank, GuestPtr<SoundId> id) {
  vdk::guest::Enter<"SoundBankAcquireObject">();
  framework::SoundTreeInsert(IdsOf(bank), kSoundIdSetOrder, id.address());

  const uint32_t registered =
      framework::SoundIdRegistryLookupObject(framework::kGetSoundIdRegistry(), id);
  if (registered != 0) return registered;

  const uint32_t object = AcquireSoundObject(Database(), id);
  if (object == 0) return 0;
  LoadUnresolvedReferences();
  return object;
}

uint32_t SoundBankContains(GuestPtr<SoundTree> ids, GuestPtr<SoundId> id) {
  vdk::guest::Enter<"SoundBankContains">();
  if (ids->head == 0) return 0;
  return framework::SoundTreeFind(ids, kSoundIdSetOrder, id.address()) !=
                 framework::SoundTreeEnd(ids)
             ? 1u
             : 0u;
}

void SoundBankDestruct(GuestPtr<SoundBank> bank) {
  vdk::guest::Enter<"SoundBankDestruct">();
  const GuestPtr<SoundTree> ids = IdsOf(bank);
  if (ids->head != 0) {
    const auto registry = framework::kGetSoundIdRegistry();
    const uint32_t end = framework::SoundTreeEnd(ids);
    uint32_t node = framework::SoundTreeBegin(ids);
    // Bounded by the count: a damaged link structure cannot make the walk loop.
    for (uint32_t left = ids->count; node != end && left != 0; --left) {
      const GuestPtr<SoundId> id(framework::SoundTreeElement(node));
      const uint32_t object = framework::SoundIdRegistryLookupObject(registry, id);
      if (object != 0) framework::kDataObjectDelete(object, 1);
      node = framework::SoundTreeNext(node);
    }
  }
  framework::kSoundStringRelease(bank.Field(&SoundBank::name));
  framework::SoundTreeDestroy(ids, kSoundIdSetOrder);
}

}  // namespace tavo::sound::data
