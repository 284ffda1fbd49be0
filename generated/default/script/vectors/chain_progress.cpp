// A chain's progress value, moved each update toward its upper or lower end at a rate taken from
// the elapsed time, the chain's rate factor and a tier of the progress; and the built-ins that set
// the chain's second interval, speed and progress mode and read its point count.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "image_constants.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/queries/result_values.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using builtins::ArgumentReader;

namespace {

inline constexpr uint32_t kDefaultSecondInterval = 2000;
inline constexpr float kCountdownStart = 30.0f;

// The tier of the progress: one below the first whose threshold is not below it (0 for the
// first), the last when none is.
uint32_t TierOf(float progress) {
  uint32_t k = 0;
  while (k < kChainProgressTierCount &&
         static_cast<float>(uint8_t{kChainProgressTiers[k].threshold}) < progress) {
    ++k;
  }
  return k == 0 ? 0 : k - 1;
}

ChainRef ChainOfProcedureTarget(const ArgumentReader& args) {
  return ChainRef(
      FindChainByOwner(builtins::ResolveProcedureTarget(args.owner(), args.own_index())));
}

}  // namespace

void AdvancePathProgress(uint32_t address) {
  vdk::guest::Enter<"AdvancePathProgress">();
  const ChainRef chain(address);
  const float old = chain->progress;
  const ChainProgressTier& tier = kChainProgressTiers[TierOf(old)];
  const uint32_t elapsed = chain->current_clock - chain->previous_clock;
  const uint32_t n = elapsed < 2 ? 1 : elapsed;
  float step = static_cast<float>(*image::kImageDouble36A8 / static_cast<double>(static_cast<float>(n)));
  const double cap = *image::kImageDouble151C0;
  if (cap < step) step = static_cast<float>(cap);
  const float upper = *image::kImageFloat9C2C;
  const float lower = *image::kZero;
  float rate;
  if (chain->mode != 0) {
    rate = upper / step;
  } else if (chain->count == 2) {
    rate = tier.grow_rate / step;
  } else {
    rate = -(tier.shrink_rate / step);
  }
  const float next = static_cast<float>(vdk::ppc::MultiplyAddSingle(chain->rate, rate, old));
  chain->progress = next;
  if (next >= upper) {
    chain->progress = upper;
    if (chain->mode == 0) SetChainState(address, 2, 1);
  } else if (next <= lower) {
    chain->progress = lower;
    SetChainState(address, 3, 1);
  }
  const float now = chain->progress;
  if (!(now == old)) {
    RecordChainEvent(address, kEventProgress, 0, kChainFallbackVector.address(), now);
  }
}

uint32_t ProcSetPathInterval(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter<"ProcSetPathInterval">();
  ArgumentReader args(owner, first);
  const ChainRef chain = ChainOfProcedureTarget(args);
  if (!chain) return first;
  const uint32_t interval = args.RawWord();
  chain->second_interval = interval != 0 ? interval : kDefaultSecondInterval;
  return args.next();
}

uint32_t FuncGetPathPointCount(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetPathPointCount">();
  const uint32_t index = builtins::OwnIndex(first);
  const ChainRef chain(FindChainByOwner(builtins::ResolveFunctionTarget(owner, index)));
  queries::StoreInteger(result, chain ? uint32_t{chain->count} : 0);
  return first;
}

uint32_t ProcSetPathSpeed(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter<"ProcSetPathSpeed">();
  ArgumentReader args(owner, first);
  const ChainRef chain = ChainOfProcedureTarget(args);
  if (!chain) return first;
  const float speed = static_cast<float>(static_cast<double>(args.RawWord()));
  chain->speed = speed > *image::kZero ? speed : float{*image::kImageFloat5DCC};
  return args.next();
}

uint32_t ProcSetPathMode(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter<"ProcSetPathMode">();
  ArgumentReader args(owner, first);
  const ChainRef chain = ChainOfProcedureTarget(args);
  if (!chain) return first;
  const uint32_t mode = args.RawWord();
  chain->mode = mode;
  chain->progress = mode == 0 ? kCountdownStart : 0.0f;
  return args.next();
}

}  // namespace tavo::script::vectors
