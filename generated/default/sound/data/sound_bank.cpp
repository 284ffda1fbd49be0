// Sound banks: acquiring an object for a bank (with everything it refers to), membership, and
// destroying a bank with the objects it holds.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "sound/data/batch_preload_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_bank_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/framework/id_registry_api.h"
#include "sound/framework/identified_objects_api.h"
#include "sound/framework/sound_ids_api.h"
#include "sound/framework/sound_memory_api.h"
#include "sound/framework/sound_string_api.h"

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
void ReportUnloadableIds(uint32_t batch, uint32_t count, uint32_t unresolved) {
  std::string ids;
  for (uint32_t i = 0; i < count; ++i) {
    const GuestPtr<SoundId> id(batch + i * sizeof(SoundId));
    if (!ids.empty()) ids += ' ';
    ids += vdk::guest::ReadString(framework::FormatSoundId(id), framework::kSoundIdTextLength);
  }
  VDK_LOG_WARN(framework::SoundLog(), "sound bank: {} referenced ids cannot be loaded: {}",
               unresolved, ids);
}

// Loads every unresolved reference, a batch of the smallest ids at a time. A batch that creates
// nothing would come back unchanged forever: the loop ends there and the ids are reported.
void LoadUnresolvedReferences() {
  const auto registry = framework::kGetSoundIdRegistry();
  vdk::guest::StackLocal<SoundId[kSoundBankBatchSize]> batch;
  for (;;) {
    const uint32_t unresolved =
        framework::SoundIdRegistryCollectUnresolved(registry, batch.address(), kSoundBankBatchSize);
    if (unresolved == 0) return;
    const uint32_t count = unresolved < kSoundBankBatchSize ? unresolved : kSoundBankBatchSize;
    if (PreloadSoundObjectsCounted(Database(), GuestPtr<SoundId>(batch.address()), count) == 0) {
      ReportUnloadableIds(batch.address(), count, unresolved);
      return;
    }
  }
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
