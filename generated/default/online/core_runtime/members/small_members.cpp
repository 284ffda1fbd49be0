// Short members of core runtime records: the rate meter's restart, the clock's resolution, vector
// accessors, queries, the reference holder, the flag-bit test, the string wire mode and the
// destructor bodies of small classes.
#include "online/core_runtime/members/small_members.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/members/members_methods.h"
#include "online/core_runtime/members/members_records.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/diagnostics/trace.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/allocation_wrappers.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

constexpr uint32_t kClassCount = static_cast<uint32_t>(RuntimeSmallClass::kCount);

template <uint32_t N>
constexpr vdk::guest::Entry<kRuntimeSmallMethods.Address(kRuntimeSmallClassDestructorFirst + N),
                            RuntimeDeletingDestructor>
    kDestructorEntry{};

template <uint32_t... N>
constexpr std::array<std::array<uint32_t, 1>, kClassCount> MakeSlots(
    std::integer_sequence<uint32_t, N...>) {
  return {std::array<uint32_t, 1>{kDestructorEntry<N>.kAddress}...};
}
constexpr auto kSlots = MakeSlots(std::make_integer_sequence<uint32_t, kClassCount>{});
constexpr const char* kNames[kClassCount] = {
    "TraceOutput",           "EmptyBaseA",   "EmptyBaseB",         "EmptyBaseC",
    "ReferenceHolderObject", "TraceChannel", "TraceChannelDerived"};

template <uint32_t... N>
constexpr std::array<foundation::FrameworkClass, kClassCount> MakeClasses(
    std::integer_sequence<uint32_t, N...>) {
  return {foundation::FrameworkClass{kNames[N], kSlots[N]}...};
}
constinit const std::array<foundation::FrameworkClass, kClassCount> kClasses =
    MakeClasses(std::make_integer_sequence<uint32_t, kClassCount>{});

void StoreTable(uint32_t object, RuntimeSmallClass cls) {
  At<vdk::be_u32>(object) = RuntimeSmallClassTable(cls);
}

// The table back; on flag bit 0 the storage to the C runtime heap (these classes are not made
// through FrameworkNew).
uint32_t DeleteToHeap(uint32_t object, uint32_t flags, RuntimeSmallClass cls) {
  StoreTable(object, cls);
  if ((flags & foundation::kDeleteStorage) != 0) vdk::crt::Free(object);
  return object;
}

template <uint32_t N>
uint32_t RuntimeSmallDeletingDestructor(uint32_t object, uint32_t flags) {
  constexpr auto cls = static_cast<RuntimeSmallClass>(N);
  if constexpr (cls == RuntimeSmallClass::kHolder) {
    return HolderDeletingDestroy(object, flags);
  } else if constexpr (cls == RuntimeSmallClass::kEmptyBaseC) {
    return DeleteToHeap(object, flags, cls);
  } else {
    if constexpr (cls == RuntimeSmallClass::kTraceChannel) TraceChannelDestroy(object);
    if constexpr (cls == RuntimeSmallClass::kTraceChannelDerived) {
      TraceChannelDerivedDestroy(object);
    }
    return strings::DeleteRestoringTable(object, flags, RuntimeSmallClassTable(cls));
  }
}
VDK_GUEST_FUNCTION(kDestructorEntry<0>, RuntimeSmallDeletingDestructor<0>);
VDK_GUEST_FUNCTION(kDestructorEntry<1>, RuntimeSmallDeletingDestructor<1>);
VDK_GUEST_FUNCTION(kDestructorEntry<2>, RuntimeSmallDeletingDestructor<2>);
VDK_GUEST_FUNCTION(kDestructorEntry<3>, RuntimeSmallDeletingDestructor<3>);
VDK_GUEST_FUNCTION(kDestructorEntry<4>, RuntimeSmallDeletingDestructor<4>);
VDK_GUEST_FUNCTION(kDestructorEntry<5>, RuntimeSmallDeletingDestructor<5>);
VDK_GUEST_FUNCTION(kDestructorEntry<6>, RuntimeSmallDeletingDestructor<6>);
static_assert(kClassCount == 7, "one registration per small class");

// The wire mode and its lock byte: 1 and 0 at start and after a framework reset.
std::atomic<uint32_t> g_wire_mode{1};
std::atomic<uint8_t> g_wire_mode_lock{0};

