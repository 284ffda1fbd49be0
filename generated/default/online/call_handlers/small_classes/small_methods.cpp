// The counted reference's hold and release, the shared comparisons and EmptyInterfaceC.
#include "online/call_handlers/small_classes/small_methods.h"

#include <array>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/services/service_facade_methods.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/text/c_string.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

// Works on guest memory by address: words are read and written through At, and the real work goes
// to a virtual slot, a string comparison or an address query. A counted reference is one word;
// holding stores an object and takes a count on it, releasing gives that count back, so the two
// calls are made in pairs. The remaining class is nothing but its table.
constexpr uint32_t kAddRefSlot = 1;
constexpr uint32_t kReleaseSlot = 2;

constexpr std::array<uint32_t, 1> kEmptyInterfaceCSlots{kDeleteEmptyInterfaceCEntry.kAddress};
constinit const foundation::FrameworkClass kEmptyInterfaceCClass{"EmptyInterfaceC",
                                                                 kEmptyInterfaceCSlots};

// A FrameworkString's characters (0 for a null text).
uint32_t Characters(uint32_t text) { return text != 0 ? At<vdk::be_u32>(text) : 0u; }

}  // namespace

uint32_t HoldCountedReference(uint32_t reference, uint32_t object) {
  vdk::guest::Enter<"HoldCountedReference">();
  // The previous word is overwritten without a release, so the reference must be raw or already
  // released.
  At<vdk::be_u32>(reference) = object;
  if (object != 0) vdk::guest::CallMethod<uint32_t(uint32_t)>(kAddRefSlot, object);
  return reference;
}

void ReleaseCountedReference(uint32_t reference) {
  vdk::guest::Enter<"ReleaseCountedReference">();
  const uint32_t object = At<vdk::be_u32>(reference);
  // The word still names the object afterwards. Releasing it a second time, without a new hold,
  // would give back a count this reference no longer owns.
  if (object != 0) vdk::guest::CallMethod<void(uint32_t)>(kReleaseSlot, object);
}

bool Less64(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"Less64">();
  // The casts fix an unsigned comparison: 0xFFFFFFFFFFFFFFFF is not below 1, though as a signed -1
  // it would be.
  return static_cast<uint64_t>(At<vdk::be_u64>(a)) < static_cast<uint64_t>(At<vdk::be_u64>(b));
}

bool TextsEqual(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"TextsEqual">();
  return foundation::StringEquals(Characters(a), Characters(b));
}

bool TextEqualsCharacters(uint32_t text, uint32_t characters) {
  vdk::guest::Enter<"TextEqualsCharacters">();
  return foundation::StringEquals(Characters(text), characters);
}

bool AddressFlag(uint32_t address) {
  vdk::guest::Enter<"AddressFlag">();
  return (connection_manager::GetAddressFlags(address) & connection_manager::kAddressFlagTryLast) !=
         0;
}

uint32_t EmptyInterfaceCTable() {
  return kEmptyInterfaceCClass.Table();
}

void DestroyEmptyInterfaceC(uint32_t object) {
  vdk::guest::Enter<"DestroyEmptyInterfaceC">();
  At<vdk::be_u32>(object) = EmptyInterfaceCTable();
}

uint32_t DeleteEmptyInterfaceC(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteEmptyInterfaceCEntry);
  DestroyEmptyInterfaceC(object);
  // With flags 0 the storage stays with its owner; with bit 0 set the returned address is already
  // freed.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteEmptyInterfaceCEntry, DeleteEmptyInterfaceC);

}  // namespace tavo::online::call_handlers
