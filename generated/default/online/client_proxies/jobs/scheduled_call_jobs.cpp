// The scheduled-call family's provider entry point, settings pair and small bases.
#include "online/client_proxies/jobs/scheduled_call_jobs.h"

#include <array>

#include <vdk/guest/be.h>
#include <vdk/guest/call.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/jobs/client_proxies_job_records.h"
#include "online/client_proxies/jobs/tracked_operations.h"
#include "online/core_runtime/members/class_tables.h"
#include "online/core_runtime/members/empty_bases.h"
#include "online/foundation/framework/class.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using core_runtime::RuntimeSmallClass;

inline constexpr vdk::guest::Entry<kTrackedOperationMethods.Address(2),
                                   uint32_t(uint32_t pair, uint32_t flags)>
    kDeleteSettingsPairEntry;
constexpr std::array<uint32_t, 1> kSettingsPairSlots{kDeleteSettingsPairEntry.kAddress};
constinit const foundation::FrameworkClass kSettingsPairClass{"SettingsPair", kSettingsPairSlots};

}  // namespace

uint32_t CallProviderOpD(uint32_t out, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"CallProviderOpD">();
  const uint32_t provider = ByteSourceProvider();
  vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      vdk::guest::MethodAddress(provider, kFetchBytesSlot), out, provider, a, b);
  return out;
}

uint32_t SettingsPairTable() {
  return kSettingsPairClass.Table();
}

uint32_t ConstructSettingsPair(uint32_t pair, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"ConstructSettingsPair">();
  SettingsPairRecord& record = At<SettingsPairRecord>(pair);
  record.table = SettingsPairTable();
  record.first = first;
  record.second = second;
  return pair;
}

uint32_t ConstructDefaultSettingsPair(uint32_t pair) {
  vdk::guest::Enter<"ConstructDefaultSettingsPair">();
  return ConstructSettingsPair(pair, kDefaultSettingsFirst, kDefaultSettingsSecond);
}

uint32_t DeleteSettingsPair(uint32_t pair, uint32_t flags) {
  vdk::guest::Enter(kDeleteSettingsPairEntry);
  core_runtime::EmptyBaseDestroyB(pair);
  return strings::DeletePlainObject(pair, flags);
}
VDK_GUEST_FUNCTION(kDeleteSettingsPairEntry, DeleteSettingsPair);

uint32_t DeleteEmptyInterfaceA(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeleteEmptyInterfaceA">();
  core_runtime::EmptyBaseDestroyA(object);
  return strings::DeletePlainObject(object, flags);
}

void InitEmptyInterfaceB(uint32_t object) {
  core_runtime::EmptyBaseDestroyB(object);
}

void InitPlatformHeapObject(uint32_t object) {
  core_runtime::RuntimeSmallClassReset(object, RuntimeSmallClass::kEmptyBaseC);
}

uint32_t DeletePlatformHeapObject(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeletePlatformHeapObject">();
  return core_runtime::EmptyBaseDeletingDestroy(object, flags);
}

}  // namespace tavo::online::client_proxies
