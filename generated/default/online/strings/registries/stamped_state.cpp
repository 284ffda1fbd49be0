// The stamped state record's constructor and destruction.
#include "online/strings/registries/stamped_state.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/foundation/framework/class.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/registries/strings_object_methods.h"
#include "online/strings/registries/strings_objects_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// The table has one slot, holding the guest address that the registration at the end of the file
// binds to StampedStateRecordDelete.
constexpr std::array<uint32_t, 1> kSlots{kStampedStateDeletingDestructorEntry.kAddress};
constinit const foundation::FrameworkClass kStampedStateClass{"StampedStateRecord", kSlots};

}  // namespace

uint32_t StampedStateRecordTable() {
  return kStampedStateClass.Table();
}

uint32_t StampedStateRecordInit(uint32_t record) {
  vdk::guest::Enter<"StampedStateRecordInit">();
  StampedStateRecord& fields = At<StampedStateRecord>(record);
  fields.table = StampedStateRecordTable();
  fields.counter_a = 0;
  fields.created = 0;
  // The field reads 0 while the clock is being asked, then keeps the creation time.
  fields.created = CurrentTime();
  fields.counter_b = 0;
  fields.state = kStampedStateInitial;
  fields.word_c = 0;
  return record;
}

// Only the class identity changes. The counters, creation time and state keep their last values.
void StampedStateRecordDestroy(uint32_t record) {
  vdk::guest::Enter<"StampedStateRecordDestroy">();
  At<StampedStateRecord>(record).table = StampedStateRecordTable();
}

// Flags of 1 free the storage, flags of 0 leave it. A record embedded in a larger object is no
// allocation of its own, so it must be deleted with bit 0 clear.
uint32_t StampedStateRecordDelete(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"StampedStateRecordDelete">();
  return DeleteRestoringTable(record, flags, StampedStateRecordTable());
}
VDK_GUEST_FUNCTION(kStampedStateDeletingDestructorEntry, StampedStateRecordDelete);

}  // namespace tavo::online::strings
