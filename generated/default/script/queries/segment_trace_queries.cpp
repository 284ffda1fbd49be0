// The segment trace built-ins: the hit point, normal and object of a trace, made again only when
// the segment, the mode or the engine clock changed since the last trace of the same family, and
// the query that writes a trace's results into variables the script names.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/scene/scene_records.h"
#include "resource/shared/shared_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"
#include "script/queries/segment_trace_records.h"
#include "script/builtins/arguments/variable_reference.h"

namespace tavo::script::queries {

namespace {

using builtins::ArgumentReader;
using engine::transform::Vector3;
using interpreter::ScriptValue;
using ValueRef = vdk::GuestPtr<ScriptValue>;
using Vec3Ptr = vdk::GuestPtr<Vector3>;

// The value type of a hit's material flags (16 bits in word 0).
constexpr uint32_t kMaterialFlagsValue = 26;

enum TraceQueryIndex : uint32_t {
  kTraceHitPoint = 285,
  kTraceHitNormal = 286,
  kTraceHitObject = 287,
};

// Evaluates a point argument; when any component differs from the cached point (a NaN always
// differs) the cache takes all three words and the answer is true.
bool ReadCachedPoint(ArgumentReader& args, Vec3Ptr cache) {
  vdk::guest::StackLocal<Vector3> point;
  args.Vector(point.ptr());
  if (point->x == cache->x && point->y == cache->y && point->z == cache->z) return false;
  for (uint32_t k = 0; k < 3; ++k)
    cache.As<vdk::be_u32>()[k] = static_cast<uint32_t>(point.ptr().As<vdk::be_u32>()[k]);
  return true;
}

// Runs the trace for the owner with the option word in force, keeping the end point the script
// gave whatever the trace does with it.
void TraceKeepingEnd(uint32_t owner, uint32_t option) {
  const vdk::GuestPtr<TraceState> state = kTraceState;
  *kTraceOptionWord = option;
  const Vector3 end = state->end;
  TraceSegment(owner);
  state->end = end;
  *kTraceOptionWord = 0;
}

// The game object of a hit node: the node's object when it stands for one, else 0.
uint32_t HitObject() {
  const uint32_t node = kTraceState->hit_node;
  if (node == 0) return 0;
  const vdk::GuestPtr<engine::scene::SceneNode> n(node);
  return n->owner_kind == engine::scene::kOwnerGameObject ? static_cast<uint32_t>(n->owner) : 0u;
}

void SetVector(ValueRef value, Vec3Ptr from) {
  for (uint32_t k = 0; k < 3; ++k)
    value->word[k] = static_cast<uint32_t>(from.As<vdk::be_u32>()[k]);
  value->type = interpreter::kVectorValue;
}

}  // namespace

uint32_t FnSegmentTraceQuery(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnSegmentTraceQuery);
  const vdk::GuestPtr<TraceState> state = kTraceState;
  ArgumentReader args(owner, first);
  bool changed = ReadCachedPoint(args, state.Field(&TraceState::start));
  changed = ReadCachedPoint(args, state.Field(&TraceState::end)) || changed;
  const uint32_t mode = args.RawWord();
  const uint32_t clock = *engine::objects::kEngineClock;
  if (changed || *kTraceCacheStamp != clock || *kTraceMode != mode ||
      *kTraceOwnerWord != kTraceByQueryFamily) {
    *kTraceCacheStamp = clock;
    *kTraceMode = mode;
    *kTraceOwnerWord = kTraceByQueryFamily;
    TraceKeepingEnd(owner, 0);
  }
  const ValueRef value(result);
  switch (args.own_index()) {
    case kTraceHitPoint:
      SetVector(value, state.Field(&TraceState::hit_point));
      break;
    case kTraceHitNormal:
      SetVector(value, state.Field(&TraceState::hit_normal));
      break;
    case kTraceHitObject:
      value->word[0] = HitObject();
      value->type = interpreter::kObjectValue;
      break;
    default:
      *value = args.value();
      break;
  }
  *kGeometrySkipMask = kDefaultGeometrySkipMask;
  return args.next();
}
VDK_GUEST_FUNCTION(kFnSegmentTraceQuery, FnSegmentTraceQuery);

