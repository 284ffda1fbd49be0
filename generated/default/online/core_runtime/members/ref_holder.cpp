// The reference holder's constructor.
#include "online/core_runtime/members/ref_holder.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/members/members_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::core_runtime {

using vdk::guest::At;

uint32_t RefHolderInit(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"RefHolderInit">();
  RefHolderRecord& record = At<RefHolderRecord>(holder);
  record.object = object;
  foundation::RefCountedAddRefCall(object);
  record.flag = 0;
  record.word = 0;
  return holder;
}

}  // namespace tavo::online::core_runtime
