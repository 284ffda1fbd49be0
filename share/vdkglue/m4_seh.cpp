/*
 * Runs the exception filters and termination handlers of a guest function's scope table on behalf
 * of the host's exception handling. M4SehEnter resets the M4SehScopeState that the other calls
 * share; M4SehFilter decides whether this frame takes an exception and leaves the resume label and
 * scope index there; M4SehUnwind then runs the termination handlers being left. M4SehTakeResume
 * clears the label and the pending unwind, which M4SehUnwind and M4SehHandlerBlock read, so it has
 * to come after them. Guest code runs on the caller's PPCContext, which is copied first and put
 * back afterwards.
 */
#include <cstdlib>
#include <cstring>

#include <immintrin.h>

#include <vdk/m4_seh.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/logging.h>

namespace vdk {

namespace {

using exceptions::GuestExceptionRecord;
using exceptions::GuestUnwindTarget;
using exceptions::HostException;

// The frame a guest filter or termination handler runs on, below the 16-byte aligned r1: the
// guest exception record, the exception-pointers pair {record, context = 0} and the new r1.
inline constexpr uint32_t kFrameRecordOffset = 0x380;
inline constexpr uint32_t kFramePointersOffset = 0x390;
// With r1 = 0x7001F238 the aligned base is 0x7001F230: the record lies at 0x7001EEB0, the pointers
// pair at 0x7001EEA0 and the new r1 is 0x7001EE30.
inline constexpr uint32_t kFrameSize = 0x400;

// Flush-to-zero, denormals-are-zero and the rounding bits come from a saved FP control word.
inline constexpr uint32_t kMergedFpBits = ppc::kMxcsrDenormalControl | ppc::kMxcsrRoundingField;
// 0x8000 flush-to-zero, 0x6000 rounding field, 0x0040 denormals-are-zero.
static_assert(kMergedFpBits == 0xE040);

// The other MXCSR bits, exception masks and sticky flags, stay as the host has them now. Live
// 0x1FA0 merged with saved 0x9FC0 gives 0x1FA0 | 0x8040 = 0x9FE0. The field and the register are
// written together so that they agree.
void MergeFpControl(PPCContext& ctx, uint32_t saved_word) {
  const uint32_t word = (_mm_getcsr() & ~kMergedFpBits) | (saved_word & kMergedFpBits);
  _mm_setcsr(word);
  ctx.fpcr = word;
}

// Vector registers of the frame: v14 to v31 and v64 to v127.
inline constexpr unsigned kFirstVr = 14;
inline constexpr unsigned kSecondVr = 64;
inline constexpr unsigned kFirstNonvolatile = 14;

// The whole context aside while guest code runs for a filter or handler, and put back after.
class ContextAside {
 public:
  explicit ContextAside(const PPCContext& ctx) : copy_(ctx) {}

  // Every field through the CR fields, the FP control word by the merge rule, the floating-point
  // and vector registers. The indirect-target field keeps what the guest code left.
  void PutBack(PPCContext& ctx) const {
    // Relies on the field order of PPCContext: whatever is declared before fpcr is restored here.
    std::memcpy(&ctx, &copy_, offsetof(PPCContext, fpcr));
    MergeFpControl(ctx, copy_.fpcr);
    // Runs from f0 to the end of the context, not over f0 alone.
    std::memcpy(static_cast<void*>(&ctx.f0), &copy_.f0,
                sizeof(PPCContext) - offsetof(PPCContext, f0));
  }

