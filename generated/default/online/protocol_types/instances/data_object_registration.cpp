// Data-object registration and usage counts over the per-instance list.
#include "online/protocol_types/instances/data_object_registration.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/protocol_types/instances/protocol_types_instance_records.h"
#include "online/strings/repeat_guard.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;

// A per-instance word variable with `initial`, made once per framework generation.
class WordVariable {
 public:
  // Being constexpr lets the variables below be constant-initialised; guest memory is first
  // touched when Address is called.
  constexpr explicit WordVariable(uint32_t initial) : initial_(initial) {}
  // The variable destroyed and its block freed when this generation made it.
  void Destroy() const {
    if (const uint32_t variable = built_.Take(); variable != 0) {
      // Flags 0 run the destructor without releasing the storage. The block came from
      // vdk::crt::Malloc, so it must go back through vdk::crt::Free and not through the framework
      // allocator.
      DeletePerInstanceWord(variable, 0);
      vdk::crt::Free(variable);
    }
  }
  uint32_t Address() const {
    // The maker runs when the current generation has no address yet. Its 0 on failure is passed on
    // to the callers, where CurrentWord reads 0 and StoreWord does nothing.
    return built_.Get([this] {
      const uint32_t variable = vdk::crt::Malloc(sizeof(PerInstanceWordRecord));
      if (variable == 0) {
        VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for a per-instance variable");
        return 0u;
      }
      ConstructPerInstanceWord(variable, initial_, 0);
      return variable;
    });
  }

 private:
  uint32_t initial_;
  foundation::GenerationAddress built_;
};

constinit const WordVariable kListHead{0};
constinit const WordVariable kSetupValue{kInitialSetupValue};
constinit const WordVariable kAcquiredSetupValue{0};

}  // namespace

// Destroying a variable that was not made is harmless, since Take then gives 0. The listed objects
// are not touched, because the list does not own them.
void DestroyDataObjectVariables() {
  vdk::guest::Enter<"DestroyDataObjectVariables">();
  kListHead.Destroy();
  kSetupValue.Destroy();
  kAcquiredSetupValue.Destroy();
}

namespace {

DataObjectRecord& Object(uint32_t object) {
  return At<DataObjectRecord>(object);
}

// A variable that could not be made reads as 0, which for the list head means an empty list.
uint32_t CurrentWord(uint32_t variable) {
  return variable == 0 ? 0 : GetPerInstanceValue(variable);
}

void StoreWord(uint32_t variable, uint32_t value) {
  if (variable != 0) StoreCurrentWordValue(variable, value);
}

// Calls `visit(object)` for each listed object of the current instance, reading each link only
// after the visit; ends, logged, at a link that repeats or names memory the guest does not hold.
template <typename Visit>
void WalkList(Visit&& visit) {
  // The head is read once at the start. If visiting B in the list C, B, A registers D, the list
  // becomes D, C, B, A, but this walk goes on to A and does not visit D.
  const uint32_t head_variable = DataObjectListHeadVariable();
  strings::RepeatGuard guard;
  for (uint32_t object = CurrentWord(head_variable); object != 0;) {
    // This test comes before the first access to the object, so a bad link is reported instead of
    // being followed.
    if (!vdk::guest::Holds<DataObjectRecord>(object)) {
      strings::ReportBrokenContainer(head_variable);
      return;
    }
    if (guard.Seen(object)) {
      strings::ReportLoopedContainer(head_variable);
      return;
    }
    visit(object);
    // Reading the link after the visit means that a visit which clears the object's link ends the
    // walk there. UnregisterAllDataObjects therefore has a loop of its own.
    object = Object(object).next;
  }
}

}  // namespace

uint32_t DataObjectListHeadVariable() {
  return kListHead.Address();
}

uint32_t SetupValueVariable() {
  return kSetupValue.Address();
}

uint32_t AcquiredSetupValueVariable() {
  return kAcquiredSetupValue.Address();
}

