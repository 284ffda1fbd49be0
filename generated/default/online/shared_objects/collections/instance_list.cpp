// Instance list construction.
#include "online/shared_objects/collections/instance_list.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lists.h"

namespace tavo::online::shared_objects {

uint32_t ConstructInstanceList(uint32_t list) {
  vdk::guest::Enter<"ConstructInstanceList">();
  core_runtime::IntrusiveList& links = vdk::guest::At<InstanceList>(list).list;
  // The four words are all written here, so the record may start with any contents.
  links.head = 0;
  links.tail = 0;
  links.end = 0;
  links.count = 0;
  core_runtime::CriticalSectionObjectInit(
      list + static_cast<uint32_t>(offsetof(InstanceList, lock)), 0);
  // Tracking comes on last, once links and lock are ready, because appends act only while it is
  // on.
  core_runtime::EnableTracking();
  return list;
}

}  // namespace tavo::online::shared_objects
