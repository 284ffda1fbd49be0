// The provider request's submission.
#include "online/core_runtime/members/provider_request.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/members/members_records.h"

namespace tavo::online::core_runtime {

using vdk::guest::At;

// Takes a request through its whole course with the provider in the holder's first word: create,
// submit, and discard if it was not accepted.
uint8_t SubmitProviderRequest(uint32_t holder, uint32_t context, uint32_t source, uint32_t callback,
                              uint32_t owner, uint32_t options) {
  vdk::guest::Enter<"SubmitProviderRequest">();
  const uint32_t provider = At<vdk::be_u32>(holder);
  // The provider takes options before owner, the reverse of this function's own parameter order.
  const uint32_t request = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kProviderCreateRequestSlot, provider, source, options, owner);
  const uint8_t ok =
      vdk::guest::CallMethod<uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          kProviderSubmitSlot, provider, context, request, callback, holder);
  // Just the value 1 counts as acceptance: an answer of 2 discards the request and is still
  // returned as 2. After a 1 the request is left alone.
  if (ok != 1) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kProviderDiscardSlot, provider, request);
  }
  return ok;
}

}  // namespace tavo::online::core_runtime