void ResetInstanceWordA() {
  vdk::guest::Enter<"ResetInstanceWordA">();
  StoreWord(SetupValueVariable(), kInitialSetupValue);
}

// Clears the object's own words without repairing the link that leads to it. On an object in the
// middle of a list it would cut off everything behind it, so use it when the whole list is being
// taken down.
void ClearDataObjectLink(uint32_t object) {
  vdk::guest::Enter<"ClearDataObjectLink">();
  Object(object).registered = 0;
  Object(object).next = 0;
}

uint32_t DropDataObjectUse(uint32_t object) {
  vdk::guest::Enter<"DropDataObjectUse">();
  const uint32_t count = Object(object).word - 1;
  Object(object).word = count;
  return count;
}

// The registered byte guards against duplicates. Without it, registering A while A is the head
// would set A's next to A and close the list into a loop.
void RegisterDataObject(uint32_t object) {
  vdk::guest::Enter<"RegisterDataObject">();
  DataObjectRecord& fields = Object(object);
  if (fields.registered != 0) return;
  const uint32_t head = DataObjectListHeadVariable();
  // The old head is saved in the object before the head is overwritten; in the other order the
  // rest of the list would be lost.
  fields.next = CurrentWord(head);
  StoreWord(head, object);
  fields.registered = 1;
}

void UnregisterAllDataObjects() {
  vdk::guest::Enter<"UnregisterAllDataObjects">();
  // Each object's link is taken before it is cleared.
  const uint32_t head_variable = DataObjectListHeadVariable();
  strings::RepeatGuard guard;
  for (uint32_t object = CurrentWord(head_variable); object != 0;) {
    if (!vdk::guest::Holds<DataObjectRecord>(object)) {
      strings::ReportBrokenContainer(head_variable);
      break;
    }
    if (guard.Seen(object)) {
      strings::ReportLoopedContainer(head_variable);
      break;
    }
    // ClearDataObjectLink zeroes next, so the link has to be kept here or the loop would end after
    // the first object.
    const uint32_t next = Object(object).next;
    ClearDataObjectLink(object);
    object = next;
  }
  // Runs after an early stop too, so a broken or looped list is also left empty.
  StoreWord(head_variable, 0);
}

void AcquireDataObject(uint32_t object) {
  vdk::guest::Enter<"AcquireDataObject">();
  const uint32_t old = Object(object).word;
  // The new count is stored before the set-up call. If the set-up acquires the same object again,
  // it sees 1, raises it to 2 and returns, instead of running the set-up a second time.
  Object(object).word = old + 1;
  if (old != 0) return;
  vdk::guest::CallMethod<void(uint32_t)>(1, object);
  // The flag is read after slot 1 has run, so a change the set-up makes to it takes effect here.
  if (Object(object).flag != 0) {
    StoreWord(AcquiredSetupValueVariable(), CurrentWord(SetupValueVariable()));
  }
}

void AcquireAllDataObjects() {
  vdk::guest::Enter<"AcquireAllDataObjects">();
  WalkList([](uint32_t object) { AcquireDataObject(object); });
}

// The counts must be lowered first, while the links still exist; after the unregistering there
// would be nothing to walk. A count going from 2 to 1 leaves the object in use but off the list.
void ReleaseAllDataObjects() {
  vdk::guest::Enter<"ReleaseAllDataObjects">();
  WalkList([](uint32_t object) { Object(object).word = Object(object).word - 1; });
  UnregisterAllDataObjects();
}

// The record variable yields the address of the instance's own record, and that record itself is
// linked into the list, so it must stay in place while it is registered.
void RegisterCurrentDataObject(uint32_t variable) {
  vdk::guest::Enter<"RegisterCurrentDataObject">();
  const uint32_t object = GetPerInstanceRecord(variable);
  if (object != 0) RegisterDataObject(object);
}

}  // namespace tavo::online::protocol_types
