// The IP address object's class and constructor.
#include "online/core_runtime/sockets/ip_address_object.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/core_runtime/sockets/sockets_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// The class adds no behaviour of its own: destroy, add reference and release are the shared
// reference-counted methods, in that slot order.
constexpr std::array<uint32_t, 3> kIpAddressObjectSlots{
    foundation::kRefCountedDeletingDestructorEntry.kAddress,
    foundation::kRefCountedAddRefEntry.kAddress, foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kIpAddressObjectClass{"IpAddressObject",
                                                                 kIpAddressObjectSlots};

inline constexpr uint32_t kAddressFamilyInet = 2;
}  // namespace

// Gives other code the table's address, for instance to set it on an object or compare it.
uint32_t IpAddressObjectTable() {
  return kIpAddressObjectClass.Table();
}

uint32_t IpAddressObjectInit(uint32_t object) {
  vdk::guest::Enter<"IpAddressObjectInit">();
  IpAddressObject& record = At<IpAddressObject>(object);
  record.table = IpAddressObjectTable();
  // The count starts at 0, not 1, so whoever keeps the new object has to add the first reference.
  record.count = 0;
  record.family = kAddressFamilyInet;
  record.port = 0;
  record.address = 0;
  // Clears the trailing bytes one by one, since the storage may hold old contents.
  for (vdk::be_u8& byte : record.zero)
    byte = 0;
  return object;
}

}  // namespace tavo::online::core_runtime
