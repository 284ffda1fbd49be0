// The values each pad slot keeps for the scripts (byte pairs, words, the PadSettings block) and
// its 16 control pairs. The input module only initialises them; scripts store and read them
// back. Out addresses receive the values at their own width.
//
// The slot and pair numbers come from script data: a slot outside 0..16 or a pair outside 0..15
// would reach past the source records, so such a call stores nothing, writes no out cell and
// answers 0.
#include "script/input/controls_api.h"
#include "script/input/controls_internal.h"

namespace tavo::script::input {

namespace {

// Pad slot s's source record, or null for a slot that is not one.
InputSourceRecord* Slot(uint8_t slot) {
  // The range test has to come before PadSlotSource forms a reference into the records. Every
  // accessor here goes through this function or Settings, so a null result is the one sign of a
  // bad slot that they need to test.
  if (!IsPadSlot(slot)) return nullptr;
  return &PadSlotSource(slot);
}

PadSettings* Settings(uint8_t slot) {
  // The settings block lies inside the source record, so it needs no lookup of its own and is null
  // only when the slot is out of range.
  InputSourceRecord* source = Slot(slot);
  return source == nullptr ? nullptr : &source->settings;
}

// The Store helpers take guest addresses, not host pointers. The caller supplies a cell with room
// for the value: one byte here, four for a word or a float, two for a short.
void StoreByte(uint32_t cell, const vdk::be_s8& value) {
  vdk::guest::At<vdk::be_s8>(cell) = value;
}
void StoreWord(uint32_t cell, const vdk::be_u32& value) {
  vdk::guest::At<vdk::be_u32>(cell) = value;
}
void StoreShort(uint32_t cell, const vdk::be_u16& value) {
  vdk::guest::At<vdk::be_u16>(cell) = value;
}
// A float setting moves to the cell as its word.
void StoreFloat(uint32_t cell, const vdk::be_f32& value) {
  vdk::guest::At<vdk::be_f32>(cell) = value;
}

// The member pointer picks which of the three byte pairs is read, so one body serves pairs A, B
// and C.
void GetPair(uint8_t slot, vdk::be_s8 (InputSourceRecord::*pair)[2], uint32_t first,
             uint32_t second) {
  InputSourceRecord* source = Slot(slot);
  if (source == nullptr) return;
  StoreByte(first, (source->*pair)[0]);
  StoreByte(second, (source->*pair)[1]);
}

// The bytes arrive unsigned and are kept signed: 206 is stored as -50, the value OpenPadSlot gives
// the first byte of pairs A and B. Neither the range nor the order of the two is checked.
void SetPair(uint8_t slot, vdk::be_s8 (InputSourceRecord::*pair)[2], uint8_t first,
             uint8_t second) {
  InputSourceRecord* source = Slot(slot);
  if (source == nullptr) return;
  (source->*pair)[0] = static_cast<int8_t>(first);
  (source->*pair)[1] = static_cast<int8_t>(second);
}

// The vector's three words from and to the guest cells at an address.
void ReadVector(PadSettings& settings, uint32_t from) {
  // The cells lie four bytes apart, at from, from + 4 and from + 8, so the caller's block must
  // hold 12 bytes.
  for (uint32_t i = 0; i < 3; ++i)
    settings.vector[i] = vdk::guest::At<vdk::be_u32>(from + 4 * i);
}
// Uses the same 12-byte layout as ReadVector, so a vector written out here can be read back in
// from the same address.
void WriteVector(const PadSettings& settings, uint32_t to) {
  for (uint32_t i = 0; i < 3; ++i)
    vdk::guest::At<vdk::be_u32>(to + 4 * i) = settings.vector[i];
}

// One field of the slot's PadSettings: stored, or read (0 for a slot that is not one).
template <typename Field, typename Value>
void SetSetting(uint8_t slot, Field PadSettings::*field, Value value) {
  // Field and Value are deduced separately, so a plain host value can be given for a field of
  // another type; the assignment converts it.
  PadSettings* settings = Settings(slot);
  if (settings != nullptr) settings->*field = value;
}
// Value comes first so that callers name only the result type and the field type is deduced. A bad
// slot gives Value{}, which is 0 or 0.0f and cannot be told from a stored zero.
template <typename Value, typename Field>
Value GetSetting(uint8_t slot, Field PadSettings::*field) {
  PadSettings* settings = Settings(slot);
  return settings == nullptr ? Value{} : Value{settings->*field};
}

}  // namespace

// ---- Byte pairs ---------------------------------------------------------------------------------

void GetPadSlotPairA(uint8_t slot, uint32_t first, uint32_t second) {
  vdk::guest::Enter(kGetPadSlotPairA);
  GetPair(slot, &InputSourceRecord::pair_a, first, second);
}
VDK_GUEST_FUNCTION(kGetPadSlotPairA, GetPadSlotPairA);

void GetPadSlotPairB(uint8_t slot, uint32_t first, uint32_t second) {
  vdk::guest::Enter(kGetPadSlotPairB);
  GetPair(slot, &InputSourceRecord::pair_b, first, second);
}
VDK_GUEST_FUNCTION(kGetPadSlotPairB, GetPadSlotPairB);

// OpenPadSlot sets this pair to 0 and 0, where A and B start at -50 and 50.
void GetPadSlotPairC(uint8_t slot, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"GetPadSlotPairC">();
  GetPair(slot, &InputSourceRecord::pair_c, first, second);
}

void SetPadSlotPairA(uint8_t slot, uint8_t first, uint8_t second) {
  vdk::guest::Enter(kSetPadSlotPairA);
  SetPair(slot, &InputSourceRecord::pair_a, first, second);
}
VDK_GUEST_FUNCTION(kSetPadSlotPairA, SetPadSlotPairA);

void SetPadSlotPairB(uint8_t slot, uint8_t first, uint8_t second) {
  vdk::guest::Enter(kSetPadSlotPairB);
  SetPair(slot, &InputSourceRecord::pair_b, first, second);
}
VDK_GUEST_FUNCTION(kSetPadSlotPairB, SetPadSlotPairB);

void SetPadSlotPairC(uint8_t slot, uint8_t first, uint8_t second) {
  vdk::guest::Enter(kSetPadSlotPairC);
  SetPair(slot, &InputSourceRecord::pair_c, first, second);
}
VDK_GUEST_FUNCTION(kSetPadSlotPairC, SetPadSlotPairC);

// ---- Words --------------------------------------------------------------------------------------

void GetPadSlotWords(uint8_t slot, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kGetPadSlotWords);
  InputSourceRecord* source = Slot(slot);
  // Nothing tells the caller that the slot was refused, and both cells keep what they held before.
  // A caller that may pass a bad slot has to fill them beforehand.
  if (source == nullptr) return;
  StoreWord(a, source->word_a);
  StoreWord(b, source->word_b);
}
VDK_GUEST_FUNCTION(kGetPadSlotWords, GetPadSlotWords);

