// Function built-ins that read fixed fields of an object's records: values of its motion record,
// bytes of its descriptor, its animation frame as an integer, its node's material flags and the
// handle its motion sub-record keeps, a local axis of a node, and the entries of its link record.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "resource/shared/shared_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/object_fields_records.h"
#include "script/queries/result_values.h"
#include "script/queries/script_addresses.h"
#include "script/typed_values/motion_procedure_records.h"


namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using engine::objects::GameObject;
using engine::transform::Transform;
using interpreter::ValueRef;
using typed_values::MotionRecord;
using vdk::guest::At;

// Each constant goes both to Enter and to VDK_GUEST_FUNCTION, so an address must stay paired with
// its own function.
inline constexpr vdk::guest::Entry<0x8225EAE8, interpreter::FunctionFn> kFuncGetMotionValue;
inline constexpr vdk::guest::Entry<0x8225F588, interpreter::FunctionFn> kFuncGetObjectRecordByte;
inline constexpr vdk::guest::Entry<0x8225F628, interpreter::FunctionFn> kFuncGetObjectRecordHalf;
inline constexpr vdk::guest::Entry<0x82261660, interpreter::FunctionFn> kFuncGetNodeMaterialValue;
inline constexpr vdk::guest::Entry<0x8225C930, interpreter::FunctionFn> kFuncGetNodeLocalAxis;
inline constexpr vdk::guest::Entry<0x8225D620, interpreter::FunctionFn> kFuncGetObjectLinkValue;

inline constexpr uint16_t kWrongIndexError = 39;

// The raw word of a float field (floats the built-ins only move keep their bits).
uint32_t WordOf(const vdk::be_f32& field) {
  return At<vdk::be_u32>(vdk::guest::AddressOf(&field));
}

// Takes raw words, not floats, so callers can move components unchanged or flip a sign bit without
// any float arithmetic.
void StoreVector(uint32_t result, uint32_t x, uint32_t y, uint32_t z) {
  const ValueRef out(result);
  out->word[0] = x;
  out->word[1] = y;
  out->word[2] = z;
  out->type = interpreter::kVectorValue;
}
void StoreVector(uint32_t result, const engine::transform::Vector3& v) {
  StoreVector(result, WordOf(v.x), WordOf(v.y), WordOf(v.z));
}
// Loads the image's kZero as a raw word and repeats it in all three components.
void StoreFallbackVector(uint32_t result) {
  const uint32_t c = At<vdk::be_u32>(image::kZero.address());
  StoreVector(result, c, c, c);
}

// Gives a null pointer when the target has no object. Callers test it before reading a field, so
// that case joins the one of a missing record.
vdk::GuestPtr<GameObject> TargetObject(uint32_t owner, uint32_t index) {
  const uint32_t target = builtins::ResolveFunctionTarget(owner, index);
  return vdk::GuestPtr<GameObject>(interpreter::HandleObject(target));
}

// The float word of a motion value index, or 0 with a vector index (323, 325, 331).
bool MotionFloatWord(vdk::GuestPtr<MotionRecord> m, uint32_t index, uint32_t& word) {
  // False is also the answer for 316, whose value has to be computed. word is left untouched then,
  // and the caller picks the remaining indexes apart.
  switch (index) {
    case 313: word = WordOf(m->gravity_factor); return true;
    case 314: word = WordOf(m->ground_factor); return true;
    case 315: word = WordOf(m->rebound_factor); return true;
    case 317: word = WordOf(m->rates.x); return true;
    case 318: word = WordOf(m->rates.y); return true;
    case 319: word = WordOf(m->rates.z); return true;
    case 320: word = WordOf(m->full_settings_vector.x); return true;
    case 321: word = WordOf(m->full_settings_vector.y); return true;
    case 322: word = WordOf(m->full_settings_vector.z); return true;
    case 324: word = WordOf(m->drift_selector); return true;
    case 326: word = WordOf(m->drift_speed); return true;
    case 327: word = typed_values::Words(m->ground_rates)->x; return true;
    case 328: word = typed_values::Words(m->ground_rates)->y; return true;
    case 329: word = typed_values::Words(m->ground_rates)->z; return true;
    default: return false;
  }
}

}  // namespace

