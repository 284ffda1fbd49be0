// Sequence-number arithmetic and order; the core runtime's socket-address order.
#include "online/core_runtime/sequence_order.h"

#include <vdk/guest/guest.h>

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

uint16_t NumberAt(uint32_t address) {
  return At<vdk::be_u16>(address);
}

// Port at +2 and IPv4 address at +4 of a socket address, both in guest byte order.
uint64_t AddressPortKey(uint32_t address) {
  return (uint64_t{At<vdk::be_u32>(address + 4)} << 16) | At<vdk::be_u16>(address + 2);
}

}  // namespace

int32_t SequenceDistance(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SequenceDistance">();
  return SequenceDistanceOf(NumberAt(a), NumberAt(b));
}

bool SequenceAfter(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SequenceAfter">();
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
  return first == second || SequenceDistanceOf(first, second) > 0;
}

bool SocketAddressLess(uint32_t x, uint32_t y) {
  vdk::guest::Enter<"SocketAddressLess">();
  return AddressPortKey(x) < AddressPortKey(y);
}

}  // namespace tavo::online::core_runtime