// While a level transition runs no trace is made; the option arguments are then not evaluated
// and the script continues after them.
uint32_t FuncSegmentHitPoint(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncSegmentHitPoint);
  const vdk::GuestPtr<TraceState> state = kTraceState;
  ArgumentReader args(owner, first);
  bool changed = ReadCachedPoint(args, state.Field(&TraceState::start));
  changed = ReadCachedPoint(args, state.Field(&TraceState::end)) || changed;
  uint32_t next = 0;
  if (engine::game::kIsLevelTransitionActive() != 0) {
    next = args.SkipRest();
  } else {
    const uint32_t option = args.RawWord();
    const uint32_t second_option = args.RawWord();
    next = args.next();
    const uint32_t clock = *engine::objects::kEngineClock;
    if (changed || *kTraceCacheStamp != clock || *kTraceMode != option ||
        *kTraceOwnerWord != kTraceByHitPointFamily) {
      *kTraceCacheStamp = clock;
      *kTraceMode = option;
      *kTraceOwnerWord = kTraceByHitPointFamily;
      TraceKeepingEnd(owner, second_option);
    }
  }
  *kGeometrySkipMask = kDefaultGeometrySkipMask;
  SetVector(ValueRef(result), state.Field(&TraceState::hit_point));
  return next;
}
VDK_GUEST_FUNCTION(kFuncSegmentHitPoint, FuncSegmentHitPoint);

uint32_t FuncSegmentQuery(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncSegmentQuery);
  const vdk::GuestPtr<TraceState> state = kTraceState;
  uint32_t next = 0;
  {
    ArgumentReader args(owner, first);
    args.Vector(state.Field(&TraceState::start));
    args.Vector(state.Field(&TraceState::end));
    const uint32_t option = args.RawWord();
    next = args.next();
    *kTraceMode = option;
    *kTraceOwnerWord = kTraceByHitPointFamily;
    *kTraceCacheStamp = *engine::objects::kEngineClock;
    TraceKeepingEnd(owner, 0);
  }
  const uint32_t material = state->hit_material;
  const uint32_t flags =
      material == 0 || material == 0xFFFFFFFFu
          ? 0u
          : resource::shared::kGetMaterialFlags(resource::shared::MaterialPtr(material));
  *kGeometrySkipMask = kDefaultGeometrySkipMask;

  vdk::guest::StackLocal<ScriptValue> out;
  const auto store = [&](uint32_t words_from, uint32_t word0, uint32_t type) {
    const builtins::VariableReference reference =
        builtins::ReadVariableReference(owner, next);
    next = reference.next;
    if (words_from != 0) {
      SetVector(out.ptr(), Vec3Ptr(words_from));
    } else {
      out->word[0] = word0;
      out->word[1] = 0;
      out->word[2] = 0;
    }
    out->type = type;
    if (reference.holder != 0)
      interpreter::kStoreObjectVariable(reference.number, 0, reference.holder, out.address());
  };
  store(0, flags, kMaterialFlagsValue);
  store(state.Field(&TraceState::hit_point).address(), 0, interpreter::kVectorValue);
  store(state.Field(&TraceState::hit_normal).address(), 0, interpreter::kVectorValue);
  store(0, HitObject(), interpreter::kObjectValue);

  const ValueRef value(result);
  value->word[0] = state->hit_node != 0 ? 1u : 0u;
  value->type = interpreter::kIntegerValue;
  return next;
}
VDK_GUEST_FUNCTION(kFuncSegmentQuery, FuncSegmentQuery);

}  // namespace tavo::script::queries
