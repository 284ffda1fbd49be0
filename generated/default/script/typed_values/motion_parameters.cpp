// The motion record's numeric parameters as scripts set them: single floats by index (with the
// angle's tangent pair, the height placement and two motion globals), one triple, and the raised,
// set and added vectors.

#include <bit>
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/motion_procedures_internal.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::ResolveProcedureTarget;
using Procedure = interpreter::ProcedureFn;

// Lets scripts change an object's motion record by numeric index. Each of the three procedures
// reads its own index and arguments through ArgumentReader, resolves the target node, finds that
// node's record with MotionRecordOf and returns args.next(). The index selects the field: single
// words go through SetParameter, while the triple and vector procedures choose within their own
// bodies. Arguments are read before the record is tested, so a target without a record still uses
// up its arguments and changes nothing.
inline constexpr vdk::guest::Entry<0x82248958, Procedure> kSetMotionParameter;
inline constexpr vdk::guest::Entry<0x82248C58, Procedure> kSetMotionTriple;
inline constexpr vdk::guest::Entry<0x82248D20, Procedure> kUpdateMotionVectors;

namespace {

// The indices that store the argument's word in one field, and the field.
struct ParameterField {
  uint32_t index;
  uint32_t offset;
};
// The gaps are indices handled elsewhere: 295 in SetParameter's switch, 299 in SetMotionTriple,
// and 303, 305 and 307 in UpdateMotionVectors. An added +4 or +8 picks the second or third float
// of a vector, so 297 writes the y of rates.
inline constexpr ParameterField kParameterFields[] = {
    {292, offsetof(MotionRecord, gravity_factor)},
    {293, offsetof(MotionRecord, ground_factor)},
    {294, offsetof(MotionRecord, rebound_factor)},
    {296, offsetof(MotionRecord, rates)},
    {297, offsetof(MotionRecord, rates) + 4},
    {298, offsetof(MotionRecord, rates) + 8},
    {300, offsetof(MotionRecord, full_settings_vector)},
    {301, offsetof(MotionRecord, full_settings_vector) + 4},
    {302, offsetof(MotionRecord, full_settings_vector) + 8},
    {304, offsetof(MotionRecord, drift_selector)},
    {306, offsetof(MotionRecord, drift_speed)},
    {322, offsetof(MotionRecord, ground_rates)},
    {323, offsetof(MotionRecord, ground_rates) + 4},
    {324, offsetof(MotionRecord, ground_rates) + 8},
};
inline constexpr uint32_t kTangentIndex = 295;
inline constexpr uint32_t kHeightIndex = 326;
inline constexpr uint32_t kGlobalBIndex = 328;
inline constexpr uint32_t kGlobalCIndex = 329;

// The field is viewed as an integer word so a float argument's bits, NaN payload included, arrive
// unchanged. Bounds are left to the caller.
vdk::GuestPtr<vdk::be_u32> WordAt(MotionRef record, uint32_t offset) {
  return vdk::GuestPtr<vdk::be_u32>(record.address() + offset);
}

// The tangent of the scaled angle and sqrt(C / (t * t + C)), the multiply-add fused.
void StoreTangentPair(MotionRef record, float v) {
  // An input that scales to 45 degrees gives t = 1 and floor_limit = sqrt(1 / 2), about 0.7071:
  // with C at one, the second value is the size of the angle's cosine. The two fields describe one
  // angle and have to change together.
  const float angle = v * *image::kAngleArgumentScale;
  const float t = static_cast<float>(vdk::crt::Tan(static_cast<double>(angle)));
  record->slope_factor = t;
  const float c = *image::kOne;
  const float d = vdk::ppc::MultiplyAddSingle(t, t, c);
  record->floor_limit = std::sqrt(c / d);
}

// The table is searched first and a match ends the call even when the record is too small for the
// field. Index 323, for example, writes four bytes at ground_rates + 4 or does nothing. Unknown
// indices fall to the default and are ignored.
void SetParameter(MotionRef record, uint32_t index, uint32_t word) {
  for (const ParameterField& f : kParameterFields) {
    if (f.index != index) continue;
    if (MotionHolds(record, f.offset, 4)) *WordAt(record, f.offset) = word;
    return;
  }
  switch (index) {
    case kTangentIndex:
      StoreTangentPair(record, std::bit_cast<float>(word));
      return;
    case kHeightIndex:
      // Tested before anything is stored, so a record without room for the height gets neither the
      // flags nor the factors.
      if (!MotionHolds(record, offsetof(MotionRecord, support_height), 4)) return;
      // Both flag words are ORed, leaving their other bits, such as the size code, as they were.
      // The placement also overwrites ground_factor with one and rebound_factor with zero, the
      // fields of indices 293 and 294, so a script that wants other factors must set them after
      // index 326.
      record->state_flags = record->state_flags | kMotionHeightMode;
      record->behaviour_flags = record->behaviour_flags | kMotionHeightFlags;
      *WordAt(record, offsetof(MotionRecord, ground_factor)) =
          vdk::guest::At<vdk::be_u32>(image::kOne.address());
      *WordAt(record, offsetof(MotionRecord, rebound_factor)) =
          vdk::guest::At<vdk::be_u32>(image::kZero.address());
      motion::camera::kSetMotionHeight(record.address(), std::bit_cast<float>(word));
      return;
    // This index and the next write globals, not the record, so the value is shared by all
    // objects. They are still reached only when the target has a motion record.
    case kGlobalBIndex:
      vdk::guest::At<vdk::be_u32>(motion::camera::kMotionGlobalFloatB.address()) = word;
      return;
    case kGlobalCIndex:
      vdk::guest::At<vdk::be_u32>(motion::camera::kMotionGlobalFloatC.address()) = word;
      return;
    default:
      return;
  }
}

}  // namespace