// The process-wide null slot, in guest memory (a zeroed word made once per generation).
constinit ProcessLockedRecord g_null_slot{"null slot", 4, 0, 0, 0};

void ResetSmallMembers() {
  g_wire_mode = 1;
  g_wire_mode_lock = 0;
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetSmallMembers);

// Guest C strings equal byte for byte (strcmp).
bool SameText(uint32_t a, uint32_t b) {
  for (uint32_t i = 0;; ++i) {
    const uint8_t x = At<uint8_t>(a + i);
    if (x != At<uint8_t>(b + i)) return false;
    if (x == 0) return true;
  }
}

}  // namespace

void RateMeterRestart(uint32_t meter, uint64_t start, uint64_t window) {
  vdk::guest::Enter<"RateMeterRestart">();
  RateMeterRecord& record = At<RateMeterRecord>(meter);
  record.total = 0;
  record.window_max = 0;
  record.window_sum = 0;
  for (auto& bucket : record.buckets)
    bucket = 0;
  record.last_time = 0;
  record.window_min = 0xFFFFFFFFu;
  record.start_time = start;
  if (window != 0) record.window = window;
}

void ClockTicksPerSecond(uint32_t result) {
  At<vdk::be_u64>(result) = 1000;
}

namespace {
foundation::PooledBufferView& BufferOf(const foundation::BitStreamRecord& stream) {
  return At<foundation::PooledBufferView>(stream.buffer);
}
}  // namespace

void BitStreamSyncLimit(uint32_t stream) {
  foundation::BitStreamRecord& record = At<foundation::BitStreamRecord>(stream);
  record.bit_limit = foundation::PooledBufferSize(record.buffer) * 8u;
}

void BitStreamClear(uint32_t stream) {
  foundation::BitStreamRecord& record = At<foundation::BitStreamRecord>(stream);
  BufferOf(record).size = 0;
  record.bit_limit = 0;
  record.byte_position = 0;
  record.bit_index = foundation::kFirstBitIndex;
}

uint32_t BitStreamHasRoomToAppend(uint32_t stream, uint32_t bits) {
  const foundation::BitStreamRecord& record = At<foundation::BitStreamRecord>(stream);
  const uint32_t consumed = record.byte_position * 8u - record.bit_index + 7u;
  if (consumed != record.bit_limit) return 0;
  const uint64_t room = uint64_t{BufferOf(record).capacity} * 8;
  return room >= uint64_t{consumed} + bits ? 1 : 0;
}

uint32_t PointerVectorGetAt(uint32_t vector, uint32_t index) {
  const uint32_t first = At<vdk::be_u32>(vector + 4);
  const uint32_t last = At<vdk::be_u32>(vector + 8);
  if (index >= strings::VectorElementCount(first, last, 4)) return 0;
  return At<vdk::be_u32>(first + 4 * index);
}

uint32_t PointerVectorFindByName(uint32_t vector, uint32_t name) {
  vdk::guest::Enter<"PointerVectorFindByName">();
  const uint32_t first = At<vdk::be_u32>(vector + 4);
  const uint32_t count = strings::VectorElementCount(first, At<vdk::be_u32>(vector + 8), 4);
  if (name == 0) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t element = At<vdk::be_u32>(first + 4 * i);
    if (element == 0) continue;
    const uint32_t element_name = At<vdk::be_u32>(element + 4);
    if (element_name != 0 && SameText(element_name, name)) return element;
  }
  return 0;
}

namespace {
constexpr uint32_t kSlotVectorOffset = 32;  // the owner's words 8 and 9
}  // namespace

uint32_t SlotVectorCount(uint32_t owner) {
  return strings::VectorElementCount(At<vdk::be_u32>(owner + kSlotVectorOffset),
                                     At<vdk::be_u32>(owner + kSlotVectorOffset + 4), 4);
}

uint32_t SlotVectorItemAt(uint32_t owner, uint32_t index) {
  if (index < SlotVectorCount(owner)) {
    return At<vdk::be_u32>(owner + kSlotVectorOffset) + 4 * index;
  }
  const uint32_t null_slot = g_null_slot.Address();
  if (null_slot != 0) At<vdk::be_u32>(null_slot) = 0;
  return null_slot;
}

