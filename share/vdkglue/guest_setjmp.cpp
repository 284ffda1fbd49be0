#include <cstdlib>

#include <immintrin.h>

#include <vdk/guest_setjmp.h>
#include <vdkruntime/exceptions.h>
#include <vdkruntime/logging.h>

namespace vdk {

namespace {

// The live sites of the thread, innermost first, and the last site number handed out.
constinit thread_local const GuestSetjmpSite* t_innermost_site = nullptr;
constinit thread_local uint64_t t_last_site = 0;

}  // namespace

GuestJumpMap& GuestJumpBuffers() {
  thread_local GuestJumpMap map;
  return map;
}

GuestSetjmpSite::GuestSetjmpSite(uint32_t buffer)
    : id_(++t_last_site), outer_(t_innermost_site), mxcsr_(_mm_getcsr()) {
  GuestJumpBuffers()[buffer].site = id_;
  t_innermost_site = this;
}

GuestSetjmpSite::~GuestSetjmpSite() {
  t_innermost_site = outer_;
}

void GuestSetjmpSite::Arrive(PPCContext& ctx, const PPCContext& copy) const {
  ctx = copy;
  _mm_setcsr(mxcsr_);
}

bool GuestSetjmpSite::IsLive(uint64_t id) {
  for (const GuestSetjmpSite* site = t_innermost_site; site != nullptr; site = site->outer_) {
    if (site->id_ == id) return true;
  }
  return false;
}

void GuestLongjmp(uint32_t buffer, int32_t value) {
  const GuestJumpMap& map = GuestJumpBuffers();
  const auto it = map.find(buffer);
  if (it == map.end()) std::abort();
  if (!GuestSetjmpSite::IsLive(it->second.site)) {
    // The console would jump into a frame that no longer exists.
    VDK_LOG_CRITICAL(exceptions::KernelLog(),
                     "GuestLongjmp to buffer {:08X}: its setjmp frame has returned", buffer);
    logging::Flush();
    std::abort();
  }
  throw GuestJump(it->second.site, value != 0 ? value : 1);
}

}  // namespace vdk
