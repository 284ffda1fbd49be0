// The start-up and exit of the two surface lists: a static initialiser per list empties it and
// hands its exit routine to the exit-time list, which runs the list's destructor at exit (the
// draw queue's first, as it was added last; then the surface list's, which deletes the surfaces).
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "render/passes/ripple/ripple_api.h"

namespace tavo::render::passes::ripple {
namespace {

inline constexpr vdk::guest::Entry<0x82807130, void()> kStartRippleSurfaces;
inline constexpr vdk::guest::Entry<0x82807168, void()> kStartRippleDrawQueue;
inline constexpr vdk::guest::Entry<0x82809A38, void()> kExitRippleSurfaces;
inline constexpr vdk::guest::Entry<0x82809A48, void()> kExitRippleDrawQueue;

void StartRippleSurfaces() {
  vdk::guest::Enter(kStartRippleSurfaces);
  kInitRippleSurfaceList(kRippleSurfaces.address());
  vdk::crt::Atexit(kExitRippleSurfaces.kAddress);
}

void StartRippleDrawQueue() {
  vdk::guest::Enter(kStartRippleDrawQueue);
  kInitRippleSurfaceList(kRippleDrawQueue.address());
  vdk::crt::Atexit(kExitRippleDrawQueue.kAddress);
}

void ExitRippleSurfaces() {
  vdk::guest::Enter(kExitRippleSurfaces);
  kRippleSurfaceListDestructor(kRippleSurfaces.address());
}

void ExitRippleDrawQueue() {
  vdk::guest::Enter(kExitRippleDrawQueue);
  kRippleSurfaceListDestructor(kRippleDrawQueue.address());
}

}  // namespace

VDK_GUEST_FUNCTION(kStartRippleSurfaces, StartRippleSurfaces);
VDK_GUEST_FUNCTION(kStartRippleDrawQueue, StartRippleDrawQueue);
VDK_GUEST_FUNCTION(kExitRippleSurfaces, ExitRippleSurfaces);
VDK_GUEST_FUNCTION(kExitRippleDrawQueue, ExitRippleDrawQueue);

}  // namespace tavo::render::passes::ripple
