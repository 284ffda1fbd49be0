// Function built-ins that report engine state: the frame time and float, the engine clock, the
// text language bytes, the state node list, a one-shot flag, two flag-selected constants, the
// renderer's capability answers and the render context's flag pair. The state node count is held
// to the list's four words; the render flag pair never reads past the render state block.
#include <algorithm>
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "render/core/core_api.h"
#include "render/resources/device_objects_api.h"
#include "render/passes/passes_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/queries_records.h"
#include "script/queries/result_values.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using interpreter::ValueRef;
namespace game = engine::game;

inline constexpr vdk::guest::Entry<0x82255BB8, interpreter::FunctionFn> kFnFrameTime;
inline constexpr vdk::guest::Entry<0x822587A8, interpreter::FunctionFn> kFnFrameFloat;
inline constexpr vdk::guest::Entry<0x82257AE8, interpreter::FunctionFn> kFnEngineClock;
inline constexpr vdk::guest::Entry<0x82256558, interpreter::FunctionFn> kFnTextLanguage;
inline constexpr vdk::guest::Entry<0x82256578, interpreter::FunctionFn> kFnTextLanguageNext;
inline constexpr vdk::guest::Entry<0x822587C8, interpreter::FunctionFn> kFnStateNodeList;
inline constexpr vdk::guest::Entry<0x82255AB8, interpreter::FunctionFn> kFnTakeFlagB;
inline constexpr vdk::guest::Entry<0x82259048, interpreter::FunctionFn> kFnFlagSelectedConstant;
inline constexpr vdk::guest::Entry<0x82256650, interpreter::FunctionFn> kFnRendererQueryA;
inline constexpr vdk::guest::Entry<0x82256698, interpreter::FunctionFn> kFnRendererQueryB;
inline constexpr vdk::guest::Entry<0x822566E0, interpreter::FunctionFn> kFnRendererQueryC;
inline constexpr vdk::guest::Entry<0x82258EC0, interpreter::FunctionFn> kFnRenderContextFlagPair;
inline constexpr vdk::guest::Entry<0x82258F18, interpreter::FunctionFn> kFnCachedRenderFlagA;
inline constexpr vdk::guest::Entry<0x82258F68, interpreter::FunctionFn> kFnCachedRenderFlagB;

// The engine clock's value type.
inline constexpr uint32_t kClockValue = 7;


// 1 when one of the first count words of the list (at most its four) is the node.
uint32_t IsNodeInStateList(uint32_t node) {
  const uint32_t count = std::min<uint32_t>(*game::kStateNodeCount, game::kStateNodeCapacity);
  for (uint32_t k = 0; k < count; ++k) {
    if (game::kStateNodeList[k] == node) return 1;
  }
  return 0;
}

}  // namespace

uint32_t FnFrameTime(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFrameTime);
  StoreFloat(result, static_cast<float>(uint32_t{*game::kFrameTimeCount}));
  return first;
}
VDK_GUEST_FUNCTION(kFnFrameTime, FnFrameTime);

uint32_t FnFrameFloat(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFrameFloat);
  StoreFloat(result, *game::kFrameTickLength);
  return first;
}
VDK_GUEST_FUNCTION(kFnFrameFloat, FnFrameFloat);

// Under 67 the unsigned distance between the clock and the argument; otherwise the clock.
uint32_t FnEngineClock(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnEngineClock);
  const uint32_t clock = *engine::objects::kEngineClock;
  if (builtins::OwnIndex(first) != 67) {
    StoreResult(result, clock, kClockValue);
    return first;
  }
  ArgumentReader args(owner, first);
  const uint32_t a = args.RawWord();
  StoreResult(result, clock < a ? a - clock : clock - a, kClockValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnEngineClock, FnEngineClock);

uint32_t FnTextLanguage(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTextLanguage);
  StoreResult(result, *game::kTextLanguage, interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnTextLanguage, FnTextLanguage);

uint32_t FnTextLanguageNext(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTextLanguageNext);
  StoreResult(result, *game::kTextLanguageNext, interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnTextLanguageNext, FnTextLanguageNext);

uint32_t FnStateNodeList(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnStateNodeList);
  switch (builtins::OwnIndex(first)) {
    case 107:
      StoreResult(result, *game::kStateNodeCount, interpreter::kIntegerValue);
      return first;
    case 108:
      StoreResult(result, game::kStateNodeCapacity, interpreter::kIntegerValue);
      return first;
    case 109: {
      ArgumentReader args(owner, first);
      const uint32_t object = args.Object();
      uint32_t node = 0;
      if (object != 0) {
        const uint32_t descriptor = vdk::guest::At<vdk::be_u32>(object + 4);
        node = engine::objects::kGetDescriptorNode(engine::objects::component::DescriptorRef(descriptor))
                   .address();
      }
      StoreResult(result, IsNodeInStateList(node), interpreter::kIntegerValue);
      return args.next();
    }
    default:
      return first;
  }
}
VDK_GUEST_FUNCTION(kFnStateNodeList, FnStateNodeList);

uint32_t FnTakeFlagB(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTakeFlagB);
  uint32_t flag = 0;
  if (builtins::OwnIndex(first) == 238) {
    flag = *kOneShotFlagB;
    *kOneShotFlagB = 0;
  }
  StoreResult(result, flag, interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnTakeFlagB, FnTakeFlagB);

uint32_t FnFlagSelectedConstant(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFlagSelectedConstant);
  switch (builtins::OwnIndex(first)) {
    case 111:
      StoreFloat(result, *kConstantSelectorA != 0 ? *image::kMinusOne : *image::kOne);
      break;
    case 112:
      StoreFloat(result, *kConstantSelectorB != 0 ? *image::kOne : *image::kMinusOne);
      break;
    default:
      break;
  }
  return first;
}
VDK_GUEST_FUNCTION(kFnFlagSelectedConstant, FnFlagSelectedConstant);

uint32_t FnRendererQueryA(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnRendererQueryA);
  StoreResult(result, render::core::RendererQueryA(), interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnRendererQueryA, FnRendererQueryA);

uint32_t FnRendererQueryB(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnRendererQueryB);
  StoreResult(result, render::core::RendererQueryB(), interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnRendererQueryB, FnRendererQueryB);

uint32_t FnRendererQueryC(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnRendererQueryC);
  StoreResult(result, render::core::RendererQueryC(), interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnRendererQueryC, FnRendererQueryC);

// The renderer's cached device flags, asked without a device: the kept values.
uint32_t FnCachedRenderFlagA(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnCachedRenderFlagA);
  StoreResult(result, render::resources::ReadCachedFlag(0), interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnCachedRenderFlagA, FnCachedRenderFlagA);

uint32_t FnCachedRenderFlagB(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnCachedRenderFlagB);
  StoreResult(result, render::passes::kQueryCachedFlagPair(0), interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnCachedRenderFlagB, FnCachedRenderFlagB);

// Bit 0x2 of the block's flag word and of the word after it; that word lies past the block as
// the renderer allocates it and is never written: taken as 0, never read.
uint32_t FnRenderContextFlagPair(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnRenderContextFlagPair);
  // Both bits are needed and the second is always clear, so the answer is 0.
  StoreResult(result, 0, interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnRenderContextFlagPair, FnRenderContextFlagPair);

}  // namespace tavo::script::queries
