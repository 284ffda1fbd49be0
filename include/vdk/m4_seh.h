// Guest structured exception handling: the guest try scopes of a function, the routines that run
// their filters and termination handlers with the guest registers the console would have had, and
// M4SehRun, which gives a function with scopes its shape (scope state, resume loop, handler block).
//
// A function with scopes is written as
//
//   void sub_82001000(PPCContext& ctx, uint8_t* base) {
//     static constexpr M4SehScope kScopes[] = {{0x82001010, 0x82001040, 0x82001100, 0x82001050}};
//     M4SehRun(ctx, base, kScopes, [&](uint32_t label, M4SehBody& seh) {
//       switch (label) {
//         case 0: break;
//         case 0x82001050: goto handler;
//         default: seh.UnknownLabel();
//       }
//       seh.Pc(0x82001010);
//       ...
//       seh.Call(0x82001020, [&] { ctx.lr = 0x82001024; sub_82002000(ctx, base); });
//       return;
//     handler:
//       ...
//     });
//   }
//
// See docs/exceptions-and-jumps.md for the mechanism and the rules for code it crosses.
#pragma once

#include <cstdint>
#include <span>

#include <vdk/guest/be.h>
#include <vdk/ppc/context.h>
#include <vdkruntime/exceptions.h>
#include <vdkruntime/function_table.h>

namespace vdk {

// One guest try scope: four host-order words. Innermost scopes come first in a table.
struct M4SehScope {
  uint32_t begin;    // first instruction of the scope
  uint32_t end;      // just past the scope
  uint32_t handler;  // filter function (exception scope) or termination handler
  uint32_t target;   // handler block of an exception scope; 0 marks a termination scope
};
static_assert(sizeof(M4SehScope) == 16);

// What a guest filter finds on its stack: the guest exception record and the exception-pointers
// pair (r3 points to the pair).
struct M4SehGuestRecord {
  be_u32 code;
  be_u32 flags;
  be_u32 nested;
  be_u32 address;
  be_u32 parameter_count;
  be_u32 parameters[exceptions::kMaxParameters];
};
VDK_RECORD_SIZE(M4SehGuestRecord, 80);
VDK_RECORD_OFFSET(M4SehGuestRecord, parameters, 20);

struct M4SehGuestPointers {
  be_u32 record;
  be_u32 context;  // always 0: the guest context is not exposed
};
VDK_RECORD_SIZE(M4SehGuestPointers, 8);

// The registers a function's own frame keeps across calls.
struct alignas(16) M4SehNonvolatiles {
  PPCVRegister v14_31[18];
  PPCVRegister v64_127[64];
  PPCRegister r14_31[18];
  double f14_31[18];
  PPCCRRegister cr2, cr3, cr4;
  uint32_t fpcr;
  PPCRegister r1, r2, r13;
};

// One per call of a function with scopes, in its host frame.
struct M4SehScopeState {
  const M4SehScope* table = nullptr;
  uint32_t count = 0;
  uint32_t establisher = 0;    // guest r1 on entry
  uint32_t current_pc = 0;     // guest instruction being executed
  uint8_t saved = 0;           // bit 0: nonvolatiles holds the frame's registers
  uint8_t normal_exit = 0;     // bit 0: the function leaves by its own return
  uint32_t resume_pc = 0;      // where the body resumes after a handled exception; 0 = none
  uint32_t resume_scope = 0;   // the chosen scope: the number of inner scopes to unwind
  uint8_t unwind_pending = 0;  // the resume was asked for by a guest unwind to this frame
  uint32_t unwind_value = 0;   // r3 when that unwind resumes
  M4SehNonvolatiles nonvolatiles;
};

// Host function at a filter or handler address of a scope table: the function-table entry, with
// no range test and no resolver fallback.
using M4SehLookup = GuestFunction (*)(uint32_t guest_address, uint8_t* base);
inline GuestFunction M4SehLookupTable(uint32_t guest_address, uint8_t* base) {
  return runtime::ReadFunctionTable(base, guest_address);
}

// Copies the frame's registers into the state and sets saved.
void SaveNonvolatiles(M4SehScopeState& state, const PPCContext& ctx);
// When saved is set: copies them back (the FP control word by the merge rule) and clears saved.
void RestoreNonvolatiles(M4SehScopeState& state, PPCContext& ctx);

// The host filter of a function's scopes: kContinueExecution, kContinueSearch or kExecuteHandler.
int M4SehFilter(const exceptions::HostException& exception, M4SehScopeState& state, PPCContext& ctx,
                uint8_t* base, M4SehLookup lookup);
// Runs the termination handlers an exception leaving the function (or, when this function's own
// handler was chosen, leaving the scopes inside the chosen one) must run.
void M4SehUnwind(M4SehScopeState& state, PPCContext& ctx, uint8_t* base, M4SehLookup lookup);

// The function's entry on the thread's chain: its filter is M4SehFilter on its state.
class M4SehFrame final : public exceptions::ScopeRegistration {
 public:
  M4SehFrame(M4SehScopeState& state, PPCContext& ctx, uint8_t* base, M4SehLookup lookup)
      : state_(state), ctx_(ctx), base_(base), lookup_(lookup) {}

