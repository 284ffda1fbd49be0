// The orderings of socket-address blocks.
#include "online/foundation/sockets/address_block_order.h"

#include <vdk/guest/guest.h>

#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::foundation {

using vdk::guest::At;

int64_t AddressBlockKey(uint32_t block) {
  vdk::guest::Enter<"AddressBlockKey">();
  return static_cast<int64_t>(SockAddrKey(block));
}

bool AddressBlockLess(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"AddressBlockLess">();
  const int64_t ka = AddressBlockKey(a);
  const int64_t kb = AddressBlockKey(b);
  // The flag only breaks ties: one address and port with flags 0 and 1 makes two distinct keys, 0
  // first.
  if (ka != kb) return ka < kb;
  return At<AddressBlock>(a).flag < At<AddressBlock>(b).flag;
}

bool AddressKeyLess(uint32_t, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"AddressKeyLess">();
  return AddressBlockKey(a) < AddressBlockKey(b);
}

}  // namespace tavo::online::foundation
