// The motion step function built-ins: each runs one step of the view motion record of the calling
// object's view slot through its dispatcher and answers the dispatcher's low byte as a boolean.
// They take no arguments and act on the caller's own object. An object bound to no view slot (or
// to one outside 0 to 2, a value scripts can write) has no record: it answers false and no
// dispatcher runs.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_api.h"
#include "script/queries/result_values.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {

namespace {

uint32_t RunMotionStep(uint32_t owner, uint32_t first, uint32_t result,
                       uint32_t (*dispatcher)(uint32_t record)) {
  // The lookup stores the object's state record as the motion globals' current one.
  const uint32_t record = vectors::LocateFollowController(owner);
  const uint32_t code = record != 0 ? dispatcher(record) : 0;
  queries::StoreResult(result, code & 0xFF, interpreter::kIntegerValue);
  return first;
}

}  // namespace

uint32_t FuncMotionStepA(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncMotionStepA">();
  return RunMotionStep(owner, first, result, MotionStepA);
}

uint32_t FuncMotionStepB(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncMotionStepB">();
  return RunMotionStep(owner, first, result, MotionStepB);
}

uint32_t FuncMotionStepC(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncMotionStepC">();
  return RunMotionStep(owner, first, result, MotionStepC);
}

}  // namespace tavo::script::view_control
