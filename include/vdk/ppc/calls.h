// Indirect calls from recompiled code: function pointers, virtual calls and computed branches.
// The function table serves targets inside its range whose entry is set; everything else goes to
// the runtime's resolver, which never hands back null.
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/indirect.h>

namespace vdk::ppc {

// The table's function for the target, or null when the table does not serve it.
inline GuestFunction TableFunction(uint8_t* base, uint32_t target) {
  return runtime::FunctionTableServes(target) ? runtime::ReadFunctionTable(base, target) : nullptr;
}

// The host function an indirect call to the target runs (table first, then the resolver).
inline GuestFunction LookupIndirect(uint8_t* base, uint32_t target) {
  GuestFunction fn = TableFunction(base, target);
  return fn != nullptr ? fn : runtime::ResolveIndirectFunction(target);
}

// True when a call to the target reaches a function (the table's, or one the resolver has): a
// dispatcher that reads a code address from data tests this to refuse an address nothing serves
// instead of raising the execute fault.
inline bool HasFunction(uint8_t* base, uint32_t target) {
  if (TableFunction(base, target) != nullptr) [[likely]]
    return true;
  return target != 0 && runtime::FindExtraFunction(target) != nullptr;
}

// An indirect call (bctr, bctrl): CTR takes the target; a target the table does not serve is left
// in the context's indirect-target field for fault reports before the resolver is asked. A call
// with link has set LR beforehand, or uses the overload below.
inline void CallIndirect(PPCContext& ctx, uint8_t* base, uint32_t target) {
  ctx.ctr.u64 = target;
  if (GuestFunction fn = TableFunction(base, target)) {
    fn(ctx, base);
    return;
  }
  ctx.indirect_target = target;
  runtime::ResolveIndirectFunction(target)(ctx, base);
}

// The same with the guest return address stored into LR first.
inline void CallIndirect(PPCContext& ctx, uint8_t* base, uint32_t target, uint32_t return_address) {
  ctx.lr = return_address;
  CallIndirect(ctx, base, target);
}

}  // namespace vdk::ppc
