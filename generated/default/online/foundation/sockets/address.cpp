// IPv4 socket addresses, address blocks, the address-and-port pair and key pairs.
#include "online/foundation/sockets/address.h"

#include <cstdio>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "online/core_runtime/numbers/sequence_order.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

std::string DottedText(uint32_t ipv4) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", ipv4 >> 24, (ipv4 >> 16) & 0xFF,
                (ipv4 >> 8) & 0xFF, ipv4 & 0xFF);
  return text;
}

void CopyBytes(uint32_t destination, uint32_t source, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    *vdk::guest::HostOf(destination + i) = *vdk::guest::HostOf(source + i);
  }
}

}  // namespace

void SockAddrInit(uint32_t address) {
  vdk::guest::Enter<"SockAddrInit">();
  SockAddr& sockaddr = At<SockAddr>(address);
  // Clears the whole record, so it has to come before the family is set.
  sockaddr = SockAddr{};
  sockaddr.family = kAddressFamilyInet;
}

uint32_t SockAddrSize() {
  return kSockAddrSize;
}

void SockAddrSetAddress(uint32_t address, uint32_t ipv4) {
  At<SockAddr>(address).address = ipv4;
}

uint32_t SockAddrGetAddress(uint32_t address) {
  return At<SockAddr>(address).address;
}

void SockAddrSetPort(uint32_t address, uint16_t port) {
  At<SockAddr>(address).port = port;
}

uint16_t SockAddrGetPort(uint32_t address) {
  return At<SockAddr>(address).port;
}

uint32_t SockAddrSetLoopback(uint32_t address) {
  At<SockAddr>(address).address = vdk::net::kInaddrLoopback;
  return 1;
}

uint64_t SockAddrKey(uint32_t address) {
  const SockAddr& sockaddr = At<SockAddr>(address);
  return uint64_t{sockaddr.address} << 32 | uint16_t{sockaddr.port};
}

bool SockAddrLess(uint32_t a, uint32_t b) {
  return core_runtime::SocketAddressLess(a, b);
}

bool SockAddrEquals(uint32_t a, uint32_t b) {
  // The family and the remaining bytes are not in the key, so they cannot make two addresses
  // unequal.
  return SockAddrKey(a) == SockAddrKey(b);
}

uint32_t SockAddrFormatAddress(uint32_t address, uint32_t output, uint32_t size) {
  vdk::guest::Enter<"SockAddrFormatAddress">();
  // 16 bytes hold the longest dotted text and its terminator; on a refusal the output is not
  // written.
  if (size < 16) return 0;
  vdk::guest::WriteString(output, DottedText(At<SockAddr>(address).address), size);
  return 1;
}

uint32_t SockAddrFormatPort(uint32_t address, uint32_t output, uint32_t size) {
  vdk::guest::Enter<"SockAddrFormatPort">();
  const std::string text = std::to_string(uint16_t{At<SockAddr>(address).port});
  // Size-bounded as the console's _snprintf: the terminator only when it fits.
  const uint32_t length =
      static_cast<uint32_t>(text.size()) < size ? static_cast<uint32_t>(text.size()) + 1 : size;
  // Port 8080 with a size of 4 gives the four digits and no terminator, and a size of 5 adds it.
  // With a size of 0 nothing is written, yet the answer is still 1, so it does not tell whether
  // the text was cut.
  for (uint32_t i = 0; i < length; ++i) {
    *vdk::guest::HostOf(output + i) = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  }
  return 1;
}

uint32_t FormatIpv4(uint32_t ipv4, uint32_t output, uint32_t size) {
  vdk::guest::Enter<"FormatIpv4">();
  // One byte more than SockAddrFormatAddress asks for the same text: a 16-byte buffer is refused
  // here and left unwritten.
  if (size < 17) return 0;
  vdk::guest::WriteString(output, DottedText(ipv4), size);
  return 1;
}

void CopyAddressBlock(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"CopyAddressBlock">();
  for (uint32_t i = 0; i < sizeof(SocketAddressBlock); i += 4) {
    At<vdk::be_u32>(destination + i) = static_cast<uint32_t>(At<vdk::be_u32>(source + i));
  }
}

uint32_t SocketAddressDiffers(uint32_t a, uint32_t b) {
  const SockAddr& x = At<SockAddr>(a);
  const SockAddr& y = At<SockAddr>(b);
  // The opposite sense to SockAddrEquals: 1 means that the address or the port differs.
  return x.address == y.address && x.port == y.port ? 0 : 1;
}

uint32_t IsLoopbackAddress(uint32_t address) {
  return At<SockAddr>(address).address == vdk::net::kInaddrLoopback ? 1 : 0;
}

void NetAddressPortSet(uint32_t pair, uint32_t ipv4, uint16_t port) {
  At<NetAddressPort>(pair).address = ipv4;
  At<NetAddressPort>(pair).port = port;
}

void NetAddressPortSetAddress(uint32_t pair, uint32_t ipv4) {
  At<NetAddressPort>(pair).address = ipv4;
}

void NetAddressPortSetPort(uint32_t pair, uint16_t port) {
  At<NetAddressPort>(pair).port = port;
}

uint32_t NetAddressPortGetAddress(uint32_t pair) {
  return At<NetAddressPort>(pair).address;
}

uint16_t NetAddressPortGetPort(uint32_t pair) {
  return At<NetAddressPort>(pair).port;
}

void XNetKeyPairInit(uint32_t pair, uint32_t key_id, uint32_t key) {
  vdk::guest::Enter<"XNetKeyPairInit">();
  // key_id and key are guest addresses of the bytes to copy, not the values themselves.
  CopyBytes(pair + offsetof(XNetKeyPair, key_id), key_id, vdk::net::kKeyIdSize);
  CopyBytes(pair + offsetof(XNetKeyPair, key), key, vdk::net::kKeySize);
}

}  // namespace tavo::online::foundation
