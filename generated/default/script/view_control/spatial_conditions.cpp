// Conditions on positions and links between objects: a clear line between two objects, inside a
// sphere given by a position record, a small vector, attachment to another object, and an animation
// channel of the owner (whose position and direction are stored into script variables on the way).
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_queries_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/segment_trace_records.h"
#include "script/view_control/object_conditions_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using namespace object_conditions;
using engine::transform::Transform;
using engine::transform::Vector3;
using interpreter::ScriptValue;
using vdk::guest::StackLocal;

// A position record: three floats, a radius and a reference scene node (0: world coordinates).
inline constexpr uint32_t kPositionRecordSize = 20;
inline constexpr uint32_t kAnimationTransform = 256;
inline constexpr uint32_t kAnimationChannelFlags = 341;
inline constexpr uint32_t kFlagsAttached = 0x4;
inline constexpr uint32_t kFlagsLink = 636;
inline constexpr uint32_t kMaxChildren = 0x10000;  // a sibling walk ends here even if it loops

float FloatAt(uint32_t address) {
  return std::bit_cast<float>(Word(address));
}

// The owner node of an evaluated object value: the object layer's owner record (+12) of the game
// object its handle names; 0 for a word that is no live handle.
uint32_t OwnerNodeOfValue(uint32_t word) {
  return WordOf(WordOf(builtins::CheckedNode(word), 4), 12);
}

uint32_t EvaluateWord(uint32_t owner, uint32_t node, uint32_t& word) {
  const StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, node, value.address());
  word = value->word[0];
  return next;
}

// True when every word of the record from the script can be read.
bool IsReadableRecord(uint32_t address, uint32_t size) {
  uint32_t word = 0;
  for (uint32_t offset = 0; offset < size; offset += 4) {
    if (!interpreter::TryReadScriptWord(address + offset, word)) return false;
  }
  return true;
}

// True when the reference node a position record from the script names can be read with its
// global transform.
bool IsReadableNodeFrame(uint32_t node) {
  const uint8_t* base = vdk::guest::Base();
  if (!vdk::memory::IsGuestRangeCommitted(base, node, sizeof(engine::scene::SceneNode))) {
    return false;
  }
  const vdk::GuestPtr<Transform> global = vdk::GuestPtr<engine::scene::SceneNode>(node)->global;
  return global && vdk::memory::IsGuestRangeCommitted(base, global.address(), sizeof(Transform));
}

// Stores the three floats as a vector value into variable v of the owner's variable holder;
// false when the store fails.
bool StoreVectorVariable(uint32_t owner, uint32_t variable, const Vector3& v) {
  const uint32_t holder = interpreter::VariableHolderOf(owner);
  if (holder == 0) return false;
  const StackLocal<ScriptValue> value;
  value->word[0] = std::bit_cast<uint32_t>(float{v.x});
  value->word[1] = std::bit_cast<uint32_t>(float{v.y});
  value->word[2] = std::bit_cast<uint32_t>(float{v.z});
  value->type = interpreter::kVectorValue;
  return (interpreter::kStoreObjectVariable(variable, 0, holder, value.address()) & 0xFF) != 0;
}

// The volume node an object's scene node stands in (the first word of its volume component),
// 0 for a node that is no game object's or an object in no volume.
uint32_t NodeVolume(uint32_t node) {
  if (node == 0 || Word(node) != 2) return 0;
  return WordOf(WordOf(WordOf(node, 4), offsetof(engine::objects::GameObject, volume)), 0);
}

uint32_t SegmentHitsVolume(const StackLocal<Vector3>& a, const StackLocal<Vector3>& d,
                           uint32_t volume) {
  return engine::scene::kSegmentHitsScene(a.ptr(), d.ptr(), engine::scene::NodePtr{volume});
}