// Here a and b are the values themselves; in GetPadSlotWords the same names are addresses of out
// cells.
void SetPadSlotWords(uint8_t slot, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kSetPadSlotWords);
  InputSourceRecord* source = Slot(slot);
  if (source == nullptr) return;
  source->word_a = a;
  source->word_b = b;
}
VDK_GUEST_FUNCTION(kSetPadSlotWords, SetPadSlotWords);

// Returns the word directly instead of through a cell, so 0 means either a stored 0 or a bad slot.
uint32_t GetPadSlotWordB(uint8_t slot) {
  vdk::guest::Enter<"GetPadSlotWordB">();
  InputSourceRecord* source = Slot(slot);
  return source == nullptr ? 0 : uint32_t{source->word_b};
}

// Writes the same word_a and word_b as SetPadSlotWords, plus two more. OpenPadSlot can clear the
// first two but does not touch word_c and word_d, so these outlast a reopening of the slot.
void SetPadSlotFourWords(uint8_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  vdk::guest::Enter(kSetPadSlotFourWords);
  InputSourceRecord* source = Slot(slot);
  if (source == nullptr) return;
  source->word_a = a;
  source->word_b = b;
  source->word_c = c;
  source->word_d = d;
}
VDK_GUEST_FUNCTION(kSetPadSlotFourWords, SetPadSlotFourWords);

