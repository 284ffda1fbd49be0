// Guest setjmp and longjmp. A setjmp site is a host frame that keeps a copy of the context and is
// recorded in the thread's GuestJumpBuffers under the guest jump buffer's address; GuestLongjmp
// throws a GuestJump that only that site catches, so every frame in between runs its destructors
// and its guest termination handlers (see docs/exceptions-and-jumps.md).
//
// In place of `bl setjmp` (r3 = the guest buffer), with the code after the call as the callable:
//
//   ctx.lr = 0x82001234;
//   GuestSetjmp(ctx, ctx.r3.u32, [&](int32_t result) {
//     if (result != 0) { ... recovery ... return; }
//     ...
//   });
//
// and in place of `bl longjmp`: GuestLongjmp(ctx.r3.u32, ctx.r4.s32).
#pragma once

#include <cstdint>
#include <unordered_map>

#include <vdk/ppc/context.h>

namespace vdk {

// The host side of one guest jump buffer: the setjmp site that recorded it last. A site is named
// by a number unique on its thread, so an entry whose site has returned can never match a live one.
struct GuestJumpEntry {
  uint64_t site = 0;
};

using GuestJumpMap = std::unordered_map<uint32_t, GuestJumpEntry>;

// The calling thread's map, created on first use and destroyed with the thread. Entries are never
// removed; a later setjmp on the same guest buffer overwrites its entry.
GuestJumpMap& GuestJumpBuffers();

// Continues at the setjmp site that last recorded the guest buffer, with r3 = value (1 for 0, as
// the C library's longjmp does). Aborts the process when no setjmp on this thread recorded the
// buffer, and (with a critical line on "krnl") when the site that did has returned.
[[noreturn]] void GuestLongjmp(uint32_t buffer, int32_t value);

// What GuestLongjmp throws. It derives from nothing, so handlers for std::exception let it pass.
class GuestJump final {
 public:
  GuestJump(uint64_t site, int32_t value) : site_(site), value_(value) {}
  uint64_t site() const { return site_; }
  int32_t value() const { return value_; }

 private:
  uint64_t site_;
  int32_t value_;
};

// A live setjmp site: recorded in the map for its buffer and on the thread's list of live sites
// for as long as it exists.
class GuestSetjmpSite {
 public:
  explicit GuestSetjmpSite(uint32_t buffer);
  ~GuestSetjmpSite();
  GuestSetjmpSite(const GuestSetjmpSite&) = delete;
  GuestSetjmpSite& operator=(const GuestSetjmpSite&) = delete;

  bool Receives(const GuestJump& jump) const { return jump.site() == id_; }

  // On arrival: the context as it was at the setjmp, and the host FP control register as it was
  // then (as the platform's longjmp restores it).
  void Arrive(PPCContext& ctx, const PPCContext& copy) const;

  // True when the site with the id is still live on this thread.
  static bool IsLive(uint64_t id);

 private:
  uint64_t id_;
  const GuestSetjmpSite* outer_;
  uint32_t mxcsr_;
};

// The setjmp site: copies the whole context, records the site for the guest buffer and runs
// `rest` with 0 (r3 = 0). Each GuestLongjmp to the buffer while `rest` runs puts the copy back and
// runs `rest` again with the value (r3 = the value, sign-extended). Returns what the run of `rest`
// that returned gave.
template <typename Rest>
decltype(auto) GuestSetjmp(PPCContext& ctx, uint32_t buffer, Rest&& rest) {
  const PPCContext copy = ctx;
  const GuestSetjmpSite site(buffer);
  int32_t result = 0;
  for (;;) {
    ctx.r3.s64 = result;
    try {
      return rest(result);
    } catch (const GuestJump& jump) {
      if (!site.Receives(jump)) throw;
      site.Arrive(ctx, copy);
      result = jump.value();
    }
  }
}

}  // namespace vdk
