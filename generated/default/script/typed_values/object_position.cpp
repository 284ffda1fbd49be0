// Placing an object at a point a script gives: through the camera and motion layer when the
// object has a motion record, else straight into its node's global translation, from which the
// node's local transform is derived again.

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/motion_procedures_internal.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using Procedure = interpreter::ProcedureFn;
namespace transform = engine::transform;

inline constexpr vdk::guest::Entry<0x822482B0, Procedure> kSetObjectPositionProcedure;

uint32_t SetObjectPosition(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetObjectPositionProcedure);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t node = engine::objects::NodeOfObject(args.Object()).address();
  vdk::guest::StackLocal<transform::Vector3> point;
  args.Vector(point.ptr());
  if (index != 219 && index != 220) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedB, 0);
    return args.next();
  }
  if (node == 0) return args.next();  // no object, or an object without a node: nothing moves
  const MotionRef record = MotionRecordOf(node);
  if (record) {
    motion::camera::kMotionPlaceAt(record.address(), node, point.address());
    return args.next();
  }
  const vdk::GuestPtr<engine::scene::SceneNode> n(node);
  const vdk::GuestPtr<transform::Transform> global = n->global;
  if (!global) return args.next();
  if (global->kind == transform::kKindIdentity) global->kind = transform::kKindTranslation;
  const vdk::GuestPtr<vdk::be_u32> row =
      transform::TranslationRowOf(transform::MatrixOf(global)).As<vdk::be_u32>();
  const vdk::GuestPtr<vdk::be_u32> words = point.ptr().As<vdk::be_u32>();
  row[0] = uint32_t{words[0]};
  row[1] = uint32_t{words[1]};
  row[3] = vdk::guest::At<vdk::be_u32>(image::kOne.address());
  row[2] = uint32_t{words[2]};
  engine::scene::kDeriveLocalTransform(n);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetObjectPositionProcedure, SetObjectPosition);

}  // namespace tavo::script::typed_values
