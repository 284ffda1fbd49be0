// Placing object nodes at screen and world points, and their membership in the marked-node list
// and the volume lists.

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/camera/camera_api.h"
#include "render/core/core_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/typed_values/node_transform_records.h"

namespace tavo::script::typed_values {

namespace {

using builtins::ArgumentReader;
using engine::objects::GameObject;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::Vector3;
using NodePtr = vdk::GuestPtr<SceneNode>;
namespace ix = node_index;

// Both procedures return the index of the next unread argument, which is first itself for the
// cases that take none.
inline constexpr vdk::guest::Entry<0x8224C810, uint32_t(uint32_t owner, uint32_t first)>
    kProcTargetNodePlacement;
inline constexpr vdk::guest::Entry<0x8224D040, uint32_t(uint32_t owner, uint32_t first)>
    kProcPlaceNodeAtScreenPoint;

// The records lie one after another and view counts from 0. There is no range check here, so
// callers must limit it: the procedures below pass 0 to 4.
uint32_t ViewRecord(uint32_t view) {
  return kViewRecords + kViewRecordSize * view;
}

// The game object a node heads, or 0.
uint32_t ObjectOf(NodePtr node) {
  // The owner word is a game object's address only for owner_kind 2, so other kinds must give 0
  // before anyone reads through it.
  if (node.address() == 0 || node->owner_kind != 2) return 0;
  return node->owner;
}

// The translation of the transform becomes the point (the identity becomes a translation).
void SetTranslation(vdk::GuestPtr<Transform> t, vdk::GuestPtr<Vector3> point) {
  // The kind has to change along with the matrix, since kind 1 stands for the identity and would
  // no longer describe it. Other kinds stay as they are.
  if (t->kind == 1) t->kind = 2;
  // Byte 48 of the matrix is element 12 (12 floats of 4 bytes), so elements 12 to 14 receive the
  // point, copied bit for bit.
  auto to = vdk::GuestPtr<vdk::be_u32>(t.address() + offsetof(Transform, matrix) + 48);
  auto from = point.As<vdk::be_u32>();
  for (int i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
  t->matrix.m[15] = *image::kOne;
}

// The target at the point: its global translation, its motion record's position, its local
// transform.
void PlaceTarget(NodePtr target, vdk::GuestPtr<Vector3> point) {
  // The global transform is written first because the local one is derived from it at the end.
  // Without a global transform that write is skipped, but the motion record is still placed.
  if (vdk::GuestPtr<Transform>(target->global).address() != 0) SetTranslation(target->global, point);
  const uint32_t object = ObjectOf(target);
  const uint32_t cell = object == 0 ? 0 : uint32_t{vdk::GuestPtr<GameObject>(object)->motion_link};
  const uint32_t motion = cell == 0 ? 0 : engine::objects::kReadCellWord(cell);
  if (motion != 0) motion::camera::kMotionPlaceAt(motion, target.address(), point.address());
  engine::scene::kDeriveLocalTransform(target);
}

// Coordinates may be negative: the word 0xFFFFFFF6 is read as -10, not as a huge positive number.
int32_t SignedWord(ArgumentReader& args) {
  return static_cast<int32_t>(args.RawWord());
}

// Three signed screen coordinates, each times its factor, to the world point of the view.
void ScreenPoint(ArgumentReader& args, uint32_t view, vdk::GuestPtr<Vector3> point, float fx,
                 float fy, float fz) {
  // Each read advances the reader, so the three stand in separate statements. As arguments of one
  // call their order would not be fixed, and x, y and z could change places.
  const float x = static_cast<float>(SignedWord(args)) * fx;
  const float y = static_cast<float>(SignedWord(args)) * fy;
  const float z = static_cast<float>(SignedWord(args)) * fz;
  render::core::kScreenPointToWorld(ViewRecord(view), point.address(), x, y, z);
}

}  // namespace

// The served test comes before anything is read. An index outside it is reported and returns
// first, with the target untouched.
uint32_t ProcTargetNodePlacement(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kProcTargetNodePlacement);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const NodePtr target(builtins::ResolveProcedureTarget(owner, index));
  const bool served = (index >= ix::kScreenPlace && index <= ix::kClearFlag40000) ||
                      index == ix::kProcessMarked;
  if (!served) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    return first;
  }
  // kDefaultOwner reads no arguments, so without a target there is nothing to skip. The other
  // cases go past their arguments to keep the script in step.
  if (target.address() == 0) return index == ix::kDefaultOwner ? first : args.SkipRest();
  const float c = *image::kImageFloat5DA0;
  vdk::guest::StackLocal<Vector3> point;
  switch (index) {
    case ix::kScreenPlace:
    case ix::kScreenPlaceInView: {
      uint8_t view_byte = 0xFF;
      // These defaults serve kScreenPlace and a view argument of 0: slot byte 0xFF and view record
      // 4. Arguments 1 to 4 count from one, so 3 gives slot 2 and record 2, while 5 and above fall
      // back to slot 0 and record 0.
      uint32_t view = 4;
      if (index == ix::kScreenPlaceInView) {
        const uint8_t k = args.RawByte();
        if (k >= 1 && k <= 4) {
          view_byte = static_cast<uint8_t>(k - 1);
          view = k - 1u;
        } else if (k >= 5) {
          view_byte = 0;
          view = 0;
        }
      }
      engine::scene::kMarkNodeForList(target);
      // The view slot is set on the owner as well as on the target, which may be a different node.
      if (owner != 0) NodePtr(owner)->view_slot = view_byte;
      target->view_slot = view_byte;
      // The node's links are released before the new position is written, as in the other two
      // placings.
      engine::objects::kReleaseNodeLinks(target.address());
      ScreenPoint(args, view, point.ptr(), c, c, c);
      PlaceTarget(target, point.ptr());
      return args.next();
    }
    // The point is already in world space, so the three floats are used unscaled and the view
    // slots keep their values.
    case ix::kWorldPlace:
      engine::scene::kMarkNodeForList(target);
      engine::objects::kReleaseNodeLinks(target.address());
      point->x = args.RawFloat();
      point->y = args.RawFloat();
      point->z = args.RawFloat();
      PlaceTarget(target, point.ptr());
      return args.next();
    // Unmarks the target, then gives its object's volume the same volume record as the
    // distinguished record's object and enters the target there. If any link in that chain is 0,
    // the unmarking still stands and the volume stays as it was.
    case ix::kDefaultOwner: {
      engine::scene::kUnmarkNodeForList(target);
      const uint32_t object = ObjectOf(target);
      const uint32_t level = engine::objects::kGetDistinguishedRecord();
      const uint32_t record = level == 0 ? 0 : engine::objects::kGetRecordNode(level);
      const uint32_t default_object = record == 0 ? 0 : vdk::guest::At<vdk::be_u32>(record + 4);
      if (object == 0 || default_object == 0) return first;
      const uint32_t default_volume = vdk::GuestPtr<GameObject>(default_object)->volume;
      const uint32_t volume = vdk::GuestPtr<GameObject>(object)->volume;
      if (default_volume == 0 || volume == 0) return first;
      engine::objects::kSetVolumeRecord(volume, engine::objects::kReadVolumeRecord(default_volume));
      engine::objects::kEnterVolume(engine::objects::kReadVolumeRecord(volume), target.address());
      return first;
    }
    // Two corners are mapped as value * map + offset. A scaled value of 0.5 with a map of 1280 and
    // an offset of 10 gives 650.
    case ix::kScreenRect: {
      const float a0 = static_cast<float>(SignedWord(args)) * c;
      const float a1 = static_cast<float>(SignedWord(args)) * c;
      const float a2 = static_cast<float>(SignedWord(args)) * c;
      const float a3 = static_cast<float>(SignedWord(args)) * c;
      const float p0 = static_cast<float>(uint32_t{*kDisplayMapX});
      const float p1 = static_cast<float>(uint32_t{*kDisplayMapY});
      const float p2 = static_cast<float>(uint32_t{*kDisplayOffsetX});
      const float p3 = static_cast<float>(uint32_t{*kDisplayOffsetY});
      // x0 stays in double until it is converted, while the other three are first rounded to
      // single. Near a whole number the two ways can truncate to different pixels, so the types
      // matter.
      const double x0 = vdk::ppc::MultiplyAdd(a0, p0, p2);
      const float y0 = vdk::ppc::MultiplyAddSingle(a1, p1, p3);
      const float x1 = vdk::ppc::MultiplyAddSingle(a2, p0, p2);
      const float y1 = vdk::ppc::MultiplyAddSingle(a3, p1, p3);
      engine::scene::kSetMarkedPassParams(
          target, static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(x0)),
          static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(static_cast<double>(y0))),
          static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(static_cast<double>(x1))),
          static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(static_cast<double>(y1))));
      return args.next();
    }
    case ix::kClearFlag40000:
      engine::scene::kClearMarkedPassParamsFlag(target);
      return first;
    // The scope call uses only its argument word, yet the target test above applies here too:
    // without a target it is not reached.
    default:  // kProcessMarked
      engine::scene::kMarkedListScope(args.RawWord());
      return args.next();
  }
}
VDK_GUEST_FUNCTION(kProcTargetNodePlacement, ProcTargetNodePlacement);

