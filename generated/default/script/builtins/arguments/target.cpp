// Target resolution of the procedures that act on a target object.

#include "script/builtins/arguments/target.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/scene/scene_records.h"

#include "script/interpreter/interpreter_api.h"

namespace tavo::script::builtins {

uint32_t ResolveProcedureTarget(uint32_t owner, uint32_t index) {
  const uint32_t flag = interpreter::kGetProcedureFlags(index);
  vdk::guest::StackLocal<vdk::be_u32> target;
  *target = owner;
  // As in ResolveFunctionTarget, the owner placed in the cell is the answer when this call stores
  // nothing.
  interpreter::kResolveBuiltinTarget(flag, owner, target.address());
  return *target;
}

bool TargetHasComponent(uint32_t target, engine::objects::ComponentKind kind, uint32_t size) {
  using engine::objects::GameObject;
  // Each address is tested before it is read through: the node, then its owner object, then the
  // component.
  if (!vdk::guest::Holds<engine::scene::SceneNode>(target)) return false;
  const uint32_t object = vdk::guest::At<engine::scene::SceneNode>(target).owner;
  if (!vdk::guest::Holds<GameObject>(object)) return false;
  // The object is indexed in 4-byte words, so a kind of 3 reads the word at byte 12.
  const uint32_t component = vdk::GuestPtr<vdk::be_u32>(object)[kind];
  return vdk::guest::HoldsBytes(component, size);
}

}  // namespace tavo::script::builtins