// 1 when the segment from a to b meets the volume of node A, that of node B or a volume a portal
// of A's volume leads to (as many portals as its count, B's volume skipped); 0 when either node
// stands in no volume.
uint32_t IsLineBlockedBetween(uint32_t node_a, const StackLocal<Vector3>& a, uint32_t node_b,
                              const StackLocal<Vector3>& b) {
  const uint32_t ga = NodeVolume(node_a);
  const uint32_t gb = NodeVolume(node_b);
  if (ga == 0 || gb == 0) return 0;
  const StackLocal<Vector3> d;
  d->x = b->x - a->x;
  d->y = b->y - a->y;
  d->z = b->z - a->z;
  if (SegmentHitsVolume(a, d, ga) != 0) return 1;
  if (gb != ga && SegmentHitsVolume(a, d, gb) != 0) return 1;
  const uint32_t descriptor = Word(ga + offsetof(engine::objects::LevelVolume, descriptor));
  if (descriptor == 0) return 0;
  const vdk::GuestPtr<engine::objects::VolumeDescriptor> record{descriptor};
  const int32_t count = record->portal_count;
  uint32_t cell = record->first_portal_cell;
  queries::CellBudget budget;
  for (int32_t i = 0; i < count && cell != 0 && budget.Take(); ++i) {
    const vdk::GuestPtr<queries::PortalCell> portal{cell};
    const uint32_t target = portal->target;
    cell = portal->next;
    if (target == gb) continue;
    if (SegmentHitsVolume(a, d, target) != 0) return 1;
  }
  return 0;
}

}  // namespace

// Own index 58: nothing blocks the line from the target's reference point to that of the object
// the argument names.
uint32_t CondHasClearLine(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondHasClearLine">();
  const uint32_t k = OwnIndex(first);
  const uint32_t target = ConditionTarget(owner, k);
  if (k != 58) {
    StoreTruth(truth_word, 0);
    return first;
  }
  uint32_t word = 0;
  const uint32_t next = EvaluateWord(owner, first, word);
  const uint32_t b_node = OwnerNodeOfValue(word);
  // Without either volume the line is clear; a node without its global transform has no point.
  if (NodeVolume(target) == 0 || NodeVolume(b_node) == 0) {
    StoreTruth(truth_word, 1);
    return next;
  }
  if (WordOf(target, 36) == 0 || WordOf(b_node, 36) == 0) {
    StoreTruth(truth_word, 0);
    return next;
  }
  const StackLocal<Vector3> a;
  const StackLocal<Vector3> b;
  interpreter::kGetNodeWorldPoint(target, a.address());
  interpreter::kGetNodeWorldPoint(b_node, b.address());
  StoreTruth(truth_word, IsLineBlockedBetween(target, a, b_node, b) == 0 ? 1 : 0);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 58, CondHasClearLine);

// The object the first argument names lies inside or on the sphere of the position record.
uint32_t CondWithinRadius(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondWithinRadius">();
  uint32_t object_word = 0;
  uint32_t p = 0;
  uint32_t next = EvaluateWord(owner, first, object_word);
  next = EvaluateWord(owner, next, p);
  const uint32_t n = OwnerNodeOfValue(object_word);
  const uint32_t global = WordOf(n, 36);
  if (n == 0 || global == 0 || p == 0 || !IsReadableRecord(p, kPositionRecordSize)) {
    StoreTruth(truth_word, 0);
    return next;
  }
  const StackLocal<Vector3> w;
  const uint32_t reference = Word(p + 16);
  if (reference != 0) {
    // A reference node that cannot be read leaves no world position: false.
    if (!IsReadableNodeFrame(reference)) {
      StoreTruth(truth_word, 0);
      return next;
    }
    interpreter::kResolveWorldPosition(p, w.address());
  } else {
    w->x = FloatAt(p);
    w->y = FloatAt(p + 4);
    w->z = FloatAt(p + 8);
  }
  const vdk::GuestPtr<Transform> t{global};
  const float dx = w->x - t->matrix.m[12];
  const float dy = w->y - t->matrix.m[13];
  const float dz = w->z - t->matrix.m[14];
  const float r = FloatAt(p + 12);
  float s = dx * dx;
  s = vdk::ppc::Fmadd(dy, dy, s);
  s = vdk::ppc::Fmadd(dz, dz, s);
  const float q = vdk::ppc::Fnmsub(r, r, s);
  StoreTruth(truth_word, q > float{*image::kZero} ? 0 : 1);
  return next;
}

