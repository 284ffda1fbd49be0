// Small classes, deleting forms, operation steps and the framework-wide cells.
#include "online/call_handlers/small_classes/small_classes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <string>

#include <fmt/format.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "online/call_handlers/small_classes/call_handlers_small_records.h"
#include "online/call_handlers/transport/transport_methods.h"
#include "online/client_proxies/facilities/message_monitor.h"
#include "online/client_proxies/small_object_methods.h"
#include "online/collections/secret_strings.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

// The small classes' slots: entries 16 to 23 of the holders' run.
constexpr uint32_t kFirstSmallEntry = 16;
// kIndex counts from the small classes' first entry, not from the start of the holders' run: index
// 3 is entry 16 + 3 = 19. Changing an index changes the guest address that the class tables below
// carry.
template <uint32_t kIndex, typename Signature>
using SmallEntry = vdk::guest::Entry<kHolderMethods.Address(kFirstSmallEntry + kIndex), Signature>;

constexpr SmallEntry<0, uint32_t(uint32_t, uint32_t)> kDeleteTaggedWordEntry;
constexpr SmallEntry<1, uint32_t(uint32_t, uint32_t)> kDeleteTaggedTextEntryEntry;
constexpr SmallEntry<2, uint32_t(uint32_t, uint32_t)> kDeleteTrivialEntry;
constexpr SmallEntry<3, uint32_t(uint32_t)> kOwnerKindFirstEntry;
constexpr SmallEntry<4, uint32_t(uint32_t)> kOwnerKindSecondEntry;
constexpr SmallEntry<5, uint32_t(uint32_t, uint32_t)> kDeleteTableOnlyEntry;
constexpr SmallEntry<6, uint32_t(uint32_t, uint32_t)> kDeleteHeldReferenceHolderEntry;
constexpr SmallEntry<7, uint32_t(uint32_t, uint32_t)> kDeletePlainBaseEntry;
// The eight small entries take 16 to 23, so the transport test entries may start at 24 at the
// earliest. A ninth small entry needs this bound raised as well, or two functions could claim one
// address.
static_assert(kFirstSmallEntry + 8 <= kFirstTransportTestEntry);

constexpr std::array<uint32_t, 1> kTaggedWordSlots{kDeleteTaggedWordEntry.kAddress};
constexpr std::array<uint32_t, 1> kTaggedTextEntrySlots{kDeleteTaggedTextEntryEntry.kAddress};
// Both owner-status classes share the deleting form in slot 0 and differ only in slot 1, the kind
// answer. The order in the array is the slot order that virtual calls rely on.
constexpr std::array<uint32_t, 2> kOwnerFirstSlots{kDeleteTrivialEntry.kAddress,
                                                   kOwnerKindFirstEntry.kAddress};
constexpr std::array<uint32_t, 2> kOwnerSecondSlots{kDeleteTrivialEntry.kAddress,
                                                    kOwnerKindSecondEntry.kAddress};
constexpr std::array<uint32_t, 1> kTableOnlySlots{kDeleteTableOnlyEntry.kAddress};
constexpr std::array<uint32_t, 1> kPlainBaseSlots{kDeletePlainBaseEntry.kAddress};
constinit const foundation::FrameworkClass kTaggedWordClass{"TaggedWord", kTaggedWordSlots};
constinit const foundation::FrameworkClass kTaggedTextEntryClass{"TaggedTextEntry",
                                                                 kTaggedTextEntrySlots};
constinit const foundation::FrameworkClass kOwnerFirstClass{"OwnerStatusA", kOwnerFirstSlots};
constinit const foundation::FrameworkClass kOwnerSecondClass{"OwnerStatusB", kOwnerSecondSlots};
constinit const foundation::FrameworkClass kTableOnlyClass{"TableOnlyA", kTableOnlySlots};
constinit const foundation::FrameworkClass kPlainBaseClass{"PlainBase", kPlainBaseSlots};

uint32_t OwnerKindFirst(uint32_t) {
  vdk::guest::Enter(kOwnerKindFirstEntry);
  return kOwnerStatusKinds[0];
}
VDK_GUEST_FUNCTION(kOwnerKindFirstEntry, OwnerKindFirst);