// Answers one value of the motion record, as a float or a vector depending on the index. Plain
// floats go through MotionFloatWord, and what it declines is handled here.
uint32_t FuncGetMotionValue(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncGetMotionValue);
  const uint32_t index = builtins::OwnIndex(first);
  const vdk::GuestPtr<GameObject> object = TargetObject(owner, index);
  const uint32_t cell = object ? uint32_t{object->motion_link} : 0;
  // The object holds the address of a cell and the cell holds the record's address, so a zero at
  // either step counts as no record.
  const uint32_t record = cell != 0 ? engine::objects::kReadCellWord(cell) : 0;
  // Comes before the index test: without a record a wrong index goes unreported, and the vector
  // indexes 323, 325 and 331 answer a float too.
  if (record == 0) {
    StoreResult(result, At<vdk::be_u32>(image::kZero.address()), interpreter::kFloatValue);
    return first;
  }
  // The unsigned subtraction checks both ends at once: 331 gives 18 and passes, while 312 wraps to
  // 0xFFFFFFFF and fails. 330 is a gap inside the range. result is not written on this path.
  if (index - 313 > 18 || index == 330) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  const vdk::GuestPtr<MotionRecord> m(record);
  uint32_t word = 0;
  // What MotionFloatWord declines can only be 316, 323, 325 or 331, since the test above removed
  // the rest. The final else relies on that, so a newly served index needs its own branch before
  // it.
  if (MotionFloatWord(m, index, word)) {
    StoreResult(result, word, interpreter::kFloatValue);
  } else if (index == 316) {
    // The scaled angle is rounded to single before it is widened for Tan, and the tangent is
    // rounded to single again. Keeping the product in double could change the last bits of the
    // answer.
    const float v = float{m->slope_factor} * float{*image::kAngleArgumentScale};
    StoreFloat(result, static_cast<float>(vdk::crt::Tan(static_cast<double>(v))));
  } else if (index == 323) {
    StoreVector(result, m->settings_vector);
  } else if (index == 325) {
    StoreVector(result, m->drift_direction);
  } else {  // 331
    StoreVector(result, m->move_vector);
  }
  return first;
}
VDK_GUEST_FUNCTION(kFuncGetMotionValue, FuncGetMotionValue);

uint32_t FuncGetObjectRecordByte(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncGetObjectRecordByte);
  const uint32_t index = builtins::OwnIndex(first);
  const vdk::GuestPtr<GameObject> object = TargetObject(owner, index);
  const vdk::GuestPtr<engine::objects::DescriptorComponent> x(object ? uint32_t{object->descriptor}
                                                                     : 0);
  // Stays 0 for a missing object, a missing descriptor or a wrong index, and is stored in each
  // case. The wrong index is reported only if the descriptor exists.
  uint32_t value = 0;
  if (x) {
    if (index == 361) {
      value = x->byte_37;
    } else if (index == 362) {
      value = x->byte_2a;
    } else if (index == 363) {
      value = x->byte_2b;
    } else {
      interpreter::kReportScriptError(kWrongIndexError, 0);
    }
  }
  StoreInteger(result, value);
  return first;
}
VDK_GUEST_FUNCTION(kFuncGetObjectRecordByte, FuncGetObjectRecordByte);

uint32_t FuncGetObjectRecordHalf(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncGetObjectRecordHalf);
  const uint32_t index = builtins::OwnIndex(first);
  const vdk::GuestPtr<GameObject> object = TargetObject(owner, index);
  const vdk::GuestPtr<engine::objects::AnimationComponent> a(object ? uint32_t{object->animation}
                                                                    : 0);
  uint32_t value = 0;
  if (a) {
    if (index == 364) {
      // Drops the fraction toward zero, then keeps the low 16 bits as an unsigned number: 12.9
      // gives 12, 65536.0 gives 0, and -1.5 gives 65535.
      value = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(float{a->frame_value})) &
              0xFFFF;
    } else {
      interpreter::kReportScriptError(kWrongIndexError, 0);
    }
  }
  StoreInteger(result, value);
  return first;
}
VDK_GUEST_FUNCTION(kFuncGetObjectRecordHalf, FuncGetObjectRecordHalf);

// Serves two kinds of answer: 290 and 291 go through the object's script slot and give a material
// flags value, while the rest end in a pointer value.
uint32_t FuncGetNodeMaterialValue(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncGetNodeMaterialValue);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, index);
  const vdk::GuestPtr<GameObject> object(interpreter::HandleObject(target));
  if (index == 290 || index == 291) {
    const vdk::GuestPtr<engine::objects::ScriptSlot> n(object ? uint32_t{object->script_slot} : 0);
    // Without an object or a slot, result keeps whatever it held before the call.
    if (!n) return first;
    const uint32_t element = n->state_word;
    const ValueRef out(result);
    // An unset element answers zero flags for both indexes, before any material is looked up.
    if (resource::shared::kIsPointerSet(element) == 0) {
      StoreResult(result, 0, kMaterialFlagsValue);
    } else if (index == 290) {
      const uint32_t material =
          resource::shared::kGetMaterialOf(resource::shared::MaterialRefPtr(element));
      // Both 0 and 0xFFFFFFFF stand for no material here and must be caught before the flags are
      // read through the pointer.
      const uint32_t flags =
          material == 0xFFFFFFFF || material == 0
              ? 0
              : resource::shared::kGetMaterialFlags(resource::shared::MaterialPtr(material));
      StoreResult(result, flags, kMaterialFlagsValue);
    } else {
      out->type = kMaterialFlagsValue;
    }
    return first;
  }
  // Remains the answer when there is no motion status, and also for any index other than 290 to
  // 292, with no error reported.
  uint32_t handle = kUnsetPointerWord;
  if (index == 292) {
    // Asks by the resolved target rather than its object, so a null object doesn't matter on this
    // path.
    const vdk::GuestPtr<motion::camera::MotionStatus> r(interpreter::kGetMotionWord328(target));
    if (r) handle = r->floor_contact.element_b;
  }
  StoreResult(result, handle, interpreter::kPointerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFuncGetNodeMaterialValue, FuncGetNodeMaterialValue);

