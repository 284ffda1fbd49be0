// A request handed to a request provider (members_records.h): made, submitted, and discarded
// unless the provider accepted it.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The holder's first word is a request provider: request = its slot 2 (source, options, owner);
// ok = the byte its slot 5 (context, request, callback, holder) answers; unless ok is 1 its slot 6
// discards the request. Returns ok.
uint8_t SubmitProviderRequest(uint32_t holder, uint32_t context, uint32_t source, uint32_t callback,
                              uint32_t owner, uint32_t options);

}  // namespace tavo::online::core_runtime
