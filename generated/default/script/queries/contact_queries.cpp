// Function built-ins on the contacts an object's motion record keeps: entry points, values,
// directions and touched nodes, the surface materials of the entries' elements, the combined
// contact direction with its slope, the object entry 3 touches, and the contact point of the
// object layer. An object without contacts answers the defaults (the zero vector, zero, 0).
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_records.h"
#include "resource/shared/shared_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/arguments/variable_reference.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/queries/queries_api.h"
#include "script/queries/result_values.h"
#include "script/queries/vector_results.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using engine::objects::ContactEntry;
using engine::objects::kContactBit;
using engine::objects::kContactEntryCount;
using MotionContacts = engine::objects::MotionSecondBufferFields;
using ContactsPtr = vdk::GuestPtr<MotionContacts>;
namespace shared = resource::shared;

// Reported when a built-in runs under an index it does not serve. The caller then returns its
// first node unread and leaves the result unwritten.
inline constexpr uint16_t kWrongIndexError = 39;
// This and kNodeValue are type tags handed to StoreResult together with the word, so a script sees
// material flags and nodes as their own value types, not as plain integers.
inline constexpr uint32_t kMaterialFlagsValue = 26;
inline constexpr uint32_t kNodeValue = 30;

// The address can be 0 for a node without contacts, so callers test address() before they read a
// field.
ContactsPtr ContactsOf(uint32_t node) {
  return ContactsPtr(interpreter::kGetMotionWord328(node));
}
bool Suspended() {
  return engine::game::kIsLevelTransitionActive() != 0;
}

// The element's material, 0 when the element is unset or has none.
uint32_t ElementMaterial(uint32_t element) {
  if (shared::IsPointerSet(element) == 0) return 0;
  const uint32_t material = shared::kGetMaterialOf(shared::MaterialRefPtr(element));
  return material == shared::kNoMaterial ? 0 : material;
}

// Is x's magnitude zero (-0.0 included)?
bool IsZeroComponent(float x) {
  return (std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu) == 0;
}
struct Vec {
  float x, y, z;
};
// Works in single precision with fused adds, so the order x, y, z is part of the exact result. (3,
// 0, 4) gives squares 25, length 5, k 0.2 and the answer (0.6, 0, 0.8).
Vec Normalised(Vec v) {
  // A zero vector goes back unchanged; dividing by its length would give infinity, and zero times
  // infinity is NaN.
  if (IsZeroComponent(v.x) && IsZeroComponent(v.y) && IsZeroComponent(v.z)) return v;
  const auto squares = static_cast<float>(vdk::ppc::MultiplyAddSingle(
      v.z, v.z, vdk::ppc::MultiplyAddSingle(v.y, v.y, v.x * v.x)));
  const float length = std::sqrt(squares);
  const float k = *image::kOne / length;
  return {v.x * k, v.y * k, v.z * k};
}
// Does not check k against the entry count; callers here pass fixed numbers from 0 to 5.
Vec DirectionOf(ContactsPtr r, uint32_t k) {
  const ContactEntry& e = r->entries[k];
  return {e.direction.x, e.direction.y, e.direction.z};
}
// Entry 3 replaces the start, entries 1, 2, 4 and 5 add on; entry 0 alone for an empty mask.
Vec CombinedDirection(ContactsPtr r) {
  const float zero = *image::kZero;
  Vec v{zero, zero, zero};
  const uint32_t mask = r->flags;
  // The bits are tested one by one, so a mask that is not empty but has none of these five bits
  // leaves v at zero.
  if ((mask & kContactBit[3]) != 0) v = DirectionOf(r, 3);
  for (const uint32_t k : {1u, 2u, 4u, 5u}) {
    if ((mask & kContactBit[k]) == 0) continue;
    const Vec d = DirectionOf(r, k);
    v = {v.x + d.x, v.y + d.y, v.z + d.z};
  }
  if (mask == 0) {
    const Vec d = DirectionOf(r, 0);
    v = {v.x + d.x, v.y + d.y, v.z + d.z};
  }
  // The sum needs no division by the number of entries, since only its direction is kept: (0, 0,
  // 1) plus (1, 0, 0) gives about (0.707, 0, 0.707). Opposite directions can cancel to zero, which
  // Normalised passes through.
  return Normalised(v);
}

}  // namespace

// Takes the guest address of an entry, not its number, and answers 0 when the element is unset or
// has no material. It does no bounds check, so callers check the number first.
uint16_t GetEntryMaterialFlags(uint32_t entry) {
  vdk::guest::Enter<"GetEntryMaterialFlags">();
  const uint32_t material = ElementMaterial(vdk::GuestPtr<ContactEntry>(entry)->element);
  return material == 0 ? 0 : shared::MaterialPtr(material)->flags;
}

