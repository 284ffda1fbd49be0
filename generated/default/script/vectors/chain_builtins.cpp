// The chain parameter built-ins: the flicker interval and the rate of the target's chain, one of
// its points, and the segment effect. None reports an error; a target without a chain changes
// nothing and leaves its argument unevaluated.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/vector_results.h"
#include "script/vectors/chain_geometry.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_records.h"

namespace tavo::script::vectors {

using builtins::ArgumentReader;
using builtins::ResolveFunctionTarget;
using builtins::ResolveProcedureTarget;
using Procedure = interpreter::ProcedureFn;
using Function = interpreter::FunctionFn;

inline constexpr vdk::guest::Entry<0x8226DF88, Procedure> kProcSetChainUpdateRate;
inline constexpr vdk::guest::Entry<0x8226E5F8, Procedure> kProcSetChainRate;
inline constexpr vdk::guest::Entry<0x8226E4F0, Function> kFnGetChainPoint;
inline constexpr vdk::guest::Entry<0x8226DB80, Procedure> kProcSetSegmentEffect;

namespace {

// Stored for a rate of 0, which cannot be divided by; FnCreateChain starts a chain with the same
// value.
inline constexpr uint32_t kDefaultInterval = 166;

ChainRef ChainOfProcedureTarget(const ArgumentReader& args) {
  return ChainRef(FindChainByOwner(ResolveProcedureTarget(args.owner(), args.own_index())));
}

}  // namespace

uint32_t ProcSetChainUpdateRate(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetChainUpdateRate);
  ArgumentReader args(owner, first);
  const ChainRef chain = ChainOfProcedureTarget(args);
  if (!chain) return first;
  const uint32_t rate = args.RawByte();
  // Whole-number division: a rate of 30 gives 33, and 255, the largest a byte holds, gives 3, so
  // the interval never becomes 0.
  chain->interval = rate != 0 ? 1000 / rate : kDefaultInterval;
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetChainUpdateRate, ProcSetChainUpdateRate);

uint32_t ProcSetChainRate(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetChainRate);
  ArgumentReader args(owner, first);
  const ChainRef chain = ChainOfProcedureTarget(args);
  if (!chain) return first;
  args.Any();
  const interpreter::ScriptValue& value = args.value();
  // A float's word is copied bit for bit. Any other type takes the second branch, which reads the
  // word as a signed integer: 0xFFFFFFFF becomes -1.0.
  if (value.type == interpreter::kFloatValue) {
    chain.Field(&ChainRecord::rate).As<vdk::be_u32>()[0] = uint32_t{value.word[0]};
  } else {
    chain->rate = static_cast<float>(static_cast<int32_t>(uint32_t{value.word[0]}));
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetChainRate, ProcSetChainRate);

// The index is read before the chain is looked up, so both paths consume the argument and both
// write a vector to the result.
uint32_t FnGetChainPoint(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnGetChainPoint);
  ArgumentReader args(owner, first);
  const uint32_t target = ResolveFunctionTarget(owner, args.own_index());
  const uint32_t index = args.Half();
  const ChainRef chain(FindChainByOwner(target));
  // The bound is the stored count or 100, whichever is less, which keeps the read inside the
  // points array. A two-point chain answers for 0 and 1; index 2 takes the fallback.
  if (chain && index < BoundedCount(chain)) {
    queries::CopyVector(result, vdk::guest::AddressOf(&chain->points[index].position));
  } else {
    queries::CopyVector(result, kChainFallbackVector.address());
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFnGetChainPoint, FnGetChainPoint);

// Resolves no chain: both values go to globals that DrawChainSegment reads for each segment, so
// one call affects every chain drawn afterwards. The scale is ignored there when the id is
// kScaledSegmentEffect, as the segment's length then sets it.
uint32_t ProcSetSegmentEffect(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetSegmentEffect);
  ArgumentReader args(owner, first);
  // Taken as signed so that a negative id can be recognised and stored as 0.
  const int32_t id = static_cast<int32_t>(args.RawWord());
  *kSegmentEffectId = id < 0 ? 0 : id;
  *kSegmentEffectScale.As<vdk::be_u32>() = args.RawWord();
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetSegmentEffect, ProcSetSegmentEffect);

}  // namespace tavo::script::vectors
