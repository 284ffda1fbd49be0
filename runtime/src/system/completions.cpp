// Requests that complete at the next frame boundary.
#include <vdkruntime/system/completions.h>

namespace vdk::system {

void CompleteAtNextFrame(GuestPtr<files::XOverlapped>, std::function<Completion()>) {}
bool CancelPendingRequest(GuestPtr<files::XOverlapped>) { return false; }
void AdvanceSystemFrame() {}

}  // namespace vdk::system