void GetPadSlotWordsCD(uint8_t slot, uint32_t c, uint32_t d) {
  vdk::guest::Enter(kGetPadSlotWordsCD);
  InputSourceRecord* source = Slot(slot);
  if (source == nullptr) return;
  StoreWord(c, source->word_c);
  StoreWord(d, source->word_d);
}
VDK_GUEST_FUNCTION(kGetPadSlotWordsCD, GetPadSlotWordsCD);

void SetPadSlotFiveWords(uint8_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  vdk::guest::Enter(kSetPadSlotFiveWords);
  InputSourceRecord* source = Slot(slot);
  if (source == nullptr) return;
  // The storage order differs from the argument order: arguments 1, 2, 3, 4, 5 for a to e are kept
  // as 3, 4, 1, 2, 5. Code that reads values directly must allow for this.
  source->values[0] = c;
  source->values[1] = d;
  source->values[2] = a;
  source->values[3] = b;
  source->values[4] = e;
}
VDK_GUEST_FUNCTION(kSetPadSlotFiveWords, SetPadSlotFiveWords);

void GetPadSlotFiveWords(uint8_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  vdk::guest::Enter(kGetPadSlotFiveWords);
  InputSourceRecord* source = Slot(slot);
  if (source == nullptr) return;
  // Undoes the reordering of SetPadSlotFiveWords, so each cell gets the argument of the same
  // letter. The two index lists must stay matched.
  StoreWord(c, source->values[0]);
  StoreWord(d, source->values[1]);
  StoreWord(a, source->values[2]);
  StoreWord(b, source->values[3]);
  StoreWord(e, source->values[4]);
}
VDK_GUEST_FUNCTION(kGetPadSlotFiveWords, GetPadSlotFiveWords);

// OpenPadSlot sets this byte back to 0 whatever its keep argument, so a value stored here lasts
// only until the slot is opened again.
void SetPadSlotByte(uint8_t slot, uint8_t value) {
  vdk::guest::Enter(kSetPadSlotByte);
  InputSourceRecord* source = Slot(slot);
  if (source != nullptr) source->byte_setting = value;
}
VDK_GUEST_FUNCTION(kSetPadSlotByte, SetPadSlotByte);

uint8_t GetPadSlotByte(uint8_t slot) {
  vdk::guest::Enter(kGetPadSlotByte);
  InputSourceRecord* source = Slot(slot);
  return source == nullptr ? 0 : uint8_t{source->byte_setting};
}
VDK_GUEST_FUNCTION(kGetPadSlotByte, GetPadSlotByte);

// ---- The PadSettings block ----------------------------------------------------------------------

void SetPadSlotVector(uint8_t slot, uint32_t vector) {
  vdk::guest::Enter(kSetPadSlotVector);
  PadSettings* settings = Settings(slot);
  // The three words are copied during this call, so later changes to the guest cells do not reach
  // the slot.
  if (settings != nullptr) ReadVector(*settings, vector);
}
VDK_GUEST_FUNCTION(kSetPadSlotVector, SetPadSlotVector);

void GetPadSlotVector(uint8_t slot, uint32_t vector) {
  vdk::guest::Enter(kGetPadSlotVector);
  PadSettings* settings = Settings(slot);
  if (settings != nullptr) WriteVector(*settings, vector);
}
VDK_GUEST_FUNCTION(kGetPadSlotVector, GetPadSlotVector);

// The single setters from here on write the same fields as SetPadSettings, so whichever call comes
// last decides a field's value.
void SetPadSlotShortA(uint8_t slot, uint16_t value) {
  vdk::guest::Enter(kSetPadSlotShortA);
  SetSetting(slot, &PadSettings::short_a, value);
}
VDK_GUEST_FUNCTION(kSetPadSlotShortA, SetPadSlotShortA);

uint16_t GetPadSlotShortA(uint8_t slot) {
  vdk::guest::Enter<"GetPadSlotShortA">();
  return GetSetting<uint16_t>(slot, &PadSettings::short_a);
}

void SetPadSlotShortB(uint8_t slot, uint16_t value) {
  vdk::guest::Enter(kSetPadSlotShortB);
  SetSetting(slot, &PadSettings::short_b, value);
}
VDK_GUEST_FUNCTION(kSetPadSlotShortB, SetPadSlotShortB);

