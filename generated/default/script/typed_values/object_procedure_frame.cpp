// The object procedures' own index, target and argument reading.
#include "script/typed_values/object_procedure_frame.h"

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::typed_values {

using vdk::guest::At;

namespace {
uint32_t WordAt(uint32_t address) {
  return At<vdk::be_u32>(address);
}

// Zero returns before the live test, so an empty reference passes without a script error; a
// nonzero address that fails the test is reported and becomes 0, so callers have just 0 to test
// for.
uint32_t Checked(engine::objects::LiveKind kind, uint32_t address, uint32_t size) {
  if (address == 0) return 0;
  if (engine::objects::IsLiveRecord(kind, address, size)) return address;
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return 0;
}
}  // namespace

uint32_t ResolveProcedureTarget(uint32_t owner, uint32_t index) {
  const uint32_t flag = interpreter::kGetProcedureFlags(index);
  vdk::guest::StackLocal<vdk::be_u32> target;
  *target = owner;
  // The answer comes back through the guest stack slot, which is why the slot's address is passed
  // and the slot is read again afterwards.
  interpreter::kResolveBuiltinTarget(flag, owner, target.address());
  return *target;
}

uint32_t GameObjectOf(uint32_t node) {
  return node == 0 ? 0 : WordAt(node + offsetof(engine::scene::SceneNode, owner));
}

uint32_t ModelRecordOf(uint32_t node) {
  const uint32_t object = GameObjectOf(node);
  return object == 0 ? 0 : WordAt(object + offsetof(engine::objects::GameObject, animation));
}

uint32_t CheckedGameObject(uint32_t address) {
  return Checked(engine::objects::LiveKind::kGameObject, address,
                 sizeof(engine::objects::GameObject));
}

uint32_t CheckedObjectNode(uint32_t address) {
  return Checked(engine::objects::LiveKind::kHandle, address, sizeof(engine::scene::SceneNode));
}

// Follows two links, object to descriptor to node, and tests each for 0 before reading through it,
// since a field offset added to 0 would read low guest memory.
uint32_t NodeOfGameObject(uint32_t object) {
  if (object == 0) return 0;
  const uint32_t descriptor = WordAt(object + offsetof(engine::objects::GameObject, descriptor));
  return descriptor == 0 ? 0 : WordAt(descriptor + offsetof(engine::objects::DescriptorComponent, node));
}

ProcedureArguments::ProcedureArguments(uint32_t owner, uint32_t first_argument)
    : owner_(owner), first_argument_(first_argument), next_(first_argument) {}

void ProcedureArguments::Evaluate() {
  // The cursor is both input and output, so each call moves on by one argument and overwrites the
  // previous value; keep what you need from it before evaluating again.
  next_ = interpreter::kEvaluateScriptNode(owner_, next_, value_.address());
}

float ProcedureArguments::Number() {
  Evaluate();
  const uint32_t w = value_->word[0];
  // The type decides how the same bits read: word 0x3F800000 is 1.0 as a float, but 1065353216.0
  // under another type.
  if (value_->type == interpreter::kFloatValue) return std::bit_cast<float>(w);
  return static_cast<float>(static_cast<int32_t>(w));
}

int32_t ProcedureArguments::Integer() {
  Evaluate();
  const uint32_t w = value_->word[0];
  // 2.9 gives 2 and -2.9 gives -2. The helper also covers NaN and out-of-range floats, for which a
  // plain C++ cast is undefined.
  if (value_->type == interpreter::kFloatValue)
    return vdk::ppc::ConvertToInt32TowardZero(std::bit_cast<float>(w));
  return static_cast<int32_t>(w);
}

}  // namespace tavo::script::typed_values