// Places a named node through its local transform instead of the global one, which is why local is
// the one tested. Nothing is derived afterwards and no motion record is moved, unlike in
// PlaceTarget.
uint32_t ProcPlaceNodeAtScreenPoint(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kProcPlaceNodeAtScreenPoint);
  ArgumentReader args(owner, first);
  const NodePtr node(builtins::CheckedNode(args.RawWord()));
  if (node.address() == 0 || vdk::GuestPtr<Transform>(node->local).address() == 0) return args.SkipRest();
  engine::scene::kMarkNodeForList(node);
  engine::objects::kReleaseNodeLinks(node.address());
  const vdk::GuestPtr<Transform> local = node->local;
  vdk::guest::StackLocal<Vector3> point;
  const float c2 = *image::kImageFloat92EC;
  // This always uses view record 0. Depth has a factor of its own, different from the one x and y
  // share.
  ScreenPoint(args, 0, point.ptr(), c2, c2, *image::kImageFloat5DA0);
  SetTranslation(local, point.ptr());
  // The scale for x and z follows the screen scale word; y keeps a factor of one.
  const float s = static_cast<float>(uint32_t{*kScreenScaleWord}) * *image::kImageFloat10294;
  vdk::guest::StackLocal<Vector3> scale;
  scale->x = s;
  scale->y = *image::kOne;
  scale->z = s;
  engine::transform::kScaleTransform(local, scale.ptr());
  return args.next();
}
VDK_GUEST_FUNCTION(kProcPlaceNodeAtScreenPoint, ProcPlaceNodeAtScreenPoint);

}  // namespace tavo::script::typed_values
