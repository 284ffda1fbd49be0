// The data block sink and the submissions of the built-in blocks.
#include "online/protocol_types/instances/data_block_sink.h"

#include <array>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/instances/builtin_blocks.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/protocol_types/instances/protocol_types_instance_methods.h"
#include "online/protocol_types/instances/protocol_types_instance_records.h"

namespace tavo::online::protocol_types {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// The address comes from the shared slot table, and the signature must match DeleteDataBlockSink,
// which is bound to this entry further down.
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kSinkDeleteSlot),
                                   uint32_t(uint32_t, uint32_t)>
    kSinkDeleteEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(kSinkAcceptSlot),
                                   void(uint32_t, uint32_t, uint32_t)>
    kSinkAcceptEntry;

// Must stay the index of the accept entry in kSinkSlots, because SubmitDataBlock calls through
// this number and a derived sink overrides the same position.
inline constexpr uint32_t kAcceptSlot = 5;
// Slots 1 to 4 hold 0, which keeps accept at index 5; there is no function behind them to call.
constexpr std::array<uint32_t, 6> kSinkSlots{kSinkDeleteEntry.kAddress, 0, 0, 0, 0,
                                             kSinkAcceptEntry.kAddress};
constinit const foundation::FrameworkClass kSinkClass{"DataBlockSink", kSinkSlots};

// Holds the guest address of the sink variable, not the sink itself; the sink of an instance is a
// value inside that variable.
constinit foundation::GenerationAddress g_sink_variable;

// Gives 0 when the allocation fails. StoreSink and GetDataBlockSink both test for that, so a
// failure reads as having no sink.
uint32_t MakeSinkVariable() {
  const uint32_t variable =
      core_runtime::FrameworkAllocate(sizeof(PerInstanceWordRecord), AllocationCategory::kObject);
  if (variable != 0) ConstructPerInstanceWord(variable, 0, 0);
  return variable;
}

void AcceptNothing(uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"DataBlockSinkAccept">();
}
VDK_GUEST_FUNCTION(kSinkAcceptEntry, AcceptNothing);

// Stores the sink's address as the value itself. StoreCurrentWord would instead read a word from
// that address and store what it found there.
void StoreSink(uint32_t sink) {
  if (const uint32_t variable = DataBlockSinkVariable(); variable != 0)
    StoreCurrentWordValue(variable, sink);
}

}  // namespace

uint32_t DataBlockSinkTable() {
  return kSinkClass.Table();
}

uint32_t DataBlockSinkVariable() {
  return g_sink_variable.Get(MakeSinkVariable);
}

// Take hands over the address and forgets it before the deletion. The storage flag fits because
// MakeSinkVariable allocated from the framework under the same category that DeletePerInstanceWord
// releases.
void DestroyDataBlockSinkVariable() {
  vdk::guest::Enter<"DestroyDataBlockSinkVariable">();
  if (const uint32_t variable = g_sink_variable.Take(); variable != 0)
    DeletePerInstanceWord(variable, foundation::kDeleteStorage);
}

// The class goes in before the sink is stored, so a submission that finds the sink can already
// call its slot 5. A derived constructor puts its own table in afterwards.
void ConstructDataBlockSink(uint32_t sink) {
  vdk::guest::Enter<"ConstructDataBlockSink">();
  At<DataBlockSinkRecord>(sink).table = DataBlockSinkTable();
  StoreSink(sink);
}

// Putting the base class back makes a late call through slot 5 reach AcceptNothing instead of a
// derived accept whose part of the object is gone.
void DestroyDataBlockSink(uint32_t sink) {
  vdk::guest::Enter<"DestroyDataBlockSink">();
  At<DataBlockSinkRecord>(sink).table = DataBlockSinkTable();
  StoreSink(0);
}

uint32_t DeleteDataBlockSink(uint32_t sink, uint32_t flags) {
  vdk::guest::Enter<"DeleteDataBlockSink">();
  DestroyDataBlockSink(sink);
  if ((flags & foundation::kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(sink, AllocationCategory::kObject);
  return sink;
}
VDK_GUEST_FUNCTION(kSinkDeleteEntry, DeleteDataBlockSink);

// Returns the stored value, the sink's guest address, rather than the address of the word that
// holds it.
uint32_t GetDataBlockSink() {
  const uint32_t variable = DataBlockSinkVariable();
  return variable == 0 ? 0 : GetPerInstanceValue(variable);
}

void SubmitDataBlock(uint32_t block, uint32_t length) {
  vdk::guest::Enter<"SubmitDataBlock">();
  if (GetDataBlockSink() == 0) return;
  // Looked up again for the call, as the registrars' code does.
  const uint32_t sink = GetDataBlockSink();
  if (sink != 0)
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(kAcceptSlot, sink, block, length);
}

// The block's address is an argument, so it is fetched before SubmitDataBlock looks for a sink;
// the text may be copied into guest memory even when nobody receives it.
void SubmitBuiltinBlockA() {
  vdk::guest::Enter<"SubmitBuiltinBlockA">();
  SubmitDataBlock(BuiltinBlockA(), kBuiltinBlockALength);
}

void SubmitBuiltinBlocksAB() {
  vdk::guest::Enter<"SubmitBuiltinBlocksAB">();
  SubmitDataBlock(BuiltinBlockA(), kBuiltinBlockALength);
  SubmitDataBlock(BuiltinBlockB(), kBuiltinBlockBLength);
}

void SubmitProtocolDataBlocks() {
  vdk::guest::Enter<"SubmitProtocolDataBlocks">();
  SubmitDataBlock(BuiltinBlockA(), kBuiltinBlockALength);
  SubmitDataBlock(BuiltinBlockA(), kBuiltinBlockALength);
  SubmitDataBlock(ProtocolDataBlock(), kProtocolDataBlockLength);
}

// Makes eight submissions in the order A, A, A, protocol, A, B, A, own block. A sink therefore
// receives 5 * 1295 + 495 + 2743 = 9713 characters before the registrar's own block, and repeats
// are intended to arrive as repeats.
void SubmitRegistrarBlocks(uint32_t block, uint32_t length) {
  vdk::guest::Enter<"SubmitRegistrarBlocks">();
  SubmitBuiltinBlockA();
  SubmitProtocolDataBlocks();
  SubmitBuiltinBlocksAB();
  SubmitBuiltinBlockA();
  SubmitDataBlock(block, length);
}

}  // namespace tavo::online::protocol_types
