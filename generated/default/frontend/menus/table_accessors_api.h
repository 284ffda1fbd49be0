// One-line field accessors and an empty routine that the image's function tables point at. Each
// accessor takes the record's address first and checks nothing. The fields belong to the
// records of the subsystems that own those tables, so each accessor is a template on its field's
// byte offset (offsetof of the owner's record) or its table's entry size; the owner instantiates
// it where it binds the table's slot.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>

#include "resource/mesh/small_routines/mesh_small_routines_api.h"

namespace tavo::frontend::menus {

inline constexpr uint8_t kRecordFlag2 = 0x02;

// Sets bit 0x02 of the flag byte when on is nonzero, clears it otherwise; the other seven bits
// stay. The new byte.
template <uint32_t kFlagByte>
uint8_t SetRecordFlag2(uint32_t record, uint32_t on) {
  vdk::guest::Enter<"SetRecordFlag2">();
  vdk::be_u8& flags = vdk::guest::At<vdk::be_u8>(record + kFlagByte);
  const uint8_t now = on != 0 ? static_cast<uint8_t>(flags | kRecordFlag2)
                              : static_cast<uint8_t>(flags & ~kRecordFlag2);
  flags = now;
  return now;
}

// The word stores and loads: SetRecordWordA and SetRecordWordB are this store at their two
// fields, GetRecordWordA and GetRecordWordB this load.
template <uint32_t kWord>
void SetRecordWord(uint32_t record, uint32_t value) {
  vdk::guest::Enter<"SetRecordWord">();
  vdk::guest::At<vdk::be_u32>(record + kWord) = value;
}
template <uint32_t kWord>
uint32_t GetRecordWord(uint32_t record) {
  vdk::guest::Enter<"GetRecordWord">();
  return vdk::guest::At<vdk::be_u32>(record + kWord);
}

// 0 for a null table, otherwise the first word of the entry (entries of kEntryBytes each).
template <uint32_t kEntryBytes>
uint32_t GetTableEntryWord(uint32_t table, uint32_t index) {
  vdk::guest::Enter<"GetTableEntryWord">();
  if (table == 0) return 0;
  return vdk::guest::At<vdk::be_u32>(table + index * kEntryBytes);
}

// The empty routine of these tables is the one empty body the other tables point at too.
inline constexpr auto& EmptyRoutine = resource::mesh::DoNothing;

}  // namespace tavo::frontend::menus