 private:
  PPCContext copy_;
};

// Puts the frame's registers into the context when saved is set, so guest code sees them.
// Returns saved's value before, for PutBack.
uint8_t UseFrameRegisters(M4SehScopeState& state, PPCContext& ctx) {
  // Read first, because RestoreNonvolatiles clears the flag.
  const uint8_t saved = state.saved;
  RestoreNonvolatiles(state, ctx);
  return saved;
}

// Half-open: a pc equal to end belongs to the next range, so adjacent scopes do not both claim it.
bool Contains(const M4SehScope& scope, uint32_t pc) {
  return pc >= scope.begin && pc < scope.end;
}

GuestFunction Lookup(M4SehLookup lookup, uint32_t guest_address, uint8_t* base) {
  GuestFunction fn = lookup(guest_address, base);
  if (fn == nullptr) {
    // A scope table that names no function: the image and the table disagree.
    VDK_LOG_CRITICAL(exceptions::KernelLog(), "M4 seh: no function at {:08X}", guest_address);
    // abort() does not unwind or run exit handlers, so the message is pushed out first.
    logging::Flush();
    std::abort();
  }
  return fn;
}

void StoreRecord(uint8_t* base, uint32_t address, const GuestExceptionRecord& record) {
  auto& image = *reinterpret_cast<M4SehGuestRecord*>(mem::Host(base, address));
  image.code = record.code;
  image.flags = record.flags;
  image.nested = record.nested;
  image.address = record.address;
  image.parameter_count = record.parameter_count;
  // Copies every slot, whatever parameter_count says.
  for (uint32_t i = 0; i < exceptions::kMaxParameters; ++i) {
    image.parameters[i] = record.parameters[i];
  }
}

void StorePointers(uint8_t* base, uint32_t address, uint32_t record) {
  auto& image = *reinterpret_cast<M4SehGuestPointers*>(mem::Host(base, address));
  image.record = record;
  image.context = 0;
}

// The guest record a filter sees, or false for an exception the scopes do not take.
bool GuestRecordFor(const HostException& exception, const M4SehScopeState& state,
                    const uint8_t* base, GuestExceptionRecord& record) {
  switch (exception.code) {
    case exceptions::kGuestExceptionCode:
      if (exception.unwinding || exception.parameter_count < 1) return false;
      record = *reinterpret_cast<const GuestExceptionRecord*>(exception.parameters[0]);
      return true;
    case exceptions::kAccessViolationCode:
    case exceptions::kInPageErrorCode: {
      if (exception.parameter_count < 2) return false;
      const uint64_t host = exception.parameters[1];
      // The lower bound is tested before the subtraction below, which would wrap around for an
      // address under the base.
      const auto first = reinterpret_cast<uintptr_t>(base);
      // Faults anywhere in the reservation are guest accesses, the guard past its end included.
      if (host < first || host - first >= mem::kReservationBytes) return false;
      // Value-initialised, so the flags do not carry kNonContinuable and the unused parameter
      // slots hold no leftovers.
      record = GuestExceptionRecord{};
      record.code = exception.code;
      record.address = state.current_pc;
      record.parameter_count = 2;
      record.parameters[0] = static_cast<uint32_t>(exception.parameters[0]);
      record.parameters[1] = mem::GuestAddressAtOffset(host - first);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void SaveNonvolatiles(M4SehScopeState& state, const PPCContext& ctx) {
  M4SehNonvolatiles& nv = state.nonvolatiles;
  // One loop serves three register files because each range starts at 14 and has 18 registers: 14
  // + 17 = 31.
  for (unsigned i = 0; i < 18; ++i) {
    nv.r14_31[i] = ctx.Gpr(kFirstNonvolatile + i);
    nv.f14_31[i] = ctx.Fpr(kFirstNonvolatile + i).f64;
    nv.v14_31[i] = ctx.v[kFirstVr + i];
  }
  for (unsigned i = 0; i < 64; ++i)
    nv.v64_127[i] = ctx.v[kSecondVr + i];
  nv.cr2 = ctx.cr2;
  nv.cr3 = ctx.cr3;
  nv.cr4 = ctx.cr4;
  nv.fpcr = ctx.fpcr;
  nv.r1 = ctx.r1;
  nv.r2 = ctx.r2;
  nv.r13 = ctx.r13;
  state.saved = 1;
}

void RestoreNonvolatiles(M4SehScopeState& state, PPCContext& ctx) {
  // Without a save the context stays as it is. The flag is cleared at the end, so one save serves
  // one restore unless a caller sets it again.
  if ((state.saved & 1) == 0) return;
  const M4SehNonvolatiles& nv = state.nonvolatiles;
  for (unsigned i = 0; i < 18; ++i) {
    ctx.Gpr(kFirstNonvolatile + i) = nv.r14_31[i];
    ctx.Fpr(kFirstNonvolatile + i).f64 = nv.f14_31[i];
    ctx.v[kFirstVr + i] = nv.v14_31[i];
  }
  for (unsigned i = 0; i < 64; ++i)
    ctx.v[kSecondVr + i] = nv.v64_127[i];
  ctx.cr2 = nv.cr2;
  ctx.cr3 = nv.cr3;
  ctx.cr4 = nv.cr4;
  MergeFpControl(ctx, nv.fpcr);
  ctx.r1 = nv.r1;
  ctx.r2 = nv.r2;
  ctx.r13 = nv.r13;
  state.saved = 0;
}

int M4SehFilter(const HostException& exception, M4SehScopeState& state, PPCContext& ctx,
                uint8_t* base, M4SehLookup lookup) {
  if (exception.code == exceptions::kGuestUnwindCode) {
    if (exception.parameter_count < 1) return exceptions::kContinueSearch;
    const auto& target = *reinterpret_cast<const GuestUnwindTarget*>(exception.parameters[0]);
    // The establisher, r1 at M4SehEnter, identifies the frame; an unwind aimed at another frame
    // passes through.
    if (target.establisher != state.establisher) return exceptions::kContinueSearch;
    state.resume_pc = target.address;
    // An index past the last scope makes M4SehUnwind consider the whole table.
    state.resume_scope = state.count;
    state.unwind_pending = 1;
    state.unwind_value = target.value;
    return exceptions::kExecuteHandler;
  }

  GuestExceptionRecord record;
  if (!GuestRecordFor(exception, state, base, record)) return exceptions::kContinueSearch;

  for (uint32_t i = 0; i < state.count; ++i) {
    const M4SehScope& scope = state.table[i];
    // A target of 0 marks a termination handler, which M4SehUnwind runs. Filters are asked in
    // table order, so the earlier of two covering scopes decides first.
    if (scope.target == 0 || !Contains(scope, state.current_pc)) continue;

    // Copied before the frame's registers go in, so PutBack returns the context as it was on
    // entry.
    const ContextAside aside(ctx);
    const uint8_t saved = UseFrameRegisters(state, ctx);
    const uint32_t a = ctx.r1.u32 & ~0xFu;
    StoreRecord(base, a - kFrameRecordOffset, record);
    StorePointers(base, a - kFramePointersOffset, a - kFrameRecordOffset);
    ctx.r1.u32 = a - kFrameSize;
    ctx.r3.u64 = a - kFramePointersOffset;
    ctx.r4.u64 = state.establisher;
    ctx.r12.u64 = state.establisher;
    Lookup(lookup, scope.handler, base)(ctx, base);
    // Must be read before PutBack, which overwrites r3.
    const int32_t disposition = ctx.r3.s32;
    VDK_LOG_INFO(exceptions::KernelLog(),
                 "M4 seh_filter pc={:08X} code={:08X} filter={:08X} disposition={} "
                 "establisher={:08X}",
                 state.current_pc, record.code, scope.handler, disposition, state.establisher);
    aside.PutBack(ctx);
    // Set again so that the next scope, M4SehUnwind or M4SehHandlerBlock can restore the same
    // registers.
    state.saved = saved;

    if (disposition < 0) {
      // With the flag clear this is 0 - 1 = -1, continue execution; a masked flag of 1 gives 0,
      // continue search.
      return static_cast<int>(record.flags & exceptions::kNonContinuable) - 1;
    }
    if (disposition > 0) {
      state.resume_pc = scope.target;
      state.resume_scope = i;
      return exceptions::kExecuteHandler;
    }
  }
  return exceptions::kContinueSearch;
}

void M4SehUnwind(M4SehScopeState& state, PPCContext& ctx, uint8_t* base, M4SehLookup lookup) {
  // Scopes from the accepting one onwards are not being left. If entry 1 of three accepted, n = 1
  // and just entry 0 is considered; with no resume label the exception leaves the frame and the
  // whole table is.
  const uint32_t n = state.resume_pc != 0 ? state.resume_scope : state.count;
  for (uint32_t i = 0; i < n && i < state.count; ++i) {
    const M4SehScope& scope = state.table[i];
    if (scope.target != 0 || !Contains(scope, state.current_pc)) continue;
    // An unwind that lands inside the scope does not leave it. For a scope 0x100 to 0x200, a
    // target of 0x180 skips the handler and 0x240 runs it.
    if (state.unwind_pending == 1 && Contains(scope, state.resume_pc)) continue;

    const ContextAside aside(ctx);
    const uint8_t saved = UseFrameRegisters(state, ctx);
    ctx.r1.u32 = (ctx.r1.u32 & ~0xFu) - kFrameSize;
    ctx.r3.u64 = 1;  // abnormal termination
    ctx.r4.u64 = state.establisher;
    ctx.r12.u64 = state.establisher;
    Lookup(lookup, scope.handler, base)(ctx, base);
    VDK_LOG_INFO(exceptions::KernelLog(),
                 "M4 seh_finally pc={:08X} funclet={:08X} establisher={:08X} unwind={}",
                 state.current_pc, scope.handler, state.establisher, state.unwind_pending == 1);
    aside.PutBack(ctx);
    state.saved = saved;
  }
}

void M4SehEnter(M4SehScopeState& state, std::span<const M4SehScope> table, const PPCContext& ctx) {
  // Keeps a pointer to the table, which must outlive the state.
  state.table = table.data();
  state.count = static_cast<uint32_t>(table.size());
  state.establisher = ctx.r1.u32;
  state.current_pc = 0;
  state.saved = 0;
  state.normal_exit = 0;
  state.resume_pc = 0;
  state.resume_scope = state.count;
  state.unwind_pending = 0;
  state.unwind_value = 0;
}

// Returns 0 when nothing is pending, and a second call returns 0 as well.
uint32_t M4SehTakeResume(M4SehScopeState& state) {
  const uint32_t label = state.resume_pc;
  state.resume_pc = 0;
  state.resume_scope = state.count;
  state.unwind_pending = 0;
  return label;
}

void M4SehHandlerBlock(M4SehScopeState& state, PPCContext& ctx) {
  RestoreNonvolatiles(state, ctx);
  // Comes after the restore and needs unwind_pending still set; otherwise r3 keeps its present
  // value.
  if (state.unwind_pending == 1) ctx.r3.u64 = state.unwind_value;
}

}  // namespace vdk