uint16_t GetPadSlotShortB(uint8_t slot) {
  vdk::guest::Enter<"GetPadSlotShortB">();
  return GetSetting<uint16_t>(slot, &PadSettings::short_b);
}

void SetPadSlotFloatA(uint8_t slot, float value) {
  vdk::guest::Enter(kSetPadSlotFloatA);
  SetSetting(slot, &PadSettings::float_a, value);
}
VDK_GUEST_FUNCTION(kSetPadSlotFloatA, SetPadSlotFloatA);

float GetPadSlotFloatA(uint8_t slot) {
  vdk::guest::Enter(kGetPadSlotFloatA);
  return GetSetting<float>(slot, &PadSettings::float_a);
}
VDK_GUEST_FUNCTION(kGetPadSlotFloatA, GetPadSlotFloatA);

void SetPadSlotFloatB(uint8_t slot, float value) {
  vdk::guest::Enter(kSetPadSlotFloatB);
  SetSetting(slot, &PadSettings::float_b, value);
}
VDK_GUEST_FUNCTION(kSetPadSlotFloatB, SetPadSlotFloatB);

float GetPadSlotFloatB(uint8_t slot) {
  vdk::guest::Enter<"GetPadSlotFloatB">();
  return GetSetting<float>(slot, &PadSettings::float_b);
}

void SetPadSlotFloatC(uint8_t slot, float value) {
  vdk::guest::Enter(kSetPadSlotFloatC);
  SetSetting(slot, &PadSettings::float_c, value);
}
VDK_GUEST_FUNCTION(kSetPadSlotFloatC, SetPadSlotFloatC);

float GetPadSlotFloatC(uint8_t slot) {
  vdk::guest::Enter<"GetPadSlotFloatC">();
  return GetSetting<float>(slot, &PadSettings::float_c);
}

// The name says D but the field is word_e, the one SetPadSettings fills from its last argument. It
// is not the source record's word_d, which SetPadSlotFourWords stores.
void SetPadSlotWordD(uint8_t slot, uint32_t value) {
  vdk::guest::Enter(kSetPadSlotWordD);
  SetSetting(slot, &PadSettings::word_e, value);
}
VDK_GUEST_FUNCTION(kSetPadSlotWordD, SetPadSlotWordD);

uint32_t GetPadSlotWordD(uint8_t slot) {
  vdk::guest::Enter<"GetPadSlotWordD">();
  return GetSetting<uint32_t>(slot, &PadSettings::word_e);
}

// Only vector is an address here; the other settings are passed by value. The slot is checked
// before the vector is read, so a bad slot leaves guest memory unread as well.
void SetPadSettings(uint8_t slot, uint32_t vector, uint16_t short_a, uint16_t short_b,
                    float float_a, float float_b, float float_c, uint32_t word_e) {
  vdk::guest::Enter(kSetPadSettings);
  PadSettings* settings = Settings(slot);
  if (settings == nullptr) return;
  ReadVector(*settings, vector);
  settings->short_a = short_a;
  settings->short_b = short_b;
  settings->float_a = float_a;
  settings->float_b = float_b;
  settings->float_c = float_c;
  settings->word_e = word_e;
}
VDK_GUEST_FUNCTION(kSetPadSettings, SetPadSettings);

// Every argument after the slot is an address, unlike in SetPadSettings. The vector needs 12
// bytes, each short 2, and each float and the last word 4.
void GetPadSettings(uint8_t slot, uint32_t vector, uint32_t short_a, uint32_t short_b,
                    uint32_t float_a, uint32_t float_b, uint32_t float_c, uint32_t word_e) {
  vdk::guest::Enter<"GetPadSettings">();
  PadSettings* settings = Settings(slot);
  if (settings == nullptr) return;
  WriteVector(*settings, vector);
  StoreShort(short_a, settings->short_a);
  StoreShort(short_b, settings->short_b);
  StoreFloat(float_a, settings->float_a);
  StoreFloat(float_b, settings->float_b);
  StoreFloat(float_c, settings->float_c);
  StoreWord(word_e, settings->word_e);
}

// ---- Control pairs ------------------------------------------------------------------------------

