// The routines of the helper module that the image's tables and the script parser reach by
// address and that do next to nothing: two constant answers, the empty routine of the parser's
// events and of empty table slots, the parser's block report (debug output only) and the field
// getters of the tables' records.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"

namespace tavo::engine::helpers {

namespace {

using vdk::guest::At;
using vdk::guest::Entry;
using vdk::guest::EntrySet;

// ---- Constant answers ------------------------------------------------------------------------

inline constexpr Entry<0x827CC618, uint32_t()> kReturnOne;
inline constexpr EntrySet<kReturnOne, 0x827CC620> kReturnOneSet;
uint32_t ReturnOne() {
  vdk::guest::Enter(kReturnOneSet);
  return 1;
}
VDK_GUEST_FUNCTION(kReturnOneSet, ReturnOne);

inline constexpr Entry<0x827CC628, uint32_t()> kReturnZero;
inline constexpr EntrySet<kReturnZero, 0x827CC630> kReturnZeroSet;
uint32_t ReturnZero() {
  vdk::guest::Enter(kReturnZeroSet);
  return 0;
}
VDK_GUEST_FUNCTION(kReturnZeroSet, ReturnZero);

// ---- Empty routines --------------------------------------------------------------------------

// The script parser's event routine (called with 1, 0, 0) and the empty slots of tables.
inline constexpr Entry<0x827CE2F0, void()> kIgnoreParserEvent;
inline constexpr EntrySet<kIgnoreParserEvent, 0x827CC2BC, 0x827CC430, 0x827CC610, 0x827CE2C8,
                          0x827CE2D0, 0x827CE2D8, 0x827CE2E0, 0x827CE2E8, 0x827CE2F8, 0x827CE300,
                          0x827CE308, 0x827CE310, 0x827CE318, 0x827CE320>
    kEmptyRoutines;
void EmptyRoutine() {
  vdk::guest::Enter(kEmptyRoutines);
}
VDK_GUEST_FUNCTION(kEmptyRoutines, EmptyRoutine);

// The parser's block report: its lines go only to the debug output, which is empty in this
// program, so nothing of it is seen outside its own frame.
inline constexpr Entry<0x827CE328, void(uint8_t block_index, uint32_t block, uint32_t count)>
    kFormatParserBlockReport;
void FormatParserBlockReport(uint8_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kFormatParserBlockReport);
}
VDK_GUEST_FUNCTION(kFormatParserBlockReport, FormatParserBlockReport);

// ---- Field getters ---------------------------------------------------------------------------

using Getter = uint32_t(uint32_t record);

inline constexpr Entry<0x827CE850, Getter> kGetFieldWord0;
inline constexpr EntrySet<kGetFieldWord0, 0x827CE860> kGetFieldWord0Set;
uint32_t GetFieldWord0(uint32_t record) {
  vdk::guest::Enter(kGetFieldWord0Set);
  return At<vdk::be_u32>(record);
}
VDK_GUEST_FUNCTION(kGetFieldWord0Set, GetFieldWord0);

inline constexpr Entry<0x827CE858, Getter> kGetFieldWord4;
inline constexpr EntrySet<kGetFieldWord4, 0x827CE878> kGetFieldWord4Set;
uint32_t GetFieldWord4(uint32_t record) {
  vdk::guest::Enter(kGetFieldWord4Set);
  return At<vdk::be_u32>(record + 4);
}
VDK_GUEST_FUNCTION(kGetFieldWord4Set, GetFieldWord4);

// The word at the offset of the record that the word +4 points to.
uint32_t SubFieldWord(uint32_t record, uint32_t offset) {
  return At<vdk::be_u32>(At<vdk::be_u32>(record + 4) + offset);
}

inline constexpr Entry<0x827CE868, Getter> kGetSubFieldWord12;
uint32_t GetSubFieldWord12(uint32_t record) {
  vdk::guest::Enter(kGetSubFieldWord12);
  return SubFieldWord(record, 0x0C);
}
VDK_GUEST_FUNCTION(kGetSubFieldWord12, GetSubFieldWord12);

inline constexpr Entry<0x827CE880, Getter> kGetSubFieldWord20;
uint32_t GetSubFieldWord20(uint32_t record) {
  vdk::guest::Enter(kGetSubFieldWord20);
  return SubFieldWord(record, 0x14);
}
VDK_GUEST_FUNCTION(kGetSubFieldWord20, GetSubFieldWord20);

}  // namespace

}  // namespace tavo::engine::helpers
