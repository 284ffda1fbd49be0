// SoundRandomSelector: a stored object that plays one of its targets, picked at random by weight
// and moved on to the next entry when the pick lands on the target chosen last.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/heap/allocation.h>

#include "image_constants.h"
#include "motion/animation/sound/sound_glue_api.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/random_selector_api.h"
#include "sound/objects/selector_entries_internal.h"
#include "sound/objects/selector_methods_internal.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::objects {
namespace {

namespace fw = framework;
using vdk::GuestPtr;
using SelectorPtr = GuestPtr<SoundRandomSelector>;

// Tells the shared selector helpers where weight and target sit inside one entry. Read, Write,
// Collect and Destruct all pass this same layout, so a change to the entry record reaches them
// together.
constexpr SelectorEntryLayout kRandomEntries{offsetof(SoundRandomSelectorEntry, weight),
                                             offsetof(SoundRandomSelectorEntry, target),
                                             "SoundRandomSelectorRead"};

GuestPtr<fw::StringPropertyObject> NamedOf(uint32_t selector) {
  return GuestPtr<fw::StringPropertyObject>(selector);
}
// No bounds check: callers keep the index below entry_count and call this only when entries is not
// 0.
GuestPtr<SoundRandomSelectorEntry> EntryAt(SelectorPtr selector, uint32_t index) {
  return GuestPtr<SoundRandomSelectorEntry>(selector->entries) + index;
}
uint32_t TargetAt(SelectorPtr selector, uint32_t index) {
  return fw::SoundIdRefTarget(EntryAt(selector, index).Field(&SoundRandomSelectorEntry::target));
}

// The roll's share of one entry: the weight times the image's weight scale in double precision,
// converted toward zero to 64 bits (saturating), its low word.
uint32_t ScaledWeight(float weight) {
  // Multiplying in double precision before the conversion matters: a product rounded to float
  // first could land on the other side of a whole number and shift the roll's boundaries.
  const double product =
      static_cast<double>(weight) * static_cast<double>(*image::kImageDouble36A8);
  // A product of 2.9 gives 2. One of -1.5 gives -1, whose low word 0xFFFFFFFF makes the caller's
  // wrapping subtraction add 1 to the roll.
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(product));
}

}  // namespace

uint32_t SoundRandomSelectorConstruct(uint32_t selector) {
  vdk::guest::Enter(kSoundRandomSelectorConstruct);
  fw::kStringPropertyObjectConstruct(NamedOf(selector));
  const SelectorPtr s(selector);
  // Stored after the base constructor has run, so that this class's table is the one that stays.
  s->named.registered.identified.root.table = kSoundRandomSelectorTable;
  s->message_value = *image::kZero;
  s->entries = 0;
  s->last_index = 0;
  // 0 also equals a target that resolves to 0, so a first pick landing on such an entry moves on
  // to the next one.
  s->last_target = 0;
  // Left unset by the console; a selector used before it is read then has no entries.
  s->entry_count = 0;
  s->stored_value = *image::kZero;
  return selector;
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorConstruct, SoundRandomSelectorConstruct);

uint32_t SoundRandomSelectorGetClassInfo(uint32_t /*selector*/) {
  vdk::guest::Enter(kSoundRandomSelectorGetClassInfo);
  return fw::kGetClassInfoNoMessages();
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorGetClassInfo, SoundRandomSelectorGetClassInfo);

uint32_t SoundRandomSelectorGetClassEntry(uint32_t /*selector*/) {
  vdk::guest::Enter(kSoundRandomSelectorGetClassEntry);
  return kSoundRandomSelectorClass.address();
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorGetClassEntry, SoundRandomSelectorGetClassEntry);

uint32_t SoundRandomSelectorCreate() {
  vdk::guest::Enter(kSoundRandomSelectorCreate);
  // The block comes from the sound allocator, which matches the kSoundFree in
  // SoundRandomSelectorDelete.
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundRandomSelector));
  if (block == 0) return 0;
  return SoundRandomSelectorConstruct(block);
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorCreate, SoundRandomSelectorCreate);