uint32_t OwnerKindSecond(uint32_t) {
  vdk::guest::Enter(kOwnerKindSecondEntry);
  return kOwnerStatusKinds[1];
}
VDK_GUEST_FUNCTION(kOwnerKindSecondEntry, OwnerKindSecond);

// The returned address is only a value once bit 0 was set: the storage behind it has been given
// back by then.
uint32_t DeletePlainBase(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeletePlainBaseEntry);
  DestroyPlainBase(object);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeletePlainBaseEntry, DeletePlainBase);

// {value, the second cell's word, 1} at `record`; the byte.
uint8_t WritePairFlag(uint32_t record, uint32_t value, uint32_t second_cell) {
  // The first word is written before the second cell is read. If second_cell is the record's own
  // address, the second word therefore becomes the new value too: value 5 gives {5, 5, 1}. The
  // three padding bytes are not written.
  WordPairFlagRecord& pair = At<WordPairFlagRecord>(record);
  pair.first = value;
  pair.second = At<vdk::be_u32>(second_cell).get();
  pair.flag = 1;
  return 1;
}

// The cells.
std::atomic<uint32_t> g_word_a{0};
std::atomic<uint32_t> g_word_b{0};
std::atomic<uint32_t> g_word_c{0};
// These words live in host memory and would outlast a framework reset unless cleared here. The
// value cell needs no line: its GenerationAddress ties it to one framework generation. The three
// stores are separate, so a concurrent reader can see some words cleared and others not yet.
void ResetCells() {
  g_word_a.store(0);
  g_word_b.store(0);
  g_word_c.store(0);
}
// The variable exists only so that its initializer registers the reset callback during static
// initialization; its value is not read.
[[maybe_unused]] const bool g_cells_reset = foundation::OnFrameworkReset(&ResetCells);
constinit const foundation::GenerationAddress g_value_cell;

}  // namespace

// --- Tagged words --------------------------------------------------------------------------

uint32_t TaggedWordTable() { return kTaggedWordClass.Table(); }
uint32_t TaggedTextEntryTable() { return kTaggedTextEntryClass.Table(); }

uint32_t ConstructTaggedWord(uint32_t object) {
  vdk::guest::Enter<"ConstructTaggedWord">();
  TaggedWordRecord& record = At<TaggedWordRecord>(object);
  record.word = 0;
  record.table = TaggedWordTable();
  return object;
}

void DestroyTaggedWord(uint32_t object) {
  vdk::guest::Enter<"DestroyTaggedWord">();
  // A derived destructor ends here after releasing its own members, so from this point virtual
  // calls on the object reach the base class and no longer the derived one.
  At<TaggedWordRecord>(object).table = TaggedWordTable();
}

uint32_t DeleteTaggedWord(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteTaggedWordEntry);
  DestroyTaggedWord(object);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteTaggedWordEntry, DeleteTaggedWord);

uint32_t ConstructTaggedTextEntry(uint32_t object, uint32_t value_cell, uint32_t text,
                                  uint32_t extra) {
  vdk::guest::Enter<"ConstructTaggedTextEntry">();
  // The base constructor stores the base's table, so the entry's own table has to be written after
  // it.
  ConstructTaggedWord(object);
  TaggedTextEntryRecord& record = At<TaggedTextEntryRecord>(object);
  record.base.table = TaggedTextEntryTable();
  record.value = At<vdk::be_u32>(value_cell).get();
  // The entry gets its own string, which DeleteTaggedTextEntry later releases; the caller keeps
  // responsibility for the source text.
  strings::StringCopy(object + static_cast<uint32_t>(offsetof(TaggedTextEntryRecord, text)), text);
  At<TaggedTextEntryRecord>(object).extra = extra;
  return object;
}

uint32_t DeleteTaggedTextEntry(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteTaggedTextEntryEntry);
  // Teardown runs from derived to base: the entry's table, its text, then the tagged word's body,
  // and the storage last. Freeing earlier would leave the text release working on memory already
  // returned.
  At<TaggedTextEntryRecord>(object).base.table = TaggedTextEntryTable();
  const uint32_t text = object + static_cast<uint32_t>(offsetof(TaggedTextEntryRecord, text));
  strings::StringDestroy(text);
  // With bit 0 of the flags clear the storage stays with the caller, and the zero keeps it from
  // holding a pointer to the released text.
  At<vdk::be_u32>(text) = 0;
  DestroyTaggedWord(object);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteTaggedTextEntryEntry, DeleteTaggedTextEntry);

