// Statement lists and the script run: the deferred status, the list loop, the rules, the sequence
// and the entry the object layer calls once per frame for each script instance.
//
// A run is bounded: one RunScriptInstance (or an outermost statement list run on its own) does at
// most a bound of work (run_work.cpp). A script that would loop for ever (a while loop whose
// condition stays true, a rule or sequence that restarts every time) is reported once as a script
// error and every list of the run then stops with status 0x02.
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_suspension_records.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::interpreter {
namespace {

using vdk::guest::At;
using vdk::guest::Entry;

inline constexpr Entry<0x82264FE8, uint32_t(uint32_t value, uint32_t next, uint8_t depth)>
    kMergeDeferredStatus;
inline constexpr Entry<0x822651D8, uint32_t(uint32_t owner, uint32_t instance)> kRunRules;
inline constexpr Entry<0x822652E8, uint32_t(uint32_t owner, uint32_t instance)> kRunSequence;
inline constexpr Entry<0x822653C0, void(uint32_t instance)> kTakeOverSequenceSuspension;

InstanceRef CurrentInstance() {
  return InstanceRef(*kCurrentInstance);
}

constexpr uint32_t kNoEntry = 0xFFFFFFFF;

// The open entry of the rule in the instance's table, or kNoEntry.
uint32_t OpenEntryOf(uint32_t instance, uint32_t rule) {
  if (!HasSuspensionTable(instance)) return kNoEntry;
  const uint32_t open = kFindSuspension(instance, rule);
  return open < InstanceRef(instance)->suspensions->capacity ? open : kNoEntry;
}

}  // namespace

bool HasSuspensionTable(uint32_t instance) {
  return instance != 0 && InstanceRef(instance)->suspensions.get().address() != 0;
}

uint32_t MergeDeferredStatus(uint32_t value, uint32_t next, uint8_t depth) {
  vdk::guest::Enter(kMergeDeferredStatus);
  const uint8_t status = ValueRef(value)->word[0] & 0xFF;
  const uint8_t deferred = *kDeferredStatus;
  if ((deferred & kStatusNoneDeferred) != 0) return status;
  if (*kDeferredDelay != 0) {
    *kDeferredDelay = 0;
    return status;
  }
  const uint8_t merged = (status & kStatusActionDone) != 0 && IsNodeAtDepth(next, depth) != 0
                             ? status
                             : static_cast<uint8_t>(deferred | (status & 0x1C));
  *kDeferredStatus = kStatusNoneDeferred;
  *kDeferredDelay = 1;
  return merged;
}
VDK_GUEST_FUNCTION(kMergeDeferredStatus, MergeDeferredStatus);

uint32_t RunStatementList(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kRunStatementList);
  const RunScope scope;
  const uint8_t depth = ReadScriptNode(first).depth;
  uint32_t node = EvaluateScriptNode(owner, first, result);
  uint32_t status = MergeDeferredStatus(result, node, depth);
  // A run past its work bound stops every list: its statements are met again in a later run.
  while ((status & kStatusEndOfList) == 0) {
    if (RunWorkExhausted()) {
      status = kStatusStop;
      break;
    }
    if ((status & kStatusRestart) != 0) break;
    const uint32_t instance = *kCurrentInstance;
    if ((status & kStatusActionDone) != 0 && HasSuspensionTable(instance)) {
      kCloseSuspension(instance);
    }
    if ((status & kStatusStopRules) != 0) {
      if (HasSuspensionTable(instance)) kReleaseSuspensionsAfter(instance, *kCurrentRule);
      break;
    }
    const NodeView next = ReadScriptNode(node);
    if (next.type == kEndOfListNode) {
      status = kStatusEndOfList;
      break;
    }
    if ((status & kStatusStop) != 0) break;
    if (*kSequenceMode != 0) CurrentInstance()->sequence_node = node;
    const uint32_t after = EvaluateScriptNode(owner, node, result);
    status = MergeDeferredStatus(result, after, next.depth);
    node = after;
  }
  if (RunWorkExhausted()) status = kStatusStop;
  StoreStatus(result, status);
  return node;
}
VDK_GUEST_FUNCTION(kRunStatementList, RunStatementList);

