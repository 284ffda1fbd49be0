// The engine memory's set-up, its nine channels (the engine heap's pools), and the selection of
// the current first and second channel.
#include <vdkruntime/heap/console_memory.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"
#include "resource/level/placement_api.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::memory {

namespace {

// Linear + guard check + bit 2 for first channels; a free-list pool for the others.
constexpr uint8_t kFirstChannelFlags = kPoolLinear | kPoolKeep | kPoolGuardCheck;
constexpr uint8_t kSecondChannelFlags = kPoolKeep | kPoolGuardCheck;
// Indexed by channel number. Channel 8 has the flags of a second channel, a free-list pool,
// although SelectChannel8 makes it the current first channel.
constexpr uint8_t kChannelFlags[kChannelCount] = {
    kFirstChannelFlags,  kSecondChannelFlags, kFirstChannelFlags,
    kSecondChannelFlags, kFirstChannelFlags,  kSecondChannelFlags,
    kFirstChannelFlags,  kSecondChannelFlags, kSecondChannelFlags};
// Pins the combined flag values, so that a change to one of the flag constants stops the build.
static_assert(kFirstChannelFlags == 13 && kSecondChannelFlags == 12);
constexpr uint32_t kChannelAlignment = 4;
constexpr uint8_t kChannel8 = 8;

void SetupChannel(uint8_t channel, uint32_t size) {
  EngineLockScope lock;
  const uint8_t heap = EngineHeap();
  CreatePool(channel, heap, HeapRecords(heap), size, kChannelAlignment, kChannelFlags[channel]);
  // EngineFree looks at this flag and leaves a block alone when its channel is not marked as
  // created.
  kChannels->created[channel] = 1;
}

// Channels 2 to 7 hold the level's data, which hold addresses into them: each pool lies at its
// channel's fixed place, or is not created (reported) when it does not fit or the place is taken.
void SetupPlacedChannel(uint8_t channel, uint32_t size) {
  EngineLockScope lock;
  const uint8_t heap = EngineHeap();
  const resource::level::placement::Place place = resource::level::placement::ChannelPlace(channel);
  // The pool needs room for its header and for alignment besides the data. The sum is made in 64
  // bits, so a size close to 4 GiB cannot wrap round and seem to fit.
  if (uint64_t{size} + sizeof(LinearPoolHeader) + kChannelAlignment >
      resource::level::placement::MaxBytes(place)) {
    RaiseHeapError(kPoolNotCreated);
  } else {
    CreatePoolAt(channel, heap, HeapRecords(heap), size, kChannelAlignment, kChannelFlags[channel],
                 place.base);
  }
  // Reached on both paths, so the flag tells that the set-up ran, not that the pool exists.
  kChannels->created[channel] = 1;
}

// Takes no lock itself; ReleasePair and ReleaseChannel8 hold it around the call, so that the pool
// and its flag change together.
void ReleaseChannel(uint8_t channel) {
  const uint8_t heap = EngineHeap();
  DestroyPool(channel, heap, HeapRecords(heap));
  kChannels->created[channel] = 0;
}

// Pair p is made of channels 2p and 2p + 1, so pair 3 releases channels 6 and 7, both under one
// lock.
void ReleasePair(uint8_t pair) {
  EngineLockScope lock;
  ReleaseChannel(static_cast<uint8_t>(2 * pair));
  ReleaseChannel(static_cast<uint8_t>(2 * pair + 1));
}

// Both numbers change under one lock, so no other holder of the lock sees the first channel of one
// pair with the second of another. Whether the channels have been set up is not tested.
void SelectPair(uint8_t pair) {
  EngineLockScope lock;
  kChannels->first = 2u * pair;
  kChannels->second = 2u * pair + 1;
}

// A pair is identified by the number of its first channel: pair 2 gives 4.
uint32_t PairId(uint8_t pair) {
  EngineLockScope lock;
  return 2u * pair;
}

}  // namespace

