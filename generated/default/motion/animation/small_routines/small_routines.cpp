// Small routines among the animation routines: the save and restore of four record words around
// the scene and effects passes, a float negation, two word getters, the integer-pair entry and
// the entries that return a constant or return at once.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/animation/small_routines/small_routines_api.h"
#include "motion/animation/small_routines/small_routines_records.h"
#include "render/context/context_api.h"

namespace tavo::motion::animation {
namespace {

// The record words saved and overridden: +56, +64, +60 and +68, paired with the override words
// 0..3 and with the save words 3, 2, 1, 0.
inline constexpr uint32_t kOverriddenWordOffsets[4] = {56, 64, 60, 68};

// Returns a reference into the record, so the same helper serves reads and writes; k must be 0 to
// 3.
vdk::be_u32& RecordWord(uint32_t record, uint32_t k) {
  return vdk::guest::At<vdk::be_u32>(record + kOverriddenWordOffsets[k]);
}

}  // namespace

// There is one save area for all records, so a second save before the restore replaces the first
// one's words. Calls must come in pairs, on the same record.
void SaveAndOverrideRecordWords(uint32_t record) {
  vdk::guest::Enter(kSaveAndOverrideRecordWords);
  // The save must come before the override loop, which replaces these same four words.
  for (uint32_t k = 0; k < 4; ++k)
    kSavedRecordWords[3 - k] = RecordWord(record, k);
  // The override words do not follow address order: word 1 goes to +64 and word 2 to +60.
  for (uint32_t k = 0; k < 4; ++k)
    RecordWord(record, k) = kRecordOverrideWords[k];
}
VDK_GUEST_FUNCTION(kSaveAndOverrideRecordWords, SaveAndOverrideRecordWords);

void RestoreRecordWords(uint32_t record) {
  vdk::guest::Enter(kRestoreRecordWords);
  // The index must mirror the saving loop. Save word 3 returns to +56 and save word 0 to +68; a
  // plain k would swap these two, and +64 with +60.
  for (uint32_t k = 0; k < 4; ++k)
    RecordWord(record, k) = kSavedRecordWords[3 - k];
  // Called last, so that the hook finds the record with its own words back in place.
  render::context::kRecordWordsRestored(record);
}
VDK_GUEST_FUNCTION(kRestoreRecordWords, RestoreRecordWords);

float NegateFloat(float value) {
  vdk::guest::Enter(kNegateFloat);
  // Flipping the bit on the integer form turns 1.0 (0x3F800000) into -1.0 (0xBF800000) and 0.0
  // into -0.0, and leaves a NaN's other bits as they were.
  return std::bit_cast<float>(std::bit_cast<uint32_t>(value) ^ 0x80000000u);
}
VDK_GUEST_FUNCTION(kNegateFloat, NegateFloat);

uint32_t GetWord0(uint32_t record) {
  vdk::guest::Enter(kGetWord0);
  return vdk::guest::At<vdk::be_u32>(record);
}
VDK_GUEST_FUNCTION(kGetWord0, GetWord0);

uint32_t GetWord4(uint32_t record) {
  vdk::guest::Enter(kGetWord4);
  // The offset is in bytes, so this is the second 32-bit word.
  return vdk::guest::At<vdk::be_u32>(record + 4);
}
VDK_GUEST_FUNCTION(kGetWord4, GetWord4);

void ApplyAnimationPair(uint32_t pair) {
  vdk::guest::Enter(kApplyAnimationPair);
  // The record is fetched anew at each call, and the pair is handed on by address, not unpacked
  // here.
  kApplyPairToRecord(kGetCurrentAnimationRecord(), vdk::GuestPtr<sound::api::EmitterRangeRecord>(pair));
}
VDK_GUEST_FUNCTION(kApplyAnimationPair, ApplyAnimationPair);

// ---- Constant answers --------------------------------------------------------------------------

inline constexpr vdk::guest::EntrySet<kStubReturnZeroA, kStubReturnZeroB, kStubReturnZeroC,
                                      kStubReturnZeroD, kStubReturnZeroE, kStubReturnZeroF,
                                      kStubReturnZeroG>
    kStubsReturningZero;
// One body answers for all the entries in the set, so a change here changes each of them.
uint32_t StubReturnZero() {
  vdk::guest::Enter(kStubsReturningZero);
  return 0;
}
VDK_GUEST_FUNCTION(kStubsReturningZero, StubReturnZero);

inline constexpr vdk::guest::EntrySet<kStubNoOpA, kStubNoOpB, kStubNoOpC> kStubNoOps;
void StubNoOp() {
  vdk::guest::Enter(kStubNoOps);
}
VDK_GUEST_FUNCTION(kStubNoOps, StubNoOp);

// Signed, unlike the other constant answers; as a raw word the result is 0xFFFFFFFF.
int32_t StubReturnMinusOne() {
  vdk::guest::Enter(kStubReturnMinusOne);
  return -1;
}
VDK_GUEST_FUNCTION(kStubReturnMinusOne, StubReturnMinusOne);

uint32_t StubReturnOne() {
  vdk::guest::Enter(kStubReturnOne);
  return 1;
}
VDK_GUEST_FUNCTION(kStubReturnOne, StubReturnOne);

inline constexpr vdk::guest::EntrySet<kStubReturnThreeA, kStubReturnThreeB> kStubsReturningThree;
uint32_t StubReturnThree() {
  vdk::guest::Enter(kStubsReturningThree);
  return 3;
}
VDK_GUEST_FUNCTION(kStubsReturningThree, StubReturnThree);

}  // namespace tavo::motion::animation