uint32_t SoundRandomSelectorEntryConstruct(uint32_t entry, float weight, uint32_t id) {
  vdk::guest::Enter(kSoundRandomSelectorEntryConstruct);
  const GuestPtr<SoundRandomSelectorEntry> e(entry);
  e->weight = weight;
  fw::kSoundIdRefConstruct(e.Field(&SoundRandomSelectorEntry::target), GuestPtr<fw::SoundId>(id));
  return entry;
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorEntryConstruct, SoundRandomSelectorEntryConstruct);

void SoundRandomSelectorEntryDestruct(uint32_t entry) {
  vdk::guest::Enter(kSoundRandomSelectorEntryDestruct);
  fw::kSoundIdRefDestruct(
      GuestPtr<SoundRandomSelectorEntry>(entry).Field(&SoundRandomSelectorEntry::target));
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorEntryDestruct, SoundRandomSelectorEntryDestruct);

// Bit 0 of flags frees the entry's memory too; without it only the id reference is destructed.
// Entries go back through operator delete, while the selector itself goes through kSoundFree.
uint32_t SoundRandomSelectorEntryDelete(uint32_t entry, uint32_t flags) {
  vdk::guest::Enter(kSoundRandomSelectorEntryDelete);
  SoundRandomSelectorEntryDestruct(entry);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(entry);
  return entry;
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorEntryDelete, SoundRandomSelectorEntryDelete);

// Subtracts the scaled weights from a random roll, in entry order, until it turns negative; that
// entry is picked. With scaled weights 30, 50, 20 and a roll of 45, the roll goes to 15, then -35,
// so entry 1 is picked. If its target was also the last one, entry 2 is taken instead. When no
// entry turns the roll negative, the target stays 0 and is still passed on.
uint32_t SoundRandomSelectorCreateInstance(uint32_t selector) {
  vdk::guest::Enter(kSoundRandomSelectorCreateInstance);
  const SelectorPtr s(selector);
  const uint32_t count = s->entries != 0 ? uint32_t{s->entry_count} : 0;
  int32_t roll =
      static_cast<int32_t>(motion::animation::kRandomScaled(kSoundRandomSelectorRollRange));
  // Caps only the entries that take part in the roll. The step to the next entry below uses the
  // full count, so it can reach an entry beyond the cap.
  const uint32_t rolled =
      count < kSoundRandomSelectorRolledEntries ? count : kSoundRandomSelectorRolledEntries;
  uint32_t target = 0;
  for (uint32_t i = 0; i < rolled; ++i) {
    // Subtracted as unsigned words, so that it wraps where signed overflow would be undefined.
    roll = static_cast<int32_t>(static_cast<uint32_t>(roll) - ScaledWeight(EntryAt(s, i)->weight));
    // A roll of exactly 0 goes on, so a first entry of scaled weight 30 takes rolls 0 to 29. An
    // entry of scaled weight 0 is not picked by the roll, but can still be reached by the step
    // below.
    if (roll >= 0) continue;
    uint32_t chosen = i;
    target = TargetAt(s, i);
    // Compares targets, not indexes, and does so once: the next entry is taken even if it has the
    // same target. With a single entry the step wraps to 0 and the target repeats.
    if (target == s->last_target) {
      chosen = i < count - 1 ? i + 1 : 0;
      target = TargetAt(s, chosen);
    }
    // Counted from the end: with 4 entries and entry 1 chosen, 2 is stored. It keeps its old value
    // when nothing is picked.
    s->last_index = count - 1 - chosen;
    break;
  }
  // Also stored when nothing was picked, so the 0 wipes out the memory of the previous target.
  s->last_target = target;
  return MakeSelectorInstance(selector, target,
                              s.Field(&SoundRandomSelector::message_value).address(),
                              "SoundRandomSelectorCreateInstance");
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorCreateInstance, SoundRandomSelectorCreateInstance);

// The fields are read in the order SoundRandomSelectorWrite stores them; change both together.
bool ReadSoundRandomSelector(SelectorPtr selector, uint32_t stream) {
  vdk::guest::Enter<"ReadSoundRandomSelector">();
  fw::kReadObjectAndWordField(NamedOf(selector.address()), stream);
  streams::kStreamReadU32Alt(stream, selector.Field(&SoundRandomSelector::message_value).address());
  streams::kStreamReadU32Alt(stream, selector.Field(&SoundRandomSelector::stored_value).address());
  // Stops before an entry count is taken from a failed stream. The fields read above may already
  // have changed by then.
  if (streams::StreamFailed(stream)) return false;
  return ReadSelectorEntries(stream, selector.Field(&SoundRandomSelector::entry_count).address(),
                             selector.Field(&SoundRandomSelector::entries).address(),
                             kRandomEntries);
}

