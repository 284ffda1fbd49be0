// The steps of request tasks that drive a lower remote call and act on its outcome: decode a reply
// and report, confirm the session after a session call, choose a client task's next phase, issue
// a named service call, and choose the next step by a kind word. The task classes that use them
// (client tasks, session-call tasks) lie in other folders: each class's own step entry calls the
// step here with its shape (where its fields lie and which of its steps to arm). Offsets are from
// the task; step addresses are code addresses armed with {step, 0, descriptor, 0}.
//
// A phase or kind word past the table arms nothing new; so that the task does not run the same
// step again on every pass, it then ends its caller Failed with the default failure.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace tavo::online::remote_calls {

inline constexpr uint32_t kReplyNotDecodedCode = 0x80030065;
inline constexpr uint32_t kReplyNotDecodedReported = 0x8003006A;

// The switch that makes replies decoded even when their lower call did not succeed (a byte of
// the console image): the library setting net_force_exchange, which the peer exchange shares
// (off by default, and off while no such setting is registered), so replies are decoded only
// after a success. SetForceDecodeSwitch(0 or 1) overrides it, -1 follows the setting again.
uint8_t ForceDecodeSwitch();
void SetForceDecodeSwitch(int value);
inline constexpr const char* kForceDecodeSettingName = "net_force_exchange";

// --- Decoding a reply ---------------------------------------------------------------------------

struct DecodeReplyShape {
  uint32_t lower_call;     // an embedded ClientCall
  uint32_t success_state;  // u32: the state a decoded reply ends the caller in
  uint32_t reply_object;   // u32: the object the reply is decoded into
  uint32_t caller_result;  // u32: pointer to the caller's FrameworkResult (0 for none)
  // (task, lower call, reply object, a pooled buffer of 1,024 bytes) -> decoded: the owner's reply
  // reader prepared with the call's out-parameters and run. None: nothing decodes.
  std::function<bool(uint32_t task, uint32_t call, uint32_t object, uint32_t buffer)> decode;
};
// A lower call that succeeded (or any, with the force-decode switch): decoded, the caller ends in
// the success state with {0x00010001}; not decoded, 0x80030065 into the caller's result record and
// the caller Succeeded with {0x8003006A}. Otherwise the caller gets the lower call's state and
// result. (CompleteRequestCallB ends the task in each case.)
void DecodeReplyAndCompleteStep(uint32_t task, const DecodeReplyShape& shape);

// --- After a session call ---------------------------------------------------------------------

struct SessionCallShape {
  uint32_t holder;  // u32: the SessionHolderRecord
  uint32_t call;    // an embedded CallContext
  uint32_t next_step;
  uint32_t next_descriptor;
  // (holder) -> the session handler (SessionHandlerRecord), or 0; (handler): the confirmation.
  std::function<uint32_t(uint32_t holder)> session_handler;
  std::function<void(uint32_t handler)> confirm_session;
};
// The own call Succeeded: the handler's marker cleared, the handler confirmed, the session's second
// marker cleared, the next step armed; otherwise AbortRequestCall armed. The own call reset either
// way, so it can be begun again.
void SessionCallDoneStep(uint32_t task, const SessionCallShape& shape);

// --- A client task's phases ---------------------------------------------------------------------

struct ClientTaskPhaseShape {
  uint32_t phase;        // u32
  uint32_t name_source;  // a FrameworkString (the default name maker copies it)
  uint32_t call;         // an embedded CallContext
  uint32_t name_target;  // u32: an object whose FrameworkString lies at name_target_string (0 none)
  uint32_t name_target_string = 0;
  std::array<uint32_t, 6> phase_steps{};
  uint32_t name_step = 0;
  uint32_t failure_step = 0;
  uint32_t descriptor = 0;
  // The task's resources freed (a caller that has gone); none: nothing to free.
  std::function<void(uint32_t task)> release;
  // (temporary FrameworkString to build, the name source's address); none: a copy of the source.
  std::function<void(uint32_t out, uint32_t source)> make_name;
};
// The caller gone: release, finish. The own call Succeeded: with a name target its string assigned
// the made name and the name step armed, else the phase's step (0..5). Otherwise the failure step.
void ClientTaskPhaseStep(uint32_t task, const ClientTaskPhaseShape& shape);

// --- A named service call -------------------------------------------------------------------------

struct ServiceCallShape {
  uint32_t owner;          // u32
  uint32_t proxy;          // u32: the target proxy
  uint32_t name;           // u32: a C-string pointer
  uint32_t argument;       // u32
  uint32_t out_fields[3];  // three out fields (their addresses are passed)
  uint32_t out_word;       // an out word (its address is passed)
  uint32_t result;         // a FrameworkResult of the task
  uint32_t call;           // an embedded CallContext
  uint32_t call_done_step;
  uint32_t result_step;
  uint32_t descriptor;
  // (proxy, owner) -> held; (proxy, call, &out word, name string, argument, &out1, &out2, &out3)
  // -> started. None: no hold, no call.
  std::function<bool(uint32_t proxy, uint32_t owner)> attach_held_object;
  std::function<bool(uint32_t proxy, uint32_t call, uint32_t out_word, uint32_t name,
                     uint32_t argument, uint32_t out1, uint32_t out2, uint32_t out3)>
      issue_named_call;
};
// The proxy made to hold the owner, the name made a FrameworkString, the call issued: started, the
// task waits for the call with the call-done step armed; not started, 0x8001000D in the task's
// result and the result step armed.
void IssueServiceCallStep(uint32_t task, const ServiceCallShape& shape);

// --- The next step by kind ----------------------------------------------------------------------

struct KindStepShape {
  uint32_t kind;  // u32
  uint32_t call;  // an embedded CallContext
  std::array<uint32_t, 4> kind_steps{};  // kind 1 is the class's IssueServiceCallStep entry
  uint32_t descriptor = 0;
};
// The own call Succeeded: the kind's step armed; otherwise the caller completed with the own
// call's result (Succeeded or Failed by its code) and the task finished.
void SelectNextStepByKind(uint32_t task, const KindStepShape& shape);

}  // namespace tavo::online::remote_calls
