// Network address records (NetAddressRecord, sockets_records.h) and their counted
// lists: setters, getters and text forms.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

void NetAddressRecordSetA(uint32_t record, uint32_t ipv4);
void NetAddressRecordSetB(uint32_t record, uint32_t ipv4);
void NetAddressRecordSetC(uint32_t record, uint32_t ipv4);
void NetAddressRecordSetFlags(uint32_t record, uint32_t flags);
// Copies the 36 bytes at `console_address`.
void NetAddressRecordSetConsoleAddress(uint32_t record, uint32_t console_address);
uint32_t NetAddressRecordGetA(uint32_t record);
uint32_t NetAddressRecordGetB(uint32_t record);
uint32_t NetAddressRecordGetC(uint32_t record);
uint32_t NetAddressRecordGetFlags(uint32_t record);
uint32_t NetAddressRecordGetName(uint32_t record);
uint32_t NetAddressRecordConsoleAddress(uint32_t record);

// FormatIpv4 of the field: 0 when `size` is below 17, else 1.
uint32_t NetAddressRecordFormatA(uint32_t record, uint32_t output, uint32_t size);
uint32_t NetAddressRecordFormatB(uint32_t record, uint32_t output, uint32_t size);
uint32_t NetAddressRecordFormatC(uint32_t record, uint32_t output, uint32_t size);
// 0 without a name; else copies it into the `size` bytes of the output, cut to size - 1
// characters when longer, always with its terminator (nothing written for size 0), and returns 1.
uint32_t NetAddressRecordFormatName(uint32_t record, uint32_t output, uint32_t size);
// The flag texts of bits 0, 2 and 1 in that order, copied as the name is; 1.
uint32_t NetAddressRecordFormatFlags(uint32_t record, uint32_t output, uint32_t size);
// The 36 bytes as 72 hex digits and a NUL: 0 when `size` is below 73, else 1.
uint32_t NetAddressRecordFormatConsoleAddress(uint32_t record, uint32_t output, uint32_t size);

void NetAddressRecordListInit(uint32_t list);
uint32_t NetAddressRecordListCount(uint32_t list);
// The array address + 56 x index.
uint32_t NetAddressRecordListAt(uint32_t list, uint32_t index);

}  // namespace tavo::online::foundation