// --- Owner status ----------------------------------------------------------------------------

uint32_t OwnerStatusTable(uint32_t which) {
  // Any nonzero value selects the second class, so 2 gives the same table as 1.
  return which == 0 ? kOwnerFirstClass.Table() : kOwnerSecondClass.Table();
}

uint32_t ConstructOwnerStatus(uint32_t object, uint32_t owner, uint32_t which) {
  vdk::guest::Enter<"ConstructOwnerStatus">();
  OwnerStatusRecord& record = At<OwnerStatusRecord>(object);
  // The table is written twice, as in a base constructor followed by a derived one: the plain
  // base's while the fields are set, then the one chosen by `which`. The owner is kept as a bare
  // address with no reference taken, so whoever uses it must know that the owner is still alive.
  record.table = PlainBaseTable();
  record.flag_a = 0;
  record.flag_b = 0;
  record.word = 0;
  record.argument = 0;
  record.owner = owner;
  record.table = OwnerStatusTable(which);
  return object;
}

// --- Destructor bodies and deleting forms ----------------------------------------------------

uint32_t PlainBaseTable() { return kPlainBaseClass.Table(); }

void DestroyTableOnlyA(uint32_t object) {
  vdk::guest::Enter<"DestroyTableOnlyA">();
  At<vdk::be_u32>(object) = kTableOnlyClass.Table();
}

uint32_t DeleteTableOnlyA(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteTableOnlyEntry);
  DestroyTableOnlyA(object);
  // The object must come from the C runtime's operator new. The other deleting forms here return
  // storage to the framework's allocator, and the two must not be mixed.
  if ((flags & foundation::kDeleteStorage) != 0) vdk::crt::OperatorDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteTableOnlyEntry, DeleteTableOnlyA);

void DestroyPlainBase(uint32_t object) {
  vdk::guest::Enter<"DestroyPlainBase">();
  At<vdk::be_u32>(object) = PlainBaseTable();
}

// Serves as slot 0 of both owner-status classes, which own nothing that needs releasing. It does
// not put a base table back, so with bit 0 clear the object is left exactly as it was.
uint32_t DeleteTrivial(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteTrivialEntry);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteTrivialEntry, DeleteTrivial);

uint32_t DeleteHeldReferenceHolder(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kDeleteHeldReferenceHolderEntry);
  vdk::be_u32& held = At<vdk::be_u32>(holder);
  // The address is copied out and the cell cleared before the release call, so code run by the
  // release finds an empty holder and cannot release the same reference again. An empty holder
  // skips straight to the storage step. The first word is the reference itself, so there is no
  // class table to restore.
  if (const uint32_t object = held; object != 0) {
    held = 0;
    foundation::RefCountedReleaseCall(object);
  }
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(holder);
  return holder;
}
VDK_GUEST_FUNCTION(kDeleteHeldReferenceHolderEntry, DeleteHeldReferenceHolder);

void DeleteIfPresent(uint32_t object) {
  vdk::guest::Enter<"DeleteIfPresent">();
  if (object == 0) return;
  // Flag 1 is the storage bit, so the object is destroyed and its memory freed in one virtual
  // call. The first word must still be a valid class table, and the caller's pointer must not be
  // used afterwards.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot, object,
                                                       1u);
}

// --- Monitor and host -----------------------------------------------------------------------

uint32_t MonitoredHolderInit(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"MonitoredHolderInit">();
  // Stored before the lock is taken, so the holder is already filled when the monitor hears of the
  // object. No reference is added here.
  At<vdk::be_u32>(holder) = object;
  // The scope lasts to the end of the function, so finding the monitor and calling it happen under
  // one hold of the lock. The notice operation therefore runs with the master lock held.
  const connections::MasterLockScope lock;
  if (const uint32_t monitor = client_proxies::InstalledMessageMonitor(); monitor != 0) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(client_proxies::kMonitorNoticeSlot, monitor,
                                                     object);
  }
  return holder;
}

void MonitoredHolderOffer(uint32_t holder) {
  vdk::guest::Enter<"MonitoredHolderOffer">();
  // Reads the holder's word as it is now, so MonitoredHolderInit or an equivalent store has to
  // come first.
  client_proxies::OfferToMessageMonitor(At<vdk::be_u32>(holder));
}

