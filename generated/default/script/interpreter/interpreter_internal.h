// The interpreter core's functions as the subsystem's own files call them (plain C++ calls; other
// subsystems go through the Entry constants of interpreter_api.h).
#pragma once

#include <cstdint>

#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::interpreter {

uint32_t EvaluateScriptNode(uint32_t owner, uint32_t node, uint32_t result);
uint32_t SkipSubtree(uint32_t node);
uint32_t SkipToBlockEnd(uint32_t node);
uint32_t SkipCallArguments(uint32_t first);
uint32_t IsNodeAtDepth(uint32_t node, uint8_t depth);

uint32_t SetProcedureStatus(uint32_t status);
uint32_t GetProcedureStatus();
void SetPendingTarget(uint32_t owner, uint32_t target);
void ResolveBuiltinTarget(uint32_t flag, uint32_t default_object, uint32_t target_word);
uint32_t GetProcedureFlags(uint32_t index);
uint32_t GetFunctionFlags(uint32_t index);

uint32_t RunStatementList(uint32_t owner, uint32_t first, uint32_t result);
uint32_t MergeDeferredStatus(uint32_t value, uint32_t next, uint8_t depth);
uint32_t RunScriptInstance(uint32_t owner, uint32_t instance);

uint32_t StepAction(uint32_t owner, uint32_t index);
uint32_t BindActionArguments(uint32_t owner, uint32_t first);

// (StoreStatus and TryReadScriptWord, which the built-ins call too, are in interpreter_api.h.)
// Whether size bytes (1 to a page) at an address a script supplied can be read as one record: a
// range no longer than a page touches only the pages of its first and last bytes, and the aligned
// words that hold those bytes lie on those pages. A range across the end of the address space or
// the start of the physical view is no record.
bool ScriptRangeReadable(uint32_t address, uint32_t size);

// How a walk follows the links between an object's records. The running owner's records are the
// game's own and are read directly (the hot path); a named object's (a script constant, a value
// from a variable) come from the script, and a record on the way that cannot be read ends the
// walk, reported as kErrorBadScriptAddress.
enum class Links : uint8_t { kOwn, kNamed };

// Whether the walk may read the record (or field) at p.
template <typename T>
bool CanFollow(Links links, vdk::GuestPtr<T> p) {
  return links == Links::kOwn || ScriptRangeReadable(p.address(), sizeof(T));
}
// A handle's game object (its word +4) and its variable holder (the object's script slot +0), 0
// for a link of 0; false, with 0, when a named object's record on the way cannot be read.
// HandleObject and VariableHolderOf are these walks for the running owner.
bool FollowHandleObject(Links links, uint32_t handle, uint32_t& object);
bool FollowVariableHolder(Links links, uint32_t handle, uint32_t& holder);

// The work bound of a run (run_work.cpp): the outermost scope of a run starts its count, and puts
// the while-loop and counted-loop depths back to their values at its start when the run ends at
// the bound or is unwound by an exception.
class RunScope {
 public:
  RunScope();
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
};
// (ChargeRunWork, the charge of a unit of work, is inline in interpreter_api.h.)
inline bool RunWorkExhausted() {
  return detail::run_work.scopes != 0 && detail::run_work.exhausted;
}

// True when the instance is set and has a suspension table (a script evaluated outside a run has
// neither: its actions and sub-scripts then keep no place across frames).
bool HasSuspensionTable(uint32_t instance);

// ---- Errors, conversions, lists, operands, script data and positions (plain calls inside the
// subsystem; the Entry constants of interpreter_api.h name them for other subsystems).
void ReportScriptError(uint16_t code, uint32_t extra);
uint32_t ConvertValueToInteger(uint32_t value);
uint32_t PromoteNumericOperands(uint32_t a, uint32_t b);
void AppendListItem(uint32_t list, uint32_t item);
uint32_t ListContains(uint32_t list, uint32_t item);
uint32_t EvaluateObjectOperand(uint32_t owner, uint32_t node, uint32_t handle_word);
void SetVectorComponent(uint8_t component, uint32_t value, float f);
uint32_t SwitchScriptState(uint32_t instance, uint32_t state);
void GetNodeWorldPoint(uint32_t node, uint32_t out);
float MeasureVector(uint32_t vector, uint32_t mask);

// Object variables and the assignment's target (object_variables.cpp, assignment.cpp).
uint32_t LoadObjectVariable(uint32_t number, uint32_t element, uint32_t holder, uint32_t value);
uint32_t StoreObjectVariable(uint32_t number, uint32_t element, uint32_t holder, uint32_t value);
uint32_t LoadHandleVariable(uint32_t number, uint32_t element, uint32_t handle, uint32_t value);
uint32_t StoreHandleVariable(uint32_t number, uint32_t element, uint32_t handle, uint32_t value);
// A variable of the object a handle names, its links followed as the walk says (the two entries
// above are these for the running owner).
uint32_t LoadVariableOf(Links links, uint32_t number, uint32_t element, uint32_t handle,
                        uint32_t value);
uint32_t StoreVariableOf(Links links, uint32_t number, uint32_t element, uint32_t handle,
                         uint32_t value);
void LoadAssignTarget(uint32_t target, uint32_t kind, uint32_t variable, uint32_t element,
                      uint32_t field, uint32_t value);
void StoreAssignTarget(uint32_t target, uint32_t kind, uint32_t variable, uint32_t element,
                       uint32_t field, uint32_t value);
// The operator built-ins (operators.cpp, assignment.cpp, member_access.cpp).
uint32_t ArithmeticOperator(uint32_t owner, uint32_t first, uint32_t result);
uint32_t VectorScaleOperator(uint32_t owner, uint32_t first, uint32_t result);
uint32_t VectorOperator(uint32_t owner, uint32_t first, uint32_t result);
uint32_t AssignmentOperator(uint32_t owner, uint32_t first, uint32_t result);

}  // namespace tavo::script::interpreter