void InitEngineMemory() {
  vdk::guest::Enter(kInitEngineMemory);
  // The lock has to be initialised before the scope on the next line can take it.
  InitEngineMemoryLock();
  EngineLockScope lock;
  // The module is registered only while it still has the unregistered value, so a repeated call
  // keeps the number it already has.
  if (*kEngineModule == script::errors::kUnregisteredModule)
    *kEngineModule = script::errors::kInitErrorRecords();
  CreateHeap(EngineHeap(), kChannelCount);
  HeapLayerIdle();
  ChannelState& channels = *kChannels;
  // Pair 0 is current from the start, but no channel has a pool yet: the SetupChannel functions
  // must run before blocks can come from the channels.
  channels.first = 0;
  channels.second = 1;
  for (uint32_t channel = 0; channel < 8; ++channel)
    channels.created[channel] = 0;
  *kEngineMemoryReady = 1;
}
VDK_GUEST_FUNCTION(kInitEngineMemory, InitEngineMemory);

void CloseEngineMemory() {
  vdk::guest::Enter<"CloseEngineMemory">();
  // Only the ready flag is cleared. The pools are not destroyed here, and from then on EngineFree
  // returns without freeing.
  EngineLockScope lock;
  *kEngineMemoryReady = 0;
}

uint8_t IsEngineMemoryReady() {
  vdk::guest::Enter<"IsEngineMemoryReady">();
  return *kEngineMemoryReady;
}

void SetupChannel0(uint32_t size) {
  vdk::guest::Enter(kSetupChannel0);
  SetupChannel(0, size);
}
VDK_GUEST_FUNCTION(kSetupChannel0, SetupChannel0);

void SetupChannel1(uint32_t size) {
  vdk::guest::Enter(kSetupChannel1);
  SetupChannel(1, size);
}
VDK_GUEST_FUNCTION(kSetupChannel1, SetupChannel1);

void SetupChannel2(uint32_t size) {
  vdk::guest::Enter<"SetupChannel2">();
  SetupPlacedChannel(2, size);
}

void SetupChannel3(uint32_t size) {
  vdk::guest::Enter<"SetupChannel3">();
  SetupPlacedChannel(3, size);
}

void SetupChannel4(uint32_t size) {
  vdk::guest::Enter<"SetupChannel4">();
  SetupPlacedChannel(4, size);
}

void SetupChannel5(uint32_t size) {
  vdk::guest::Enter<"SetupChannel5">();
  SetupPlacedChannel(5, size);
}

void SetupChannel6(uint32_t size) {
  vdk::guest::Enter<"SetupChannel6">();
  SetupPlacedChannel(6, size);
}

void SetupChannel7(uint32_t size) {
  vdk::guest::Enter<"SetupChannel7">();
  SetupPlacedChannel(7, size);
}

void SetupChannel8(uint32_t size) {
  vdk::guest::Enter(kSetupChannel8);
  SetupChannel(kChannel8, size);
}
VDK_GUEST_FUNCTION(kSetupChannel8, SetupChannel8);

void ReleaseChannelPair0() {
  vdk::guest::Enter<"ReleaseChannelPair0">();
  ReleasePair(0);
}

void ReleaseChannelPair1() {
  vdk::guest::Enter<"ReleaseChannelPair1">();
  ReleasePair(1);
}

void ReleaseChannelPair2() {
  vdk::guest::Enter<"ReleaseChannelPair2">();
  ReleasePair(2);
}

void ReleaseChannelPair3() {
  vdk::guest::Enter<"ReleaseChannelPair3">();
  ReleasePair(3);
}

void ReleaseChannel8() {
  vdk::guest::Enter<"ReleaseChannel8">();
  EngineLockScope lock;
  ReleaseChannel(kChannel8);
}

void SelectChannelPair0() {
  vdk::guest::Enter(kSelectChannelPair0);
  SelectPair(0);
}
VDK_GUEST_FUNCTION(kSelectChannelPair0, SelectChannelPair0);

void SelectChannelPair1() {
  vdk::guest::Enter(kSelectChannelPair1);
  SelectPair(1);
}
VDK_GUEST_FUNCTION(kSelectChannelPair1, SelectChannelPair1);

void SelectChannelPair2() {
  vdk::guest::Enter(kSelectChannelPair2);
  SelectPair(2);
}
VDK_GUEST_FUNCTION(kSelectChannelPair2, SelectChannelPair2);