// Serves indices 275 to 284. Each case picks an entry, copies from it or from its element's
// material, and falls back to the default when there are no contacts. The return value is the node
// after any argument that was read.
uint32_t FnContactQuery(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnContactQuery);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, index);
  const ContactsPtr r = ContactsOf(target);
  if (index < 275 || index > 284) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  ArgumentReader args(owner, first);
  uint32_t k = 0;
  // Only these three indices take an entry number. It is read even when there are no contacts, so
  // that args.next() still moves past the argument.
  if (index == 276 || index == 279 || index == 281) k = args.RawWord();
  // During a level transition 276 and 280 to 284 answer their defaults, while 275 and 277 to 279
  // keep reading the record.
  const bool gated = index == 276 || index >= 280;
  const bool have = r.address() != 0 && !(gated && Suspended());
  // Entries are 40 bytes apart, so entry 2 starts 80 bytes in. The address means something only
  // when have is true.
  const auto entry = [&](uint32_t n) { return r.Field(&MotionContacts::entries).address() + 40 * n; };
  switch (index) {
    case 275:
    case 276: {
      const uint32_t n = index == 275 ? 0 : k;
      // n is unsigned, so this one comparison also turns away negative script numbers: -1 arrives
      // as 0xFFFFFFFF.
      if (have && n < kContactEntryCount)
        CopyVector(result, entry(n) + 16);
      else
        StoreZeroVector(result);
      break;
    }
    case 277:
      // Entry 1's vector is answered only if its element's material carries flag 2. The element
      // must be tested first, because MaterialHasFlag is given a reference built from it.
      if (have && shared::IsPointerSet(r->entries[1].element) != 0 &&
          shared::MaterialHasFlag(shared::MaterialRefPtr(r->entries[1].element), 2) != 0)
        CopyVector(result, entry(1) + 16);
      else
        StoreZeroVector(result);
      break;
    case 278:
    case 279: {
      const uint32_t n = index == 278 ? 0 : k;
      if (have && n < kContactEntryCount)
        CopyFloat(result, entry(n));
      else
        CopyFloat(result, image::kZero.address());
      break;
    }
    case 280: {
      uint32_t flags = 0;
      if (have) {
        const uint32_t mask = r->flags;
        for (const uint32_t n : {3u, 1u, 2u, 4u, 5u})
          if ((mask & kContactBit[n]) != 0) flags |= GetEntryMaterialFlags(entry(n));
        // The flags of the entries in the mask are merged with OR, so 0x1 and 0x4 answer 0x5.
        // Entry 0 counts only when the mask is empty, as in CombinedDirection.
        if (mask == 0) flags = GetEntryMaterialFlags(entry(0));
      }
      StoreResult(result, flags, kMaterialFlagsValue);
      break;
    }
    case 281:
      StoreResult(result, have && k < kContactEntryCount ? GetEntryMaterialFlags(entry(k)) : 0,
                  kMaterialFlagsValue);
      break;
    default: {  // 282 to 284: the material of entry 0's element
      const uint32_t material = have ? ElementMaterial(r->entries[0].element) : 0;
      if (index == 282) {
        if (material != 0)
          CopyVector(result, shared::MaterialPtr(material).Field(&shared::SurfaceMaterial::vector).address());
        else
          StoreZeroVector(result);
      } else if (index == 283) {
        // CopyFloat takes an address, so the default is passed as the address of the zero
        // constant.
        CopyFloat(result, material != 0 ? shared::MaterialPtr(material).Field(&shared::SurfaceMaterial::value).address()
                               : image::kZero.address());
      } else {
        StoreInteger(result, material != 0 ? uint32_t{shared::MaterialPtr(material)->extra} : 0);
      }
      break;
    }
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFnContactQuery, FnContactQuery);

// The script supplies only the selector; the mode is fixed at 0xFFFFFFFF. FnOwnerContactPoint
// reads the mode from a second argument and asks about the owner itself instead of a resolved
// target.
uint32_t FnTargetContactPoint(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTargetContactPoint);
  const uint32_t index = builtins::OwnIndex(first);
  if (index != 216) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  const uint32_t target = builtins::ResolveFunctionTarget(owner, index);
  ArgumentReader args(owner, first);
  const uint32_t selector = args.RawWord();
  vdk::guest::StackLocal<engine::transform::Vector3> point;
  engine::objects::GetContactPoint(target, point.address(), selector, 0xFFFFFFFFu);
  CopyVector(result, point.address());
  return args.next();
}
VDK_GUEST_FUNCTION(kFnTargetContactPoint, FnTargetContactPoint);

uint32_t FnOwnerContactPoint(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnOwnerContactPoint);
  if (builtins::OwnIndex(first) != 217) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  ArgumentReader args(owner, first);
  // The selector must be read before the mode, since each RawWord moves on to the next argument.
  const uint32_t selector = args.RawWord();
  const uint32_t mode = args.RawWord();
  vdk::guest::StackLocal<engine::transform::Vector3> point;
  engine::objects::GetContactPoint(owner, point.address(), selector, mode);
  CopyVector(result, point.address());
  return args.next();
}
VDK_GUEST_FUNCTION(kFnOwnerContactPoint, FnOwnerContactPoint);

