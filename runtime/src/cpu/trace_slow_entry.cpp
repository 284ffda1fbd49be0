// The slow half of the trace hook and the register-preserving call that reaches it from a guest
// function's entry (vdk/trace.h).
#include <vdk/trace.h>

namespace vdk::trace::detail {

void SlowEntry() noexcept {
  if (ProbeHook hook = g_probe_hook.load(std::memory_order_relaxed)) {
    hook(LastFunction(), LastContext());
  }
  kernel::SafePoint();
}

}  // namespace vdk::trace::detail

#if defined(__x86_64__)
#if defined(__AVX512F__)
#error "vdk_trace_slow_entry saves ymm0-15 only; an AVX-512 build must save zmm0-31 and k0-7"
#endif
#if !defined(__AVX__)
#error "vdk_trace_slow_entry saves the vector registers with AVX instructions"
#endif

extern "C" void vdk_trace_slow_entry_body() noexcept {
  vdk::trace::detail::SlowEntry();
}

// vdk_trace_slow_entry: SlowEntry with every caller-saved general-purpose register and ymm0-15
// kept whole (the build enables AVX, so a caller may hold values in the upper halves); the flags
// are not kept (the call site's asm clobbers them). Entered with any stack alignment; the x87
// stack is empty wherever the compiler places the call, as the ABI demands. The call site steps
// 128 bytes below its stack pointer first (over its red zone), so the unwind information puts the
// caller's stack pointer 136 bytes above the return address's slot: a stack walk from inside
// (the fault log's) goes on through the caller's frame.
asm(R"(
    .pushsection .text
    .globl vdk_trace_slow_entry
    .type vdk_trace_slow_entry, @function
    .p2align 4
vdk_trace_slow_entry:
    .cfi_startproc
    .cfi_def_cfa %rsp, 136
    .cfi_offset %rip, -136
    push %rbp
    .cfi_def_cfa_offset 144
    .cfi_offset %rbp, -144
    mov %rsp, %rbp
    .cfi_def_cfa_register %rbp
    push %rax
    push %rcx
    push %rdx
    push %rsi
    push %rdi
    push %r8
    push %r9
    push %r10
    push %r11
    and $-32, %rsp
    sub $512, %rsp
    vmovdqa %ymm0, 0(%rsp)
    vmovdqa %ymm1, 32(%rsp)
    vmovdqa %ymm2, 64(%rsp)
    vmovdqa %ymm3, 96(%rsp)
    vmovdqa %ymm4, 128(%rsp)
    vmovdqa %ymm5, 160(%rsp)
    vmovdqa %ymm6, 192(%rsp)
    vmovdqa %ymm7, 224(%rsp)
    vmovdqa %ymm8, 256(%rsp)
    vmovdqa %ymm9, 288(%rsp)
    vmovdqa %ymm10, 320(%rsp)
    vmovdqa %ymm11, 352(%rsp)
    vmovdqa %ymm12, 384(%rsp)
    vmovdqa %ymm13, 416(%rsp)
    vmovdqa %ymm14, 448(%rsp)
    vmovdqa %ymm15, 480(%rsp)
    call vdk_trace_slow_entry_body@PLT
    vmovdqa 0(%rsp), %ymm0
    vmovdqa 32(%rsp), %ymm1
    vmovdqa 64(%rsp), %ymm2
    vmovdqa 96(%rsp), %ymm3
    vmovdqa 128(%rsp), %ymm4
    vmovdqa 160(%rsp), %ymm5
    vmovdqa 192(%rsp), %ymm6
    vmovdqa 224(%rsp), %ymm7
    vmovdqa 256(%rsp), %ymm8
    vmovdqa 288(%rsp), %ymm9
    vmovdqa 320(%rsp), %ymm10
    vmovdqa 352(%rsp), %ymm11
    vmovdqa 384(%rsp), %ymm12
    vmovdqa 416(%rsp), %ymm13
    vmovdqa 448(%rsp), %ymm14
    vmovdqa 480(%rsp), %ymm15
    lea -72(%rbp), %rsp
    pop %r11
    pop %r10
    pop %r9
    pop %r8
    pop %rdi
    pop %rsi
    pop %rdx
    pop %rcx
    pop %rax
    pop %rbp
    .cfi_def_cfa %rsp, 136
    ret
    .cfi_endproc
    .size vdk_trace_slow_entry, .-vdk_trace_slow_entry
    .popsection
)");
#endif