int32_t LastIndexOfList(uint32_t owner) {
  const uint32_t vector = At<vdk::be_u32>(owner + 52);
  if (vector == 0) return 0;
  const uint32_t first = At<vdk::be_u32>(vector);
  const uint32_t last = At<vdk::be_u32>(vector + 4);
  return static_cast<int32_t>(strings::VectorElementCount(first, last, 4)) - 1;
}

uint32_t IsWorkerPoolIdle(uint32_t pool) {
  return At<WorkerPoolRecord>(pool).mode == 0u ? 1 : 0;
}

uint32_t IsCoreThread(uint32_t core_thread_id) {
  return vdk::kernel::GetCurrentThreadId() == core_thread_id ? 1 : 0;
}

uint32_t RefHolderInit(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"RefHolderInit">();
  RefHolderRecord& record = At<RefHolderRecord>(holder);
  record.object = object;
  foundation::RefCountedAddRefCall(object);
  record.flag = 0;
  record.word = 0;
  return holder;
}

uint32_t FlagBitsTest(uint32_t record) {
  const uint32_t flags = At<vdk::be_u32>(record + 8);
  return ((flags & 8) != 0 && (flags & 4) == 0) ? 0 : 1;
}

void SetStringWireMode(uint32_t mode) {
  if (g_wire_mode_lock.load() != 0) return;
  g_wire_mode = mode;
}

uint32_t GetStringWireMode() {
  return g_wire_mode;
}

void SetStringWireModeLock(uint8_t locked) {
  g_wire_mode_lock = locked;
}

void PrintFrameworkBanner(uint32_t text) {
  vdk::guest::Enter<"PrintFrameworkBanner">();
  std::string name;
  for (uint32_t i = 0; text != 0 && i < 200; ++i) {
    const char c = At<char>(text + i);
    if (c == '\0') break;
    name.push_back(c);
  }
  const std::string lines[3] = {name + " 1.3.10.55159", kFrameworkBannerText, kFrameworkBannerText};
  vdk::guest::StackLocal<std::array<char, foundation::kTraceBufferSize>> buffer;
  for (const std::string& line : lines) {
    const size_t length = std::min(line.size(), buffer->size() - 1);
    std::memcpy(buffer->data(), line.data(), length);
    (*buffer)[length] = '\0';
    foundation::FrameworkTraceText(buffer.address());
  }
}

uint32_t RuntimeSmallClassTable(RuntimeSmallClass cls) {
  return kClasses[static_cast<uint32_t>(cls)].Table();
}

void TraceOutputDestroy(uint32_t object) {
  StoreTable(object, RuntimeSmallClass::kTraceOutput);
}

void TraceChannelDestroy(uint32_t channel) {
  vdk::guest::Enter<"TraceChannelDestroy">();
  StoreTable(channel, RuntimeSmallClass::kTraceChannel);
  const TraceChannelRecord& record = At<TraceChannelRecord>(channel);
  for (const uint32_t member :
       {static_cast<uint32_t>(record.header), static_cast<uint32_t>(record.output),
        static_cast<uint32_t>(record.third)}) {
    if (member != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot,
                                                           member, foundation::kDeleteStorage);
    }
  }
}

void TraceChannelDerivedDestroy(uint32_t channel) {
  vdk::guest::Enter<"TraceChannelDerivedDestroy">();
  StoreTable(channel, RuntimeSmallClass::kTraceChannelDerived);
  TraceChannelDestroy(channel);
}

void EmptyBaseDestroyA(uint32_t object) {
  StoreTable(object, RuntimeSmallClass::kEmptyBaseA);
}

void EmptyBaseDestroyB(uint32_t object) {
  StoreTable(object, RuntimeSmallClass::kEmptyBaseB);
}

uint32_t EmptyBaseDeletingDestroy(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"EmptyBaseDeletingDestroy">();
  return DeleteToHeap(object, flags, RuntimeSmallClass::kEmptyBaseC);
}

uint32_t HolderDeletingDestroy(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"HolderDeletingDestroy">();
  const uint32_t held = At<vdk::be_u32>(object + 8);
  if (held != 0) foundation::RefCountedReleaseCall(held);
  return DeleteToHeap(object, flags, RuntimeSmallClass::kHolder);
}

}  // namespace tavo::online::core_runtime