uint32_t SetMotionParameter(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetMotionParameter);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const uint32_t word = args.RawWord();
  const MotionRef record = MotionRecordOf(target);
  if (record) SetParameter(record, index, word);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetMotionParameter, SetMotionParameter);

uint32_t SetMotionTriple(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetMotionTriple);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const uint32_t a = args.RawWord();
  const uint32_t b = args.RawWord();
  const uint32_t c = args.RawWord();
  const MotionRef record = MotionRecordOf(target);
  // MotionHolds also answers false for a null record, so no separate test is needed. The result
  // equals setting indices 296, 297 and 298 one by one.
  if (index == 299 && MotionHolds(record, offsetof(MotionRecord, rates), 12)) {
    StoreWords(record.Field(&MotionRecord::rates).As<MotionWords3>(), a, b, c);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetMotionTriple, SetMotionTriple);

uint32_t UpdateMotionVectors(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kUpdateMotionVectors);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  vdk::guest::StackLocal<engine::transform::Vector3> vector;
  args.Vector(vector.ptr());
  const MotionRef record = MotionRecordOf(target);
  // A second view of the same twelve bytes: words serves stores that must keep the bits, in serves
  // comparison and addition.
  const vdk::GuestPtr<MotionWords3> words(vector.address());
  const float in[3] = {vector->x, vector->y, vector->z};
  switch (index) {
    // Each component is replaced only where the given one is above zero. Stored (1, 2, 3) with
    // given (5, 0, -1) becomes (5, 2, 3). This is not a maximum: a given 0.5 replaces a stored 4.
    case 303: {
      if (!MotionHolds(record, offsetof(MotionRecord, settings_vector), 12)) break;
      const float floor = *image::kZero;
      const vdk::GuestPtr<MotionWords3> raised = record.Field(&MotionRecord::settings_vector)
                                                     .As<MotionWords3>();
      const uint32_t old[3] = {raised->x, raised->y, raised->z};
      const uint32_t given[3] = {words->x, words->y, words->z};
      uint32_t out[3];
      for (int i = 0; i < 3; ++i)
        out[i] = in[i] > floor ? given[i] : old[i];  // a NaN is not greater
      StoreWords(raised, out[0], out[1], out[2]);
      break;
    }
    // Replaces the whole vector, zero and negative components included, unlike index 303.
    case 305:
      if (MotionHolds(record, offsetof(MotionRecord, drift_direction), 12))
        StoreWords(record.Field(&MotionRecord::drift_direction).As<MotionWords3>(), words->x, words->y,
                   words->z);
      break;
    // Adds to the vector that index 305 sets, so repeated calls accumulate: (1, 0, 0) plus (0, 2,
    // 0) gives (1, 2, 0). Float addition is needed here, so the words are not moved raw.
    case 307:
      if (MotionHolds(record, offsetof(MotionRecord, drift_direction), 12)) {
        record->drift_direction.x = record->drift_direction.x + in[0];
        record->drift_direction.y = record->drift_direction.y + in[1];
        record->drift_direction.z = record->drift_direction.z + in[2];
      }
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kUpdateMotionVectors, UpdateMotionVectors);

}  // namespace tavo::script::typed_values