// --- Operations and values ------------------------------------------------------------------

void FinishOperation(uint32_t operation) {
  vdk::guest::Enter<"FinishOperation">();
  core_runtime::AsyncOperationFinish(operation);
}

void MarkOperationQueued(uint32_t, uint32_t operation_cell) {
  vdk::guest::Enter<"MarkOperationQueued">();
  // The argument is the address of a cell, so one extra read is needed to reach the operation;
  // passing the operation itself would treat its first word as an address.
  core_runtime::AsyncOperationMarkReady(At<vdk::be_u32>(operation_cell));
}

uint8_t MakeWordPairFlag(uint32_t out, uint32_t first_cell, uint32_t second_cell) {
  vdk::guest::Enter<"MakeWordPairFlag">();
  // The first cell is read before anything is written, so `out` may overlap it. Cells holding 5
  // and 9 give {5, 9, 1}.
  return WritePairFlag(out, At<vdk::be_u32>(first_cell), second_cell);
}

uint8_t MakeWordPairFlagAt(uint32_t out, uint32_t value, uint32_t second_cell) {
  vdk::guest::Enter<"MakeWordPairFlagAt">();
  // Two words are 8 bytes, so the 12-byte record covers bytes 8 to 19 of `out`. The first two
  // words are not touched and remain the caller's to fill.
  return WritePairFlag(out + static_cast<uint32_t>(2 * sizeof(vdk::be_u32)), value, second_cell);
}

uint32_t FormatAddressBytes(uint32_t out, uint32_t bytes) {
  vdk::guest::Enter<"FormatAddressBytes">();
  // Reading byte by byte keeps the order in memory whatever the host's byte order. Each uint8_t is
  // printed as a number without padding, so 0x0A becomes 10 and 0 becomes 0, and the text is 7 to
  // 15 characters long.
  const std::string text = fmt::format("{}.{}.{}.{}", At<uint8_t>(bytes), At<uint8_t>(bytes + 1),
                                       At<uint8_t>(bytes + 2), At<uint8_t>(bytes + 3));
  collections::StringFromHostText(out, text);
  return out;
}

uint16_t ShortOfThirdOperation(uint32_t object) {
  vdk::guest::Enter<"ShortOfThirdOperation">();
  // The upper half of the answer is dropped without a check: 0x00012345 comes back as 0x2345.
  return static_cast<uint16_t>(vdk::guest::CallMethod<uint32_t(uint32_t)>(2, object) & 0xFFFF);
}

// --- Framework-wide cells -------------------------------------------------------------------

void SetFrameworkGlobalWordA(uint32_t value) { g_word_a.store(value); }
// Each accessor is one atomic operation. A get followed by a set is not atomic as a pair, so
// another thread's store in between would be lost.
uint32_t GetFrameworkGlobalWordA() { return g_word_a.load(); }
uint32_t GetFrameworkGlobalWordB() { return g_word_b.load(); }
void SetFrameworkGlobalWordB(uint32_t value) { g_word_b.store(value); }
uint32_t GetFrameworkGlobalWordC() { return g_word_c.load(); }
void SetFrameworkGlobalWordC(uint32_t value) { g_word_c.store(value); }

uint32_t GetGlobalValueCellAddress() {
  return g_value_cell.Get([] {
    // Malloc does not clear its memory, so the cell is set to 0 before its address is handed out.
    const uint32_t made = vdk::crt::Malloc(sizeof(vdk::be_u32));
    if (made == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the global value cell");
      return 0u;
    }
    At<vdk::be_u32>(made) = 0;
    return made;
  });
}

uint32_t SetGlobalValueCell(uint32_t address) {
  vdk::guest::Enter<"SetGlobalValueCell">();
  const uint32_t cell = GetGlobalValueCellAddress();
  // The source word is read whether or not the cell exists, so `address` must be readable in
  // either case. The value is returned even when the cell could not be made, so the result does
  // not tell the caller whether it was stored.
  const uint32_t value = At<vdk::be_u32>(address);
  if (cell != 0) At<vdk::be_u32>(cell) = value;
  return value;
}

}  // namespace tavo::online::call_handlers