void SoundRandomSelectorRead(uint32_t selector, uint32_t stream) {
  vdk::guest::Enter(kSoundRandomSelectorRead);
  ReadSoundRandomSelector(SelectorPtr(selector), stream);
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorRead, SoundRandomSelectorRead);

void SoundRandomSelectorWrite(uint32_t selector, uint32_t stream) {
  vdk::guest::Enter(kSoundRandomSelectorWrite);
  const SelectorPtr s(selector);
  fw::kWriteObjectAndWordField(NamedOf(selector), stream);
  // The guest entry takes its float as a double; the widening is exact for ordinary values.
  streams::kStreamWriteFloat(stream, static_cast<double>(static_cast<float>(s->message_value)));
  streams::kStreamWriteFloat(stream, static_cast<double>(static_cast<float>(s->stored_value)));
  WriteSelectorEntries(stream, s->entries, s->entry_count, kRandomEntries);
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorWrite, SoundRandomSelectorWrite);

void SoundRandomSelectorDestruct(uint32_t selector) {
  vdk::guest::Enter(kSoundRandomSelectorDestruct);
  const SelectorPtr s(selector);
  s->named.registered.identified.root.table = kSoundRandomSelectorTable;
  // The entries are released while the base part is still whole. Clearing both words afterwards
  // leaves an empty selector rather than a dangling array.
  ReleaseSelectorEntries(s->entries, s->entry_count, kRandomEntries);
  s->entries = 0;
  s->entry_count = 0;
  fw::kStringPropertyObjectDestruct(NamedOf(selector));
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorDestruct, SoundRandomSelectorDestruct);

uint32_t SoundRandomSelectorDelete(uint32_t selector, uint32_t flags) {
  vdk::guest::Enter(kSoundRandomSelectorDelete);
  SoundRandomSelectorDestruct(selector);
  if ((flags & 1) != 0) fw::kSoundFree(selector);
  return selector;
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorDelete, SoundRandomSelectorDelete);

uint32_t SoundRandomSelectorGetValue(uint32_t selector) {
  vdk::guest::Enter(kSoundRandomSelectorGetValue);
  // Returns the float's bit pattern, not a converted number: a message value of 1.0 comes back as
  // 0x3F800000.
  return vdk::guest::At<vdk::be_u32>(
      SelectorPtr(selector).Field(&SoundRandomSelector::message_value).address());
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorGetValue, SoundRandomSelectorGetValue);

void SoundRandomSelectorCollect(uint32_t selector, uint32_t targets, uint32_t target_capacity,
                                uint32_t ids, uint32_t id_capacity) {
  vdk::guest::Enter(kSoundRandomSelectorCollect);
  const SelectorPtr s(selector);
  // The array and its count are passed without a null check here, so they must change together, as
  // they do in the constructor and the destructor.
  CollectSelectorTargets(s->entries, s->entry_count, kRandomEntries, targets, target_capacity, ids,
                         id_capacity, /*report_totals=*/false);
}
VDK_GUEST_FUNCTION(kSoundRandomSelectorCollect, SoundRandomSelectorCollect);

// Works for any object that begins with a StringPropertyObject, not just this selector.
uint32_t SoundStoredVersion(uint32_t object) {
  vdk::guest::Enter<"SoundStoredVersion">();
  return GuestPtr<fw::StringPropertyObject>(object)->stored_version;
}

void RegisterSoundRandomSelectorClass() {
  vdk::guest::Enter<"RegisterSoundRandomSelectorClass">();
  // The registered size must match what SoundRandomSelectorCreate allocates, and the creator is
  // passed as its guest address, not as a host function.
  fw::kRegisterSoundClass(kSoundRandomSelectorClass.address(), kSoundRandomSelectorClassName,
                          sizeof(SoundRandomSelector), kSoundRandomSelectorVersion,
                          fw::kStringPropertyObjectClassRecord.address(),
                          kSoundRandomSelectorCreate.kAddress, 0);
}

}  // namespace tavo::sound::objects
