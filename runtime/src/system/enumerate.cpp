// XamEnumerate: the next batch of an enumeration a handle names.
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/enumerator.h>

namespace vdk::system {

uint32_t XamEnumerate(uint32_t, uint32_t, uint32_t, uint32_t, GuestPtr<be_u32>,
                      GuestPtr<files::XOverlapped>) {
  return 87;
}

}  // namespace vdk::system
