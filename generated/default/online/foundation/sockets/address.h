// IPv4 socket addresses (the platform's 16-byte layout, sockets_records.h), the
// 32-byte blocks that embed them, the compact address-and-port pair, their text forms, an
// ordering key and the key-pair builder. Addresses are guest addresses; ports and IPv4 addresses
// are copied as they stand (network byte order is the console's own).
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Zeroes the 16 bytes and sets the family to 2. Alias: SocketAddressInit.
void SockAddrInit(uint32_t address);
// 16.
uint32_t SockAddrSize();
void SockAddrSetAddress(uint32_t address, uint32_t ipv4);
uint32_t SockAddrGetAddress(uint32_t address);
void SockAddrSetPort(uint32_t address, uint16_t port);
uint16_t SockAddrGetPort(uint32_t address);
// The address 127.0.0.1; 1.
uint32_t SockAddrSetLoopback(uint32_t address);
// (IPv4 address << 32) | port.
uint64_t SockAddrKey(uint32_t address);
// Key order and equality (the core runtime's socket-address order is the same order).
bool SockAddrLess(uint32_t a, uint32_t b);
bool SockAddrEquals(uint32_t a, uint32_t b);
// The dotted text of the address field: 0 when `size` is below 16, else 1.
uint32_t SockAddrFormatAddress(uint32_t address, uint32_t output, uint32_t size);
// The port in decimal, cut to `size` bytes (terminated when it fits); 1.
uint32_t SockAddrFormatPort(uint32_t address, uint32_t output, uint32_t size);
// The dotted text of `ipv4`: 0 when `size` is below 17, else 1.
uint32_t FormatIpv4(uint32_t ipv4, uint32_t output, uint32_t size);
// Copies a 32-byte socket-address block as eight words. Alias: SocketAddressBlockCopy.
void CopyAddressBlock(uint32_t destination, uint32_t source);
// 0 when the IPv4 addresses and the ports are equal (the family takes no part), else 1.
uint32_t SocketAddressDiffers(uint32_t a, uint32_t b);
// 1 when the IPv4 address is 127.0.0.1.
uint32_t IsLoopbackAddress(uint32_t address);

// The compact pair {u32 address, u16 port}.
void NetAddressPortSet(uint32_t pair, uint32_t ipv4, uint16_t port);
void NetAddressPortSetAddress(uint32_t pair, uint32_t ipv4);
void NetAddressPortSetPort(uint32_t pair, uint16_t port);
uint32_t NetAddressPortGetAddress(uint32_t pair);
uint16_t NetAddressPortGetPort(uint32_t pair);

// Copies the 8-byte key identifier at `key_id`, then the 16-byte key at `key`.
void XNetKeyPairInit(uint32_t pair, uint32_t key_id, uint32_t key);

}  // namespace tavo::online::foundation
