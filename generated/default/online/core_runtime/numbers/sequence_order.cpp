// Sequence-number arithmetic and order; the core runtime's socket-address order.
#include "online/core_runtime/numbers/sequence_order.h"

#include <vdk/guest/guest.h>

#include "online/foundation/sockets/address.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

uint16_t NumberAt(uint32_t address) {
  return At<vdk::be_u16>(address);
}

}  // namespace

int32_t SequenceDistance(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SequenceDistance">();
  // For 2 and 0xFFFE the plain difference is -65532; adding 0x10000 gives 4, so 2 lies four steps
  // after 0xFFFE.
  return SequenceDistanceOf(NumberAt(a), NumberAt(b));
}

bool SequenceAfter(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SequenceAfter">();
  // At exactly 0x8000 apart one direction still wins: 0 counts as after 0x8000, and 0x8000 does
  // not count as after 0.
  return SequenceDistanceOf(NumberAt(a), NumberAt(b)) > 0;
}

bool SequenceLess(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SequenceLess">();
  return SequenceLessOf(NumberAt(a), NumberAt(b));
}

bool SequenceNotOlder(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SequenceNotOlder">();
  const uint16_t first = NumberAt(a);
  const uint16_t second = NumberAt(b);
  // Equal numbers have distance 0, which the strict comparison would reject, so they are tested
  // separately.
  return first == second || SequenceDistanceOf(first, second) > 0;
}

bool SocketAddressLess(uint32_t x, uint32_t y) {
  vdk::guest::Enter<"SocketAddressLess">();
  // (address << 32 | port) orders as (address << 16 | port) does: address first, then port.
  return foundation::SockAddrKey(x) < foundation::SockAddrKey(y);
}

}  // namespace tavo::online::core_runtime
