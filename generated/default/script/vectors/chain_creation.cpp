// The built-ins that create a chain and control it: creating a two-point chain from a source to
// a target object, drawing it back, ending it, and the step its last point takes towards the
// point before it. State changes go through SetChainState, which runs the state's entry actions.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "image_constants.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/result_values.h"
#include "script/queries/vector_results.h"
#include "script/vectors/chain_geometry.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using builtins::ArgumentReader;

namespace {

constexpr uint32_t kNodeTransformWord = 36;
constexpr uint32_t kTranslationOffset = 52;
constexpr uint32_t kCreatedInterval = 166;
constexpr uint32_t kCreatedSecondInterval = 2000;
constexpr uint32_t kZeroedRestPoints = 50;
constexpr uint32_t kStateDrawnBack = 2;
constexpr uint32_t kStateEnded = 4;

uint32_t Word(vdk::GuestPtr<vdk::be_f32> constant) {
  return *constant.As<vdk::be_u32>();
}

// An object argument's scene node (0 for none or a word that names no live object).
uint32_t NodeArgument(ArgumentReader& args) {
  return interpreter::ResolveObjectHandle(args.Object());
}

// The point takes the node's world position lifted by the constant on its third coordinate; a
// node without a transform gives the image's zero.
void PlaceAtNode(ChainPoint& point, uint32_t node, vdk::GuestPtr<vdk::be_f32> lift) {
  const uint32_t transform =
      node != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(node + kNodeTransformWord)} : 0;
  if (transform == 0) {
    FillVectorWords(vdk::guest::AddressOf(&point.position), Word(image::kZero));
    return;
  }
  Float3 at = Load(vdk::guest::At<engine::transform::Vector3>(transform + kTranslationOffset));
  at.z = at.z + *lift;
  Store(point.position, at);
}

// The chain of an owner; no owner has none (a free slot's owner word is 0).
ChainRef ChainOf(uint32_t owner) {
  return ChainRef(owner != 0 ? FindChainByOwner(owner) : 0);
}

}  // namespace

uint32_t FnCreateChain(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnCreateChain);
  const ChainRef chain(owner != 0 ? kAllocateChain(owner) : 0);
  if (!chain) {
    queries::StoreInteger(result, 0);
    return first;
  }
  ArgumentReader args(owner, first);
  chain->source = NodeArgument(args);
  chain->target = NodeArgument(args);
  const uint32_t link = NodeArgument(args);
  if (link == 0 || link == owner) {
    chain->linked = 0;
  } else {
    chain->linked = 1;
    const ChainRef leader = ChainOf(link);
    if (leader) {
      chain->group = uint8_t{leader->group};
      leader->follower = owner;
    }
  }
  for (uint32_t k = 0; k < kChainEffectParamCount; ++k)
    kChainEffectParams[k] = args.RawWord();

  chain->count = 2;
  chain.Field(&ChainRecord::gap_limit).As<vdk::be_u32>()[0] = Word(image::kImageFloat56A0);
  PlaceAtNode(chain->points[0], chain->source, image::kImageFloatF4A8);
  chain->mode = 0;
  chain.Field(&ChainRecord::progress).As<vdk::be_u32>()[0] = Word(image::kImageFloat940C);
  chain->effect_slot = 1;
  chain.Field(&ChainRecord::speed).As<vdk::be_u32>()[0] = Word(image::kImageFloat5DC0);
  PlaceAtNode(chain->points[1], chain->target, image::kImageFloat9394);
  chain->interval = kCreatedInterval;
  chain.Field(&ChainRecord::rate).As<vdk::be_u32>()[0] = Word(image::kOne);
  chain->second_interval = kCreatedSecondInterval;
  chain->flicker_stamp = 0;
  chain->unused_5264 = 0;
  const uint32_t clock = *engine::objects::kEngineClock;
  chain->previous_clock = clock;
  chain->state_stamp = clock;
  SetChainState(chain.address(), 0, 0);

  for (uint32_t i = 0; i < kZeroedRestPoints; ++i) {
    FillVectorWords(vdk::guest::AddressOf(&chain->points[i].rest), Word(image::kZero));
  }
  chain->points[0].rest = chain->points[0].position;
  chain->points[1].rest = chain->points[1].position;
  chain->update_count = 0;
  chain->replay_pause = 0;
  chain->flicker_flag = 1;
  chain->replay_count = chain->linked != 0 ? 1 : 0;
  queries::StoreInteger(result, 1);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnCreateChain, FnCreateChain);

uint32_t FnRemoveChain(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnRemoveChain);
  const ChainRef chain = ChainOf(builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first)));
  if (chain) SetChainState(chain.address(), kStateEnded, 0);
  queries::StoreInteger(result, chain ? 1 : 0);
  return first;
}
VDK_GUEST_FUNCTION(kFnRemoveChain, FnRemoveChain);

uint32_t ProcRetractChain(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcRetractChain);
  const ChainRef chain =
      ChainOf(builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first)));
  if (chain) SetChainState(chain.address(), kStateDrawnBack, 0);
  return first;
}
VDK_GUEST_FUNCTION(kProcRetractChain, ProcRetractChain);

uint32_t FnGetChainStep(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnGetChainStep);
  builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));  // consumes a pending target
  const ChainRef chain = ChainOf(owner);
  queries::StoreZeroVector(result);
  if (!chain) return first;

  ArgumentReader args(owner, first);
  float s = args.Float();
  if (!(s > *image::kZero)) s = chain->speed;
  // A count past the record's points is walked as the 100 it holds.
  const uint32_t n = BoundedCount(chain);
  if (n <= 1) {
    SetChainState(chain.address(), kStateDrawnBack, 0);
    return args.next();
  }
  const Float3 d =
      Difference(Load(chain->points[n - 2].position), Load(chain->points[n - 1].position));
  float len = std::sqrt(Dot(d, d));
  const uint32_t delta = chain->clock_delta;
  const float step =
      delta == 0 ? float{*image::kOne} : *image::kImageFloat5DA0 * (static_cast<float>(delta) * s);
  if (len > *image::kZero) {
    if (n == 2 && len < *image::kImageFloat5DCC) {
      const double factor = double{*image::kImageDouble151D0} -
                            static_cast<double>(float{*image::kHalf}) * static_cast<double>(len);
      len = static_cast<float>(static_cast<double>(len) * factor);
    }
    const float k = step / len;
    queries::StoreVector(result, k * d.x, k * d.y, k * d.z);
  } else if (n >= 3) {
    RemoveChainPoints(chain.address(), static_cast<uint8_t>(n - 2), static_cast<uint8_t>(n - 2));
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFnGetChainStep, FnGetChainStep);

}  // namespace tavo::script::vectors