// 271 answers the combined direction and 274 a single entry's direction. 272 and 273 store the
// slope angle in a script variable and answer a direction along the surface; 272 first evaluates
// one extra argument.
uint32_t FnContactDirectionQuery(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnContactDirectionQuery);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, index);
  const ContactsPtr r = ContactsOf(target);
  if (index < 271 || index > 274) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  const float zero = *image::kZero;
  if (index == 274) {
    const uint32_t node = interpreter::kEvaluateScriptNode(owner, first, result);
    // The argument was evaluated into result, so k has to be taken out before the answer
    // overwrites it.
    const uint32_t k = interpreter::ValueRef(result)->word[0];
    // Only 274 checks for a level transition; the combined direction is computed regardless.
    if (r.address() == 0 || Suspended() || k >= kContactEntryCount)
      StoreVector(result, zero, zero, zero);
    else
      CopyVector(result, r.Field(&MotionContacts::entries).address() + 40 * k + 4);
    return node;
  }
  const Vec v = r.address() != 0 ? CombinedDirection(r) : Vec{zero, zero, zero};
  if (index == 271) {
    StoreVector(result, v.x, v.y, v.z);
    return first;
  }
  uint32_t node = first;
  // The value is not used; the call serves to reach the node where the variable reference starts.
  if (index == 272) node = interpreter::kEvaluateScriptNode(owner, node, result);
  const builtins::VariableReference variable = builtins::ReadVariableReference(owner, node);
  // The slope against the vertical: v . (0, 0, 1).
  const auto dot = static_cast<float>(vdk::ppc::MultiplyAddSingle(
      v.z, *image::kOne, vdk::ppc::MultiplyAddSingle(v.y, zero, v.x * zero)));
  // Without a holder the angle is dropped, but the direction is still answered. The dot product
  // comes down to v.z, so a v of (0, 0, 1) stores angle 0.
  if (variable.holder != 0) {
    vdk::guest::StackLocal<interpreter::ScriptValue> angle;
    angle->word[0] = std::bit_cast<uint32_t>(std::acos(dot) * *image::kAngleResultScale);
    angle->type = interpreter::kFloatValue;
    interpreter::kStoreObjectVariable(variable.number, 0, variable.holder, angle.address());
  }
  // c1 = v x (0, 0, 1), c2 = c1 x v: the steepest-descent direction along the surface.
  const Vec c1{v.y - v.z * zero, v.z * zero - v.x, v.x * zero - v.y * zero};
  // For v = (0.6, 0, 0.8), c1 is (0, -0.6, 0) and the second product (-0.48, 0, 0.36), which
  // normalises to (-0.8, 0, 0.6). A vertical or zero v makes c1 zero, and the answer is then the
  // zero vector.
  const Vec c2 = Normalised(
      {c1.y * v.z - c1.z * v.y, c1.z * v.x - c1.x * v.z, c1.x * v.y - c1.y * v.x});
  StoreVector(result, c2.x, c2.y, c2.z);
  return variable.next;
}
VDK_GUEST_FUNCTION(kFnContactDirectionQuery, FnContactDirectionQuery);

uint32_t FnContactEntryNode(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnContactEntryNode);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, 63);
  const uint32_t object = engine::scene::NodePtr(target)->owner;
  // Leaves before the contacts are looked up, with result not written.
  if (object == 0 || engine::objects::component::ObjectRef(object)->motion_link == 0) return first;
  const ContactsPtr r = ContactsOf(target);
  uint32_t w = 0;
  // Here 0 means no entry, so an index other than 63 to 65 answers node 0 without a script error.
  const uint32_t entry = index == 63 ? 1 : index == 64 ? 2 : index == 65 ? 5 : 0;
  if (r.address() != 0 && entry != 0 && (r->flags & kContactBit[entry]) != 0)
    w = r->entries[entry].node;
  StoreResult(result, w, kNodeValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnContactEntryNode, FnContactEntryNode);

// Goes from the object argument to its node, then to the node its motion rests on, and finally to
// that node's owner. If a step yields nothing, the answer is object 0.
uint32_t FnTouchedObject(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTouchedObject);
  if (builtins::OwnIndex(first) != 297) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  ArgumentReader args(owner, first);
  const uint32_t object = args.Object();
  const uint32_t node = engine::objects::NodeOfObject(object).address();
  uint32_t touched = 0;
  if (node != 0 && interpreter::kGetMotionWord328(node) != 0) {
    const uint32_t s = engine::objects::kGetMotionCarrierObject(engine::scene::NodePtr(node));
    // The owner word is taken as an object only when owner_kind says it is a game object; other
    // kinds leave touched at 0.
    if (s != 0 && engine::scene::NodePtr(s)->owner_kind == engine::scene::kOwnerGameObject)
      touched = engine::scene::NodePtr(s)->owner;
  }
  StoreResult(result, touched, interpreter::kObjectValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnTouchedObject, FnTouchedObject);

}  // namespace tavo::script::queries