void SelectChannelPair3() {
  vdk::guest::Enter(kSelectChannelPair3);
  SelectPair(3);
}
VDK_GUEST_FUNCTION(kSelectChannelPair3, SelectChannelPair3);

void SelectChannel8() {
  vdk::guest::Enter(kSelectChannel8);
  EngineLockScope lock;
  // The second channel stays as it was: after SelectChannelPair1, this leaves 8 as the first
  // channel and 3 as the second.
  kChannels->first = kChannel8;
}
VDK_GUEST_FUNCTION(kSelectChannel8, SelectChannel8);

void SetFirstChannel(uint8_t channel) {
  vdk::guest::Enter(kSetFirstChannel);
  EngineLockScope lock;
  // The number is stored unchecked, and EngineAlloc passes it on as the pool to allocate from, so
  // it should be a channel that has been set up.
  kChannels->first = channel;
}
VDK_GUEST_FUNCTION(kSetFirstChannel, SetFirstChannel);

void SetSecondChannel(uint8_t channel) {
  vdk::guest::Enter(kSetSecondChannel);
  EngineLockScope lock;
  kChannels->second = channel;
}
VDK_GUEST_FUNCTION(kSetSecondChannel, SetSecondChannel);

uint8_t GetFirstChannel() {
  vdk::guest::Enter(kGetFirstChannel);
  // EngineAlloc calls this while it already holds the engine lock, so the lock must allow the same
  // thread to take it again.
  EngineLockScope lock;
  return static_cast<uint8_t>(kChannels->first);
}
VDK_GUEST_FUNCTION(kGetFirstChannel, GetFirstChannel);

uint8_t GetSecondChannel() {
  vdk::guest::Enter(kGetSecondChannel);
  EngineLockScope lock;
  return static_cast<uint8_t>(kChannels->second);
}
VDK_GUEST_FUNCTION(kGetSecondChannel, GetSecondChannel);

uint32_t GetChannelPair0Id() {
  vdk::guest::Enter(kGetChannelPair0Id);
  return PairId(0);
}
VDK_GUEST_FUNCTION(kGetChannelPair0Id, GetChannelPair0Id);

uint32_t GetChannelPair1Id() {
  vdk::guest::Enter(kGetChannelPair1Id);
  return PairId(1);
}
VDK_GUEST_FUNCTION(kGetChannelPair1Id, GetChannelPair1Id);

uint32_t GetChannelPair2Id() {
  vdk::guest::Enter(kGetChannelPair2Id);
  return PairId(2);
}
VDK_GUEST_FUNCTION(kGetChannelPair2Id, GetChannelPair2Id);

uint32_t GetChannelPair3Id() {
  vdk::guest::Enter(kGetChannelPair3Id);
  return PairId(3);
}
VDK_GUEST_FUNCTION(kGetChannelPair3Id, GetChannelPair3Id);

uint32_t GetChannel8Id() {
  vdk::guest::Enter<"GetChannel8Id">();
  EngineLockScope lock;
  return kChannel8;
}

uint8_t GetBlockChannel(uint32_t block) {
  vdk::guest::Enter<"GetBlockChannel">();
  EngineLockScope lock;
  // The low byte of the id is the pool number, which for a block of the engine heap is its
  // channel. The heap number is dropped, so a block of another heap cannot be told apart, and an
  // address in no pool gives the low byte of kNoPool.
  return static_cast<uint8_t>(LocateBlockPool(block).id & 0xFF);
}

void QueryMemoryStatus() {
  vdk::guest::Enter<"QueryMemoryStatus">();
  // Only the first 32 bytes of the statistics record are asked for; the answer is not used.
  constexpr uint32_t kQueriedLength = 32;
  vdk::guest::StackFrame frame(kQueriedLength);
  const vdk::GuestPtr<vdk::heap::MemoryStatistics> statistics(frame.locals());
  // The length is an input as well: it must be set before the call, to tell the kernel how much of
  // the record to fill.
  statistics->length = kQueriedLength;
  vdk::kernel::QueryStatistics(statistics);
}

}  // namespace tavo::engine::memory
