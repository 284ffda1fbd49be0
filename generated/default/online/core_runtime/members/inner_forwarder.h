// A member that passes its call on to the object two words away from its holder.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/members/members_records.h"

namespace tavo::online::core_runtime {

// The object reached through the holder's first word and then that word's first word: its slot
// 8 called with the other arguments unchanged, its result returned.
template <typename Result, typename... Args>
Result ForwardToInnerObject(uint32_t holder, Args... args) {
  vdk::guest::Enter<"ForwardToInnerObject">();
  const uint32_t inner = vdk::guest::At<vdk::be_u32>(vdk::guest::At<vdk::be_u32>(holder));
  return vdk::guest::CallMethod<Result(uint32_t, Args...)>(kInnerObjectForwardSlot, inner, args...);
}

}  // namespace tavo::online::core_runtime
