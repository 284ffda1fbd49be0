// Control programs: trees of 12-byte nodes in prefix order, each operator followed by its
// operands. An operator sets the cursor to its first operand, reads leaf operands at the cursor
// (12 bytes each) and evaluates sub-expressions through EvaluateControlNode, which leaves the
// cursor after the sub-tree; so the cursor ends after the operator's last operand.
//
// Programs are data. A reference to a control that is not a record of the control table counts
// as no control, so no state is read from wherever its word points. A program nested without end,
// or an operator looping over a sub-expression that never moves the cursor, would run the host
// out of stack or time: each evaluation (from the outermost EvaluateControlNode) is bounded in
// depth and in the operators it runs, and past a bound every further node gives 0 and the
// evaluation ends, with one warning per program.
#include <cstddef>
#include <unordered_set>

#include <vdk/ppc/calls.h>
#include <vdkruntime/logging.h>

#include "script/errors/errors_api.h"
#include "script/input/controls_api.h"
#include "script/input/controls_internal.h"

namespace tavo::script::input {

namespace {

struct EvaluationBounds {
  uint32_t root = 0;  // the outermost node
  uint32_t depth = 0;
  uint32_t nodes = 0;
  bool stopped = false;
};

EvaluationBounds& Bounds() {
  thread_local EvaluationBounds bounds;
  return bounds;
}

class DepthScope {
 public:
  explicit DepthScope(EvaluationBounds& bounds) : bounds_(bounds) { bounds_.depth += 1; }
  ~DepthScope() { bounds_.depth -= 1; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  EvaluationBounds& bounds_;
};

vdk::LogCategoryId ControlsLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("input");
  return id;
}

uint64_t stopped_evaluations = 0;

// One warning for each program that ran past a bound (the first few hundred programs).
void ReportStoppedProgram(uint32_t node, const EvaluationBounds& bounds) {
  constexpr size_t kMaxReported = 256;
  static std::unordered_set<uint32_t> reported;
  stopped_evaluations += 1;
  if (reported.size() >= kMaxReported || !reported.insert(bounds.root).second) return;
  VDK_LOG_WARN(ControlsLog(),
               "control program {:08X} (control {:08X}) stopped at node {:08X}: {} ({} nested, {} "
               "operators run)",
               bounds.root, uint32_t{kControlEvaluation->current_control}, node,
               bounds.depth >= kMaxProgramDepth ? "nested too deep" : "too many operators",
               bounds.depth, bounds.nodes);
}

bool IsOne(uint32_t result) {
  return static_cast<uint8_t>(result) == 1;
}

}  // namespace

uint64_t StoppedEvaluationCount() {
  return stopped_evaluations;
}

// ---- Cursor helpers (controls_internal.h) -------------------------------------------------------

uint32_t StartOperands(uint32_t node) {
  const uint32_t first = node + kNodeSize;
  kControlEvaluation->cursor = first;
  return first;
}

uint32_t NextLeaf() {
  const uint32_t leaf = kControlEvaluation->cursor;
  kControlEvaluation->cursor = leaf + kNodeSize;
  return leaf;
}

uint32_t EvaluateOperand() {
  return EvaluateControlNode(kControlEvaluation->cursor);
}

// ---- Evaluation ---------------------------------------------------------------------------------

uint32_t EvaluateControlNode(uint32_t node) {
  vdk::guest::Enter<"EvaluateControlNode">();
  EvaluationBounds& bounds = Bounds();
  if (bounds.depth == 0) bounds = {.root = node};
  if (bounds.stopped) return 0;
  if (bounds.depth >= kMaxProgramDepth || bounds.nodes >= kMaxProgramNodes) {
    bounds.stopped = true;
    ReportStoppedProgram(node, bounds);
    return 0;
  }
  bounds.nodes += 1;
  const uint8_t op = Node(node).op;
  const uint32_t handler = vdk::guest::At<vdk::be_u32>(kControlOpTable.EntryAddress(op));
  // An entry whose code address no function serves is no operator either.
  if (!vdk::ppc::HasFunction(vdk::guest::Base(), handler)) [[unlikely]] {
    errors::kClearError(0);
    errors::kRaiseError(kMissingOperatorFatalBelow, *kInputModule, 0, kMissingOperatorError,
                        0xFFFFFFFFu, 255, 255, 0);
    return 0;
  }
  const DepthScope scope(bounds);
  return vdk::guest::Call<uint32_t(uint32_t)>(handler, node);
}

uint32_t EvaluateControl(uint32_t control) {
  vdk::guest::Enter<"EvaluateControl">();
  ControlRecord& record = Record(control);
  kControlEvaluation->current_control = control;
  const uint32_t program = record.program;
  kControlEvaluation->cursor = program;
  record.value = *image::kZero;
  if (program == 0) return 0;
  return EvaluateControlNode(program);
}

// ---- Structural operators -----------------------------------------------------------------------

uint32_t OpAnd(uint32_t node) {
  vdk::guest::Enter<"OpAnd">();
  StartOperands(node);
  const uint32_t a = EvaluateOperand();
  const uint32_t b = EvaluateOperand();
  return IsOne(a) && IsOne(b);
}

uint32_t OpOr(uint32_t node) {
  vdk::guest::Enter<"OpOr">();
  StartOperands(node);
  const uint32_t a = EvaluateOperand();
  const uint32_t b = EvaluateOperand();
  return IsOne(a) || IsOne(b);
}

uint32_t OpNot(uint32_t node) {
  vdk::guest::Enter<"OpNot">();
  StartOperands(node);
  return static_cast<uint8_t>(EvaluateOperand()) == 0;
}

// A program's reference to a control is data: one that is not a record of the control table
// counts as no control, so that it never reads a state from wherever the word points.
bool IsTableControl(uint32_t address) {
  const InputBlock& block = *kInputBlock;
  const uint32_t offset = address - block.controls;
  const uint32_t size = sizeof(ControlRecord);
  return address != 0 && offset % size == 0 && offset / size < block.control_count;
}

namespace {

// The state of the control whose address the leaf operand holds, and whether there is one.
struct ReferencedState {
  bool exists;
  int32_t state;
};
ReferencedState ReadReferencedControl(uint32_t node) {
  StartOperands(node);
  const uint32_t control = LeafWord(NextLeaf());
  if (!IsTableControl(control)) return {false, 0};
  return {true, Record(control).state};
}

}  // namespace

uint32_t OpControlJustPressed(uint32_t node) {
  vdk::guest::Enter<"OpControlJustPressed">();
  const ReferencedState r = ReadReferencedControl(node);
  return r.exists && r.state == 1;
}

uint32_t OpControlDown(uint32_t node) {
  vdk::guest::Enter<"OpControlDown">();
  const ReferencedState r = ReadReferencedControl(node);
  return r.exists && r.state > 0;
}

uint32_t OpControlJustReleased(uint32_t node) {
  vdk::guest::Enter<"OpControlJustReleased">();
  const ReferencedState r = ReadReferencedControl(node);
  return r.exists && r.state == -1;
}

uint32_t OpControlUp(uint32_t node) {
  vdk::guest::Enter<"OpControlUp">();
  const ReferencedState r = ReadReferencedControl(node);
  return !r.exists || r.state < 0;
}

uint32_t OpAllOf(uint32_t node) {
  vdk::guest::Enter<"OpAllOf">();
  kControlEvaluation->cursor = node + 2 * kNodeSize;
  kControlEvaluation->sequence_step = 0;
  for (uint32_t i = 0;; ++i) {
    const uint32_t count = LeafWord(node + kNodeSize);  // read again before each one
    if (!(i < count)) return 1;
    if (!IsOne(EvaluateOperand())) return 0;
  }
}

uint32_t OpFalse(uint32_t) {
  vdk::guest::Enter<"OpFalse">();
  return 0;
}

uint32_t OpNothing(uint32_t node) {
  vdk::guest::Enter<"OpNothing">();
  return node;
}

}  // namespace tavo::script::input
