// The follow controller's node list and partner list procedures, on the owner's own controller:
// add a node, remove a node (closing the gap), set the partner of an entry.
//
// The count lives in guest memory a script's other procedures reach: a walk never passes the four
// entries, whatever the count says.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/vectors/follow_internal.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::vectors {

namespace {

using builtins::ArgumentReader;
using follow::Controller;
using view_control::kMotionCandidates;

uint32_t NodeArgument(ArgumentReader& args) {
  return interpreter::ResolveObjectHandle(args.Object());
}

Controller OwnController(uint32_t owner) {
  const Controller controller(LocateFollowController(owner));
  if (controller.address() == 0) {
    interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
  }
  return controller;
}

// The entries in use, never more than the list holds (a negative count: none).
uint32_t EntriesInUse(Controller controller) {
  const int32_t count = controller->candidate_count;
  if (count <= 0) return 0;
  return static_cast<uint32_t>(count) < kMotionCandidates ? static_cast<uint32_t>(count)
                                                          : kMotionCandidates;
}

}  // namespace

uint32_t ProcAddFollowNode(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcAddFollowNode);
  ArgumentReader args(owner, first);
  const uint32_t node = NodeArgument(args);
  const Controller controller = OwnController(owner);
  if (controller.address() == 0 || view_control::kToBoolean(node) == 0) return args.next();
  const uint16_t count = static_cast<uint16_t>(int16_t{controller->candidate_count});
  if (count < kMotionCandidates) {
    controller->candidates[count] = node;
    controller->candidate_count = static_cast<int16_t>(count + 1);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcAddFollowNode, ProcAddFollowNode);

uint32_t ProcRemoveFollowNode(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcRemoveFollowNode);
  ArgumentReader args(owner, first);
  const uint32_t node = NodeArgument(args);
  const Controller controller = OwnController(owner);
  if (controller.address() == 0) return args.next();
  const uint32_t count = EntriesInUse(controller);
  if (count == 0) return args.next();
  bool found = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!found && controller->candidates[i] == node) found = true;
    if (found && i < kMotionCandidates - 1) {
      controller->candidates[i] = controller->candidates[i + 1];
      controller->candidate_hits[i] = controller->candidate_hits[i + 1];
    }
  }
  if (found) controller->candidate_count = static_cast<int16_t>(controller->candidate_count - 1);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcRemoveFollowNode, ProcRemoveFollowNode);

uint32_t ProcSetFollowNodePartner(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetFollowNodePartner);
  ArgumentReader args(owner, first);
  const uint32_t node = NodeArgument(args);
  const int32_t entry = static_cast<int32_t>(args.RawWord());
  const Controller controller = OwnController(owner);
  if (controller.address() == 0 || view_control::kToBoolean(node) == 0) return args.next();
  if (entry >= 0 && static_cast<uint32_t>(entry) < EntriesInUse(controller)) {
    controller->candidate_hits[entry] = node;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetFollowNodePartner, ProcSetFollowNodePartner);

}  // namespace tavo::script::vectors
