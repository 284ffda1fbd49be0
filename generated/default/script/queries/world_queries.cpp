// The world query function: by its own table index, a copy of an object spawned at a position
// (78), the number of live instances an object spawned (79), a flag byte of the engine state
// (80), the first number of the current level name's suffix (81) and a value retagged as type 22
// (305). Other indices leave the result as it is.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"
#include "script/queries/result_values.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
namespace objects = engine::objects;
namespace transform = engine::transform;

// The engine state byte index 80 answers, and the word whose upper half holds the first number
// after the '$' of the level name (the level-name setter stores both numbers there).
inline constexpr auto kWorldFlagByte = engine::game::kScriptStateByteC;
inline constexpr auto kLevelSuffixNumbers = engine::game::kEntryWord;
inline constexpr uint32_t kRetaggedValue = 22;

// A copy of the object's template at the point, under the world root, owned by owner: its game
// object, 0 when the object cannot spawn or the spawn fails.
uint32_t SpawnCopyAt(uint32_t owner, uint32_t object, uint32_t point) {
  if (object == 0 || objects::kIsSpawnableObject(objects::pool::ObjectRef(object)) == 0) return 0;
  const uint32_t descriptor = objects::component::ObjectRef(object)->descriptor;
  if (descriptor == 0) return 0;
  const uint32_t key = vdk::GuestPtr<objects::DescriptorComponent>(descriptor)->setup_value;
  vdk::guest::StackLocal<transform::Transform> placement;
  const transform::TransformPtr t(placement.address());
  transform::kSetTransformIdentity(t);
  if (t->kind == transform::kKindIdentity) t->kind = transform::kKindTranslation;
  const auto row = transform::TranslationRowOf(transform::MatrixOf(t));
  const vdk::GuestPtr<transform::Vector3> p(point);
  row->x = p->x;
  row->y = p->y;
  row->z = p->z;
  row->w = *image::kOne;
  const uint32_t handle =
      objects::kSpawnPooledObject(key, *objects::kWorldRootNode, owner, 0, placement.address());
  if (handle == 0) return 0;
  const engine::scene::NodePtr node(handle);
  return node->owner_kind == engine::scene::kOwnerGameObject ? uint32_t{node->owner} : 0;
}

}  // namespace

uint32_t FnWorldQuery(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnWorldQuery);
  switch (builtins::OwnIndex(first)) {
    case 78: {
      ArgumentReader args(owner, first);
      const uint32_t object = args.Object();
      vdk::guest::StackLocal<transform::Vector3> point;
      args.Vector(transform::Vector3Ptr(point.address()));
      StoreResult(result, SpawnCopyAt(owner, object, point.address()), interpreter::kObjectValue);
      return args.next();
    }
    case 79: {
      ArgumentReader args(owner, first);
      const uint32_t node = objects::NodeOfObject(args.Object()).address();
      StoreInteger(result, objects::kCountDynamicOfOwner(node));
      return args.next();
    }
    case 80:
      StoreInteger(result, *kWorldFlagByte);
      return first;
    case 81:
      StoreInteger(result, *kLevelSuffixNumbers >> 16);
      return first;
    case 305: {
      const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, result);
      interpreter::ValueRef(result)->type = kRetaggedValue;
      return next;
    }
    default:
      return first;
  }
}
VDK_GUEST_FUNCTION(kFnWorldQuery, FnWorldQuery);

}  // namespace tavo::script::queries
