// Rate meter registry queries.
#include "online/serialisation/statistics/meter_registry_queries.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lock.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/registries/registry_walks.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::serialisation {
namespace {

using core_runtime::RateMeterRecord;
using vdk::guest::At;

// Under StatisticsLock: `out` made empty, then each registered meter that `take` accepts
// appended as the word `take` gives.
template <typename Take>
uint32_t Collect(uint32_t out, Take&& take) {
  // Held until return, so the meters that `take` reads stay registered for the whole walk.
  const core_runtime::FrameworkScopedLock held(core_runtime::StatisticsLockAddress());
  // `out` is returned on failure as well, so the return value does not tell a caller that no list
  // was made.
  if (!collections::ContainerListInit(out)) {
    VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for a meter list");
    return out;
  }
  const uint32_t registry = strings::GetStaticRegistry();
  // Without a registry the result is a valid empty list.
  if (registry == 0) return out;
  // The insert reads its element through a guest address, so the value needs a guest stack slot;
  // one slot serves every meter.
  vdk::guest::StackLocal<vdk::be_u32> word;
  core_runtime::IntrusiveListWalk<core_runtime::ListLinks::kWords1And2>(
      registry, [&](uint32_t meter) {
        uint32_t value = 0;
        // False carries the walk on to the next meter, true ends it.
        if (!take(meter, value)) return false;
        *word = value;
        // Inserting before the head node appends at the tail, which keeps registry order.
        if (collections::ContainerListInsert(out, At<strings::LinkedList>(out).head, word.address(),
                                             4) == 0) {
          VDK_LOG_WARN(foundation::OnlineLog(), "meter list {:08X} took no more entries", out);
          // Ends the walk early; the entries collected so far stay in `out`.
          return true;
        }
        return false;
      });
  return out;
}

}  // namespace

uint32_t CollectMeterSerials(uint32_t out) {
  vdk::guest::Enter<"CollectMeterSerials">();
  return Collect(out, [](uint32_t meter, uint32_t& value) {
    value = At<RateMeterRecord>(meter).serial;
    return true;
  });
}

uint32_t CollectMetersByName(uint32_t out, uint32_t name) {
  vdk::guest::Enter<"CollectMetersByName">();
  // The string object's first word is its character pointer; a null `name` gives 0, which
  // StringEquals treats as empty text.
  const uint32_t chars = name != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(name)) : 0u;
  return Collect(out, [chars](uint32_t meter, uint32_t& value) {
    if (!foundation::StringEquals(At<RateMeterRecord>(meter).name, chars)) return false;
    // A plain address with no reference taken, so the lock stops vouching for it once the list is
    // returned.
    value = meter;
    return true;
  });
}

}  // namespace tavo::online::serialisation