// Every component of the vector is smaller in magnitude than the image's limit.
uint32_t CondVectorBelowLimit(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondVectorBelowLimit">();
  const StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, value.address());
  const float k = *image::kImageFloat92E8;
  bool truth = true;
  for (uint32_t i = 0; i < 3; ++i) {
    truth = truth && std::fabs(std::bit_cast<float>(uint32_t{value->word[i]})) < k;
  }
  StoreTruth(truth_word, truth ? 1 : 0);
  return next;
}

// The target is attached to the object the argument names: through the flags record's link when
// its attachment bit is set, else as one of that object's direct children.
uint32_t CondIsAttachedTo(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondIsAttachedTo">();
  StoreTruth(truth_word, 0);
  const uint32_t target = ConditionTarget(owner, OwnIndex(first));
  uint32_t word = 0;
  const uint32_t next = EvaluateWord(owner, first, word);
  const uint32_t a = OwnerNodeOfValue(word);
  const uint32_t flags = WordOf(WordOf(TargetObject(target), 8), 0);
  if (flags != 0 && (Word(flags + 12) & kFlagsAttached) != 0) {
    StoreTruth(truth_word, Word(flags + kFlagsLink) == a ? 1 : 0);
    return next;
  }
  uint32_t child = WordOf(a, 8);
  for (uint32_t i = 0; child != 0 && i < kMaxChildren; ++i) {
    if (child == target) {
      StoreTruth(truth_word, 1);
      break;
    }
    child = Word(child + 20);
  }
  return next;
}

// Own index 42: the owner's animation channel n (0 to 7) is active; 43: and its position is
// stored into a variable; 44: and its direction into a second one.
uint32_t CondChannelFlagStore(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondChannelFlagStore">();
  const uint32_t k = OwnIndex(first);
  if (k < 42 || k > 44) return first;
  uint32_t word = 0;
  uint32_t next = EvaluateWord(owner, first, word);
  const uint32_t n = word & 0xFF;
  uint32_t v1 = 0;
  uint32_t v2 = 0;
  if (k >= 43) {
    v1 = interpreter::ReadScriptNode(next).payload & 0xFF;
    next += interpreter::kNodeSize;
  }
  if (k == 44) {
    v2 = interpreter::ReadScriptNode(next).payload & 0xFF;
    next += interpreter::kNodeSize;
  }
  const uint32_t animation = WordOf(TargetObject(owner), 0);
  if (n >= 8 || animation == 0) {
    StoreTruth(truth_word, 0);
    return next;
  }
  const StackLocal<Transform> t;
  *t = *vdk::GuestPtr<Transform>(animation + kAnimationTransform);
  const uint32_t truth = Byte(animation + kAnimationChannelFlags) & (1u << n);
  StoreTruth(truth_word, truth);
  if (truth == 0 || k == 42) return next;
  const Vector3 position{t->matrix.m[12], t->matrix.m[13], t->matrix.m[14]};
  if (!StoreVectorVariable(owner, v1, position)) {
    StoreTruth(truth_word, 0);
    return next;
  }
  if (k == 44) {
    const StackLocal<Vector3> d;
    d->x = *image::kZero;
    d->y = *image::kMinusOne;
    d->z = *image::kZero;
    engine::transform::kTransformDirection(d.ptr(), t.ptr(), d.ptr());
    if (!StoreVectorVariable(owner, v2, *d)) StoreTruth(truth_word, 0);
  }
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 42, CondChannelFlagStore);
VDK_GUEST_SLOT(interpreter::kConditionTable, 43, CondChannelFlagStore);
VDK_GUEST_SLOT(interpreter::kConditionTable, 44, CondChannelFlagStore);

}  // namespace tavo::script::view_control