uint32_t RunRules(uint32_t owner, uint32_t instance) {
  vdk::guest::Enter(kRunRules);
  const InstanceRef run(instance);
  *kCurrentInstance = instance;
  *kSequenceMode = 0;
  vdk::guest::StackLocal<ScriptValue> value;
  for (;;) {
    const vdk::GuestPtr<ScriptState> state = run->state;
    if (!state) return 0;  // an instance without a state (corrupt data) has no rules
    const uint32_t count = state->rule_count;
    if (count == 0 || count > kMaxRules) return 0;
    bool restart = false;
    for (uint32_t i = 0; i < count && !restart; ++i) {
      *kCurrentRule = static_cast<uint8_t>(i + 1);
      const uint32_t open = OpenEntryOf(instance, i + 1);
      const uint32_t node = open != kNoEntry ? kResumeSuspension(instance, open)
                                             : uint32_t{At<vdk::be_u32>(state->rules + 4 * i)};
      RunStatementList(owner, node, value.address());
      const uint32_t status = value->word[0] & 0xFF;
      if ((status & kStatusStopRules) != 0) return 1;
      if ((status & kStatusRestart) != 0) {
        if (RunWorkExhausted()) return 0;
        *kActionRan = 0;
        restart = true;
      } else if ((status & kStatusEndOfList) == 0) {
        return 0;
      }
    }
    if (!restart) return 0;
  }
}
VDK_GUEST_FUNCTION(kRunRules, RunRules);

uint32_t RunSequence(uint32_t owner, uint32_t instance) {
  vdk::guest::Enter(kRunSequence);
  const InstanceRef run(instance);
  *kCurrentInstance = instance;
  *kSequenceMode = 1;
  uint32_t node = run->sequence_node;
  if (node == 0) return kStatusEndOfList;
  *kCurrentRule = 0;
  const uint32_t open = OpenEntryOf(instance, 0);
  if (open != kNoEntry) node = kResumeSuspension(instance, open);
  if (ReadScriptNode(node).type == kEndOfListNode) {
    if (!run->state) return kStatusEndOfList;  // no state: no first node to start again at
    const uint32_t cell = run->state->sequence_cell;
    node = At<vdk::be_u32>(cell);
  }
  vdk::guest::StackLocal<ScriptValue> value;
  const uint32_t next = RunStatementList(owner, node, value.address());
  const uint32_t status = value->word[0] & 0xFF;
  if ((status & (kStatusRestart | kStatusStop)) == 0) run->sequence_node = next;
  return status;
}
VDK_GUEST_FUNCTION(kRunSequence, RunSequence);

void TakeOverSequenceSuspension(uint32_t instance) {
  vdk::guest::Enter(kTakeOverSequenceSuspension);
  const InstanceRef run(instance);
  const uint32_t open = OpenEntryOf(instance, 0);
  if (open == kNoEntry) return;
  run->sequence_node = kResumeSuspension(instance, open);
  kReleaseRule0Suspensions(instance);
}
VDK_GUEST_FUNCTION(kTakeOverSequenceSuspension, TakeOverSequenceSuspension);

uint32_t RunScriptInstance(uint32_t owner, uint32_t instance) {
  vdk::guest::Enter(kRunScriptInstance);
  const RunScope scope;
  uint32_t ran = 0;
  for (;;) {
    *kActionRan = 0;
    uint32_t status = RunRules(owner, instance);
    if (status == 1 || *kActionRan != 0) {
      TakeOverSequenceSuspension(instance);
    } else {
      status = RunSequence(owner, instance);
    }
    ran |= *kActionRan;
    if ((status & kStatusRestart) == 0 || (status & kStatusStopRules) != 0) return ran;
    if (RunWorkExhausted()) return ran;
  }
}
VDK_GUEST_FUNCTION(kRunScriptInstance, RunScriptInstance);

}  // namespace tavo::script::interpreter