uint32_t FuncGetNodeLocalAxis(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncGetNodeLocalAxis);
  const uint32_t index = builtins::OwnIndex(first);
  ArgumentReader args(owner, first);
  const uint32_t p = args.RawWord();
  // Stored ahead of every test, so a null node, a wrong index and an unreadable address all leave
  // a valid vector behind.
  StoreFallbackVector(result);
  if (p == 0) return args.next();
  // Unsigned, so only 222 to 225 pass; 221 wraps to a huge number and is reported.
  if (index - 222 > 3) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return args.next();
  }
  // The node comes from a script value: read it only where guest memory is.
  if (!ScriptAddressReadable(p, sizeof(engine::scene::SceneNode))) return args.next();
  // The local transform's address is itself read from memory the script chose, so it gets its own
  // range check before the matrix is touched.
  const uint32_t local = vdk::GuestPtr<Transform>(vdk::GuestPtr<engine::scene::SceneNode>(p)->local).address();
  if (local == 0 || !ScriptAddressReadable(local, sizeof(Transform))) return args.next();
  const vdk::GuestPtr<Transform> t(local);
  // Rows are four floats apart: 222 answers the translation at 12 to 14, and the others answer an
  // axis row starting at 4, 0 or 8.
  const auto& m = t->matrix.m;
  switch (index) {
    case 222:
      StoreVector(result, WordOf(m[12]), WordOf(m[13]), WordOf(m[14]));
      break;
    case 223:
      // Negates by flipping the sign bit alone: 0x3F800000 (1.0) becomes 0xBF800000, and a zero
      // component becomes negative zero.
      StoreVector(result, WordOf(m[4]) ^ 0x80000000u, WordOf(m[5]) ^ 0x80000000u,
                  WordOf(m[6]) ^ 0x80000000u);
      break;
    case 224:
      StoreVector(result, WordOf(m[0]), WordOf(m[1]), WordOf(m[2]));
      break;
    // Only 225 gets here, because the range test above has turned away everything outside 222 to
    // 225.
    default:
      StoreVector(result, WordOf(m[8]), WordOf(m[9]), WordOf(m[10]));
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncGetNodeLocalAxis, FuncGetNodeLocalAxis);

// Index 293 answers the entry count and takes no argument; 294 to 296 read an entry number and
// answer that entry's object, position or float.
uint32_t FuncGetObjectLinkValue(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncGetObjectLinkValue);
  namespace component = engine::objects::component;
  const uint32_t index = builtins::OwnIndex(first);
  const vdk::GuestPtr<GameObject> object = TargetObject(owner, index);
  // An index outside 293 to 296 returns silently, with result unwritten and no error.
  if (index - 293 > 3) return first;
  const component::TargetRef link(object ? uint32_t{object->slot_record} : 0);
  if (index == 293) {
    const uint8_t count = link ? engine::objects::kGetTargetByte6C(link) : 0;
    // The count byte read as a signed 16-bit number: never negative.
    StoreInteger(result, count);
    // Returns first itself, as no argument was consumed; the reader is created only for the
    // indexes that have one.
    return first;
  }
  ArgumentReader args(owner, first);
  // The entry number is signed 16-bit, so 0xFFFF is passed on as -1. No range test is made here.
  const auto i = static_cast<int16_t>(args.Half());
  switch (index) {
    case 294: {
      const uint32_t handle = link ? engine::objects::kGetTargetWord(link, i) : 0;
      // A zero handle becomes object 0 directly, without going through GameObjectOfHandle.
      StoreResult(result, handle != 0 ? interpreter::GameObjectOfHandle(handle) : 0,
                  interpreter::kObjectValue);
      break;
    }
    case 295:
      if (!link) {
        StoreFallbackVector(result);
      } else {
        // The position is written through a guest pointer, so the temporary must live on the guest
        // stack. Its words are then copied into result.
        vdk::guest::StackLocal<engine::transform::Vector3> point;
        engine::objects::kGetTargetPosition(point.ptr(), link, i);
        StoreVector(result, *point);
      }
      break;
    default:
      // Reached only by 296. The missing link answers the image's zero with the same float type as
      // a found entry, so the script sees one type either way.
      if (!link) {
        StoreResult(result, At<vdk::be_u32>(image::kZero.address()), interpreter::kFloatValue);
      } else {
        StoreFloat(result, engine::objects::kGetTargetValue(link, i));
      }
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncGetObjectLinkValue, FuncGetObjectLinkValue);

}  // namespace tavo::script::queries