  int Filter(const exceptions::HostException& exception) override {
    return M4SehFilter(exception, state_, ctx_, base_, lookup_);
  }
  uint32_t CurrentPc() const override { return state_.current_pc; }

  // The scope guard: unless the function left by its own return, runs M4SehUnwind. Guest code
  // it runs cannot choose this frame or any outside it (they are being left).
  void Guard() {
    if (state_.normal_exit & 1) return;
    exceptions::SearchFloor busy;
    M4SehUnwind(state_, ctx_, base_, lookup_);
  }

 private:
  M4SehScopeState& state_;
  PPCContext& ctx_;
  uint8_t* base_;
  M4SehLookup lookup_;
};

// Runs the frame's scope guard when the body's host scope is left, by return or by exception.
// The guard runs guest code, so the destructor may throw (a guest exception or jump raised in a
// termination handler and not taken inside it ends the process, as C++ does for any exception
// escaping a destructor during unwinding).
class M4SehGuardScope {
 public:
  explicit M4SehGuardScope(M4SehFrame& frame) : frame_(frame) {}
  ~M4SehGuardScope() noexcept(false) { frame_.Guard(); }
  M4SehGuardScope(const M4SehGuardScope&) = delete;
  M4SehGuardScope& operator=(const M4SehGuardScope&) = delete;

 private:
  M4SehFrame& frame_;
};

// What a body uses to keep its scope state current.
class M4SehBody {
 public:
  M4SehBody(M4SehScopeState& state, PPCContext& ctx) : state_(state), ctx_(ctx) {}

  // Before each guest instruction (at least before each one that can fault or call).
  void Pc(uint32_t guest_pc) { state_.current_pc = guest_pc; }

  // A call at guest_pc: the frame's registers are kept for the filters while the callee runs.
  template <typename Callee>
  void Call(uint32_t guest_pc, Callee&& callee) {
    state_.current_pc = guest_pc;
    SaveNonvolatiles(state_, ctx_);
    callee();
    state_.saved = 0;
  }

  // The resume branch met a label the function does not have: ends the process (fast-fail 7).
  [[noreturn]] void UnknownLabel() const { exceptions::FastFail(7); }

  const M4SehScopeState& state() const { return state_; }

 private:
  M4SehScopeState& state_;
  PPCContext& ctx_;
};

// Entry: fills the state for a function with the scope table.
void M4SehEnter(M4SehScopeState& state, std::span<const M4SehScope> table, const PPCContext& ctx);
// Top of the resume loop: takes the resume pc (0 = the first instruction) and resets the fields.
uint32_t M4SehTakeResume(M4SehScopeState& state);
// The host handler block of the chosen frame, before the resume loop continues.
void M4SehHandlerBlock(M4SehScopeState& state, PPCContext& ctx);

// A function with guest scopes. The body receives the label to continue at (0 = its first
// instruction; after a handled exception the chosen scope's target, or a guest unwind's address)
// and must end the process through UnknownLabel for any label it does not have.
template <typename Body>
void M4SehRun(PPCContext& ctx, uint8_t* base, std::span<const M4SehScope> table, Body&& body,
              M4SehLookup lookup = &M4SehLookupTable) {
  M4SehScopeState state;
  M4SehEnter(state, table, ctx);
  M4SehFrame frame(state, ctx, base, lookup);
  M4SehBody seh(state, ctx);
  for (;;) {
    const uint32_t label = M4SehTakeResume(state);
    try {
      M4SehGuardScope guard(frame);
      body(label, seh);
      state.saved = 0;
      state.normal_exit |= 1;
      return;
    } catch (const exceptions::FrameTransfer& transfer) {
      if (!transfer.Targets(frame)) throw;
      M4SehHandlerBlock(state, ctx);
    }
  }
}

}  // namespace vdk