namespace {

// The pair's two controls and their states; null for a slot or pair out of range.
struct Pair {
  // A value of 0 means that the pair has no such control. The state functions do not test for
  // that, so callers compare with 0 first.
  uint32_t primary;
  uint32_t secondary;
  // The state is looked up anew on each call and not kept in the pair, which is why the edge tests
  // below copy it into a local before comparing it twice.
  int32_t primary_state() const { return Record(primary).state; }
  int32_t secondary_state() const { return Record(secondary).state; }
};
bool ReadPair(uint8_t slot, uint8_t pair, Pair* out) {
  InputSourceRecord* source = Slot(slot);
  // The pair number is unsigned, so one upper bound is enough: 15 passes and 16 fails. On failure
  // out is not written, and callers must return before using their Pair.
  if (source == nullptr || pair >= kControlPairCount) return false;
  *out = {source->primary_controls[pair], source->secondary_controls[pair]};
  return true;
}

// The test of one control of a pair alone: its state equals the edge value.
uint32_t OneAtEdge(const Pair& pair, int32_t edge) {
  // Used when at least one control is missing, so at most one of these tests finds a control. A
  // pair with neither answers 0.
  if (pair.primary != 0) return pair.primary_state() == edge;
  if (pair.secondary != 0) return pair.secondary_state() == edge;
  return 0;
}

}  // namespace

// The controls are stored without being looked at, and a 0 leaves that half of the pair empty.
// OpenPadSlot empties all the pairs when its keep argument is 0.
void SetPadSlotControlPair(uint8_t slot, uint8_t pair, uint32_t primary, uint32_t secondary) {
  vdk::guest::Enter(kSetPadSlotControlPair);
  InputSourceRecord* source = Slot(slot);
  if (source == nullptr || pair >= kControlPairCount) return;
  source->primary_controls[pair] = primary;
  source->secondary_controls[pair] = secondary;
}
VDK_GUEST_FUNCTION(kSetPadSlotControlPair, SetPadSlotControlPair);

uint32_t IsPadSlotPairDown(uint8_t slot, uint8_t pair) {
  vdk::guest::Enter<"IsPadSlotPairDown">();
  Pair p;
  if (!ReadPair(slot, pair, &p)) return 0;
  // A control counts as down while its state is above 0, and either one is enough. The comparison
  // with 0 comes first so that Record is never asked for a missing control.
  return (p.primary != 0 && p.primary_state() > 0) || (p.secondary != 0 && p.secondary_state() > 0);
}

uint32_t IsPadSlotPairJustPressed(uint8_t slot, uint8_t pair) {
  vdk::guest::Enter<"IsPadSlotPairJustPressed">();
  Pair p;
  if (!ReadPair(slot, pair, &p)) return 0;
  if (p.primary == 0 || p.secondary == 0) return OneAtEdge(p, 1);
  const int32_t a = p.primary_state();
  const int32_t b = p.secondary_state();
  // A press counts only if the other control is not down. States 1 and -3 answer 1, while 1 and 5
  // answer 0 because the second control was already holding the pair down.
  return (a == 1 && b <= 0) || (a <= 0 && b == 1);
}

uint32_t IsPadSlotPairJustReleased(uint8_t slot, uint8_t pair) {
  vdk::guest::Enter<"IsPadSlotPairJustReleased">();
  Pair p;
  if (!ReadPair(slot, pair, &p)) return 0;
  if (p.primary == 0 || p.secondary == 0) return OneAtEdge(p, -1);
  const int32_t a = p.primary_state();
  const int32_t b = p.secondary_state();
  // The pair is released when its last held control goes up: states -1 and -4 answer 1, but -1 and
  // 2 answer 0. The other state must be below 0, so a state of 0 does not count as up here,
  // although the press test accepts it.
  return (a == -1 && b < 0) || (a < 0 && b == -1);
}

uint32_t IsPadSlotPairUp(uint8_t slot, uint8_t pair) {
  vdk::guest::Enter<"IsPadSlotPairUp">();
  Pair p;
  if (!ReadPair(slot, pair, &p)) return 0;
  // Both controls must be present and below 0. This is not the opposite of IsPadSlotPairDown: for
  // an empty pair, a bad slot or two states of 0, both functions answer 0.
  return p.primary != 0 && p.secondary != 0 && p.primary_state() < 0 && p.secondary_state() < 0;
}

}  // namespace tavo::script::input
