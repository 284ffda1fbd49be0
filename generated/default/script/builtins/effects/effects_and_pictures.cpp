// Effect, picture and render procedures: effects spawned for the owner, effect table slots
// filled, a screen rectangle set, a picture loaded by name, renderer vector settings passed on,
// effect behaviours started or triggered.
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/particles/particles_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/animation_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_records.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"

namespace tavo::script::builtins {

using engine::transform::Vector3;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::StackLocal;

namespace {
// Also known as EffectImageBuiltIn.
inline constexpr Entry<0x82241258, BuiltinProcedure> kEffectProcedures;

// The engine state block's screen scale and offset words (+0x34C, +0x350, +0x354, +0x35C).
inline constexpr uint32_t kScreenWidthWord =
    engine::game::EngineStateField<vdk::be_u32>(
        offsetof(engine::game::EngineStateBlock, secondary_views[0][104]))
        .address();
inline constexpr uint32_t kScreenHeightWord =
    engine::game::EngineStateField<vdk::be_u32>(
        offsetof(engine::game::EngineStateBlock, secondary_views[0][108]))
        .address();
inline constexpr uint32_t kScreenOffsetXWord =
    engine::game::EngineStateField<vdk::be_u32>(
        offsetof(engine::game::EngineStateBlock, secondary_views[1][0]))
        .address();
inline constexpr uint32_t kScreenOffsetYWord =
    engine::game::EngineStateField<vdk::be_u32>(
        offsetof(engine::game::EngineStateBlock, secondary_views[1][8]))
        .address();

int32_t Integer(ArgumentReader& args) {
  return static_cast<int32_t>(args.RawWord());
}

// The material word an effect takes (the effects draw with it and the beam writes into it): a
// whole material record of the game's data, or 0; a word naming memory that holds none is
// reported and handed on as 0 (the effect is then drawn without a material, or not at all).
int32_t MaterialWord(ArgumentReader& args) {
  return static_cast<int32_t>(args.DataRecord(sizeof(render::geometry::Material)));
}

// (K * v) * scale + offset, the product rounded to single and the multiply-add fused, then
// truncated to an integer.
int32_t ScreenCoordinate(int32_t v, uint32_t scale_word, uint32_t offset_word) {
  const float k = *image::kImageFloat5DA0;
  const float scale = static_cast<float>(uint32_t{At<vdk::be_u32>(scale_word)});
  const float offset = static_cast<float>(uint32_t{At<vdk::be_u32>(offset_word)});
  const float kv = k * static_cast<float>(v);
  return vdk::ppc::ConvertToInt32TowardZero(vdk::ppc::MultiplyAddSingle(kv, scale, offset));
}

void LoadPicture(ArgumentReader& args, bool by_text) {
  const int32_t a = Integer(args);
  const int32_t b = Integer(args);
  const StackLocal<Vector3> v1;
  args.Vector(v1.ptr());
  const StackLocal<Vector3> v2;
  args.Vector(v2.ptr());
  uint32_t name = by_text ? args.Text() : args.RawWord();
  uint32_t mode = by_text ? 0 : 1;
  if (name == 0 || At<vdk::be_u8>(name) == 0) {
    name = 0;
    mode = 2;
  }
  engine::game::kLoadEffectImage(b, name, mode, a, v1.address(), v2.address());
}
}  // namespace

uint32_t EffectProcedures(uint32_t owner, uint32_t first) {
  Enter(kEffectProcedures);
  ArgumentReader args(owner, first);
  const StackLocal<Vector3> v1;
  const StackLocal<Vector3> v2;
  switch (args.own_index()) {
    case 654: {
      const int32_t id = Integer(args);
      args.Vector(v1.ptr());
      args.Vector(v2.ptr());
      const int32_t extra = MaterialWord(args);
      const float scale = args.Float();
      At<vdk::be_u32>(effects::particles::kSpawningOwnerCell) = owner;
      effects::particles::kSpawnEffect(id, v1.address(), v2.address(), extra, scale);
      break;
    }
    case 655: {
      At<vdk::be_u32>(engine::memory::kRectangleTagCell) = args.RawWord();
      const int32_t x0 = Integer(args);
      const int32_t y0 = Integer(args);
      const int32_t x1 = Integer(args);
      const int32_t y1 = Integer(args);
      motion::animation::kStoreMarkedPassWords(
          static_cast<uint32_t>(ScreenCoordinate(x0, kScreenWidthWord, kScreenOffsetXWord)),
          static_cast<uint32_t>(ScreenCoordinate(y0, kScreenHeightWord, kScreenOffsetYWord)),
          static_cast<uint32_t>(ScreenCoordinate(x1, kScreenWidthWord, kScreenOffsetXWord)),
          static_cast<uint32_t>(ScreenCoordinate(y1, kScreenHeightWord, kScreenOffsetYWord)));
      break;
    }
    case 685: {
      const int32_t a = Integer(args);
      const int32_t slot = Integer(args);
      args.Vector(v1.ptr());
      args.Vector(v2.ptr());
      const float f = args.Float();
      const int32_t b = Integer(args);
      effects::particles::kSetEffectSlotB(a, slot, v1.address(), v2.address(), f, b);
      break;
    }
    case 686: {
      const int32_t a = Integer(args);
      const int32_t slot = Integer(args);
      args.Vector(v1.ptr());
      args.Vector(v2.ptr());
      const float f1 = args.Float();
      const float f2 = args.Float();
      const int32_t c = Integer(args);
      const int32_t d = Integer(args);
      effects::particles::kSetEffectSlotA(a, slot, v1.address(), v2.address(), f1, f2, c, d);
      break;
    }
    case 687:
      LoadPicture(args, true);
      break;
    case 688:
      LoadPicture(args, false);
      break;
    case 695: {
      args.Vector(v1.ptr());
      args.Vector(v2.ptr());
      const int32_t n = Integer(args);
      render::core::kSetRenderVectorParams(0, 0, v1.address(), v2.address(), n);
      break;
    }
    case 696: {
      const int16_t sub = static_cast<int16_t>(args.Half());
      args.Vector(v1.ptr());
      args.Vector(v2.ptr());
      render::core::kSetRenderVectorParams(1, sub, v1.address(), v2.address(), 0);
      break;
    }
    case 697: {
      const int16_t sub = static_cast<int16_t>(args.Half());
      args.Vector(v1.ptr());
      const int32_t n = Integer(args);
      render::core::kSetRenderVectorParams(2, sub, v1.address(), 0, n);
      break;
    }
    case 860:
      effects::behaviours::kTriggerEffectBehaviourById(args.Integer());
      break;
    case 861: {
      const int32_t id = args.Integer();
      const int32_t b = args.Integer();
      args.Vector(v1.ptr());
      args.Vector(v2.ptr());
      const int32_t c = MaterialWord(args);
      const float f = args.Float();
      effects::behaviours::kRecreateEffectBehaviour(id, b, v1.address(), v2.address(), c, f);
      break;
    }
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kEffectProcedures, EffectProcedures);

}  // namespace tavo::script::builtins
