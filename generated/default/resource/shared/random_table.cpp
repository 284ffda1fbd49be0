// The table of random numbers: drawn once with the C runtime's generator, normalised, and read
// through one cursor per channel.
#include <vdk/guest/trap.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/kernel/time.h>
#include <vdkruntime/trap.h>

#include "engine/memory/memory_api.h"
#include "resource/shared/shared_api.h"
#include "script/errors/errors_api.h"

namespace tavo::resource::shared {

namespace {

namespace errors = script::errors;

// Keeps one shared table of random numbers, which each draw reads through a cursor belonging to
// the caller's channel. Creating the table allocates it, fills it, normalises it and sends the
// cursors to 0, in that order. The integer draws then divide by the table's range and the float
// draws multiply by its scale, so both rely on normalised entries. With no table, the entry read
// is 0 and the scalar draws return their lower bound.
RandomTable& Table() {
  return *kRandomTable;
}

vdk::GuestPtr<vdk::be_u32> Entries() {
  return vdk::GuestPtr<vdk::be_u32>(Table().entries);
}

// The channel's cursor; a channel past the cursors reads and moves the last one.
vdk::be_u32& Cursor(uint32_t channel) {
  return Table().cursors[channel < kRandomChannels ? channel : kRandomChannels - 1];
}

// The entry at the cursor (a cursor at or past the table's end, which only a corrupt table holds,
// reads entry 0); 0 when there is no table.
uint32_t EntryAt(uint32_t cursor) {
  const RandomTable& t = Table();
  if (t.entries == 0 || t.entry_count == 0) return 0;
  return Entries()[cursor < t.entry_count ? cursor : 0];
}

// The scalar draws' step: the entry at the cursor, which moves by 1 + stir mod 255 and restarts
// at 0 when it reaches the end.
uint32_t Draw(uint32_t channel) {
  // The excess past the end is dropped, not carried over. With stir 300 the step is 300 mod 255 +
  // 1 = 46, so cursor 5 moves to 51, or to 0 in a table of 50 entries.
  vdk::be_u32& cursor = Cursor(channel);
  const uint32_t c = cursor;
  const uint32_t e = EntryAt(c);
  const uint32_t next = c + *kRandomStir % 255 + 1;
  cursor = next >= Table().entry_count ? 0 : next;
  return e;
}

uint32_t Following(uint32_t cursor) {
  return cursor + 1 < Table().entry_count ? cursor + 1 : 0;
}

}  // namespace

// Channel numbering restarts on each call, so numbers already handed out are given again. The
// table and its cursors stay as they are.
void InitRandomModule() {
  vdk::guest::Enter(kRegisterImageModuleA);
  if (*kRandomModuleNumber == errors::kUnregisteredModule) {
    *kRandomModuleNumber = errors::kInitErrorRecords();
  }
  Table().channel_count = 0;
}
VDK_GUEST_FUNCTION(kRegisterImageModuleA, InitRandomModule);

void CreateRandomTable(uint32_t count) {
  vdk::guest::Enter<"CreateRandomTable">();
  RandomTable& t = Table();
  // A count whose words would not fit 32 bits gets no table.
  const uint64_t bytes = uint64_t{count} * 4;
  t.entry_count = bytes <= 0xFFFFFFFFu ? count : 0;
  t.entries =
      bytes <= 0xFFFFFFFFu ? engine::memory::kEngineAlloc(static_cast<uint32_t>(bytes), 0) : 0;
  // A failed allocation must also zero the count, since the cursor code tests only the count.
  // Filling then runs over no entries and leaves range 1 and scale 1.
  if (t.entries == 0) t.entry_count = 0;
  FillRandomTable();
}

void FillRandomTable() {
  vdk::guest::Enter<"FillRandomTable">();
  vdk::crt::Srand(vdk::kernel::TickCount());
  RandomTable& t = Table();
  t.range = 0;
  const uint32_t count = t.entries != 0 ? uint32_t{t.entry_count} : 0;
  const vdk::GuestPtr<vdk::be_u32> entries = Entries();
  for (uint32_t i = 0; i < count; ++i)
    entries[i] = static_cast<uint32_t>(vdk::crt::Rand());
  // Until this call the entries are raw generator values and the range is 0.
  NormaliseRandomTable();
}

void NormaliseRandomTable() {
  vdk::guest::Enter<"NormaliseRandomTable">();
  RandomTable& t = Table();
  t.range = 0;
  const uint32_t count = t.entries != 0 ? uint32_t{t.entry_count} : 0;
  const vdk::GuestPtr<vdk::be_u32> entries = Entries();
  // With entries 7, 3 and 12 the smallest is 3, the entries become 4, 0 and 9, the range is 10 and
  // the scale 0.1. A second run finds smallest 0 and changes no entry, but still resets the
  // cursors.
  uint32_t smallest = 0xFFFFFFFF;
  for (uint32_t i = 0; i < count; ++i) {
    if (entries[i] < smallest) smallest = entries[i];
  }
  uint32_t largest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t v = entries[i] - smallest;
    entries[i] = v;
    if (v > largest) largest = v;
  }
  t.range = largest + 1;
  t.scale = *tavo::image::kOne / static_cast<float>(largest + 1);
  ResetRandomCursors();
}

uint32_t AllocRandomChannel() {
  vdk::guest::Enter(kAllocRandomChannel);
  RandomTable& t = Table();
  // Channels 0 to 49 are handed out once each. The count stays at 50 afterwards, so each later
  // request is reported too and, if the report returns, shares channel 49.
  if (t.channel_count >= kRandomChannels) {
    errors::kClearError(0);
    errors::kRaiseError(kRandomErrorThreshold, *kRandomModuleNumber, 0, kErrorNoRandomChannel,
                        0xFFFFFFFFu, 255, 255, 0);
    return kRandomChannels - 1;  // no channel past the cursors
  }
  const uint32_t channel = t.channel_count;
  t.channel_count = channel + 1;
  return channel;
}
VDK_GUEST_FUNCTION(kAllocRandomChannel, AllocRandomChannel);

void SetRandomCursor(uint32_t channel, int32_t position) {
  vdk::guest::Enter(kSetRandomCursor);
  const uint32_t count = Table().entry_count;
  // The sign is tested first, so a negative position never reaches the trap, even with an empty
  // table. Unlike a draw, this wraps by modulo: position 130 in 100 entries gives cursor 30.
  if (position < 0) {
    Cursor(channel) = 0;
  } else if (count == 0) {
    vdk::guest::Trap(vdk::trap::kRegisterForm);  // the division by zero's trap
    Cursor(channel) = 0;
  } else {
    Cursor(channel) = static_cast<uint32_t>(position) % count;
  }
}
VDK_GUEST_FUNCTION(kSetRandomCursor, SetRandomCursor);

void ResetRandomCursors() {
  vdk::guest::Enter<"ResetRandomCursors">();
  for (vdk::be_u32& cursor : Table().cursors)
    cursor = 0;
}

void AdvanceRandomCursor(uint32_t channel) {
  vdk::guest::Enter<"AdvanceRandomCursor">();
  vdk::be_u32& cursor = Cursor(channel);
  const uint32_t next = cursor + 1;
  cursor = next;
  // Reaching the end sends the cursors of all channels back to 0, not just this one. The step is
  // always 1, without the stir.
  if (next >= Table().entry_count) ResetRandomCursors();
}

// Leaves the cursor where it is, so repeated calls give the same entry until something moves it.
uint32_t PeekRandomEntry(uint32_t channel) {
  vdk::guest::Enter<"PeekRandomEntry">();
  return EntryAt(Cursor(channel));
}

namespace {

// lo + e * (hi - lo + 1) / (range + 1), in 32-bit arithmetic.
uint32_t Scaled(uint32_t e, uint32_t lo, uint32_t hi) {
  // For lo 1, hi 6, range 100 and entry 50: n is 6, p is 300, 300 / 101 is 2, and the result is 3.
  // Unsigned wrapping keeps negative bounds working: lo -2 and hi 2 give n = 5, and adding lo back
  // restores the sign.
  const uint32_t n = hi - lo + 1;
  const uint32_t p = e * n;
  const uint32_t divisor = Table().range + 1;
  return lo + (divisor != 0 ? p / divisor : 0);
}

}  // namespace

int32_t RandomInt(uint32_t channel, int32_t lo, int32_t hi) {
  vdk::guest::Enter(kRandomInt);
  return static_cast<int32_t>(
      Scaled(Draw(channel), static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)));
}
VDK_GUEST_FUNCTION(kRandomInt, RandomInt);

namespace {

// Same computation as RandomInt behind a second guest entry; both move the same channel cursors.
int32_t RandomIntB(uint32_t channel, int32_t lo, int32_t hi) {
  vdk::guest::Enter(kRandomIntB);
  return static_cast<int32_t>(
      Scaled(Draw(channel), static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)));
}
VDK_GUEST_FUNCTION(kRandomIntB, RandomIntB);

}  // namespace

uint8_t RandomByte(uint32_t channel, uint8_t lo, uint8_t hi) {
  vdk::guest::Enter<"RandomByte">();
  return static_cast<uint8_t>(Scaled(Draw(channel), lo, hi));
}

float RandomFloat(uint32_t channel, float lo, float hi) {
  vdk::guest::Enter(kRandomFloat);
  // With lo 2, hi 4, entry 5 and scale 0.1 the result is 2 + 2 * 5 * 0.1 = 3. The largest entry
  // times the scale stays below 1, which keeps hi out of reach.
  const float d = hi - lo;
  const float f = static_cast<float>(Draw(channel));
  const float t = d * f;
  return vdk::ppc::MultiplyAddSingle(t, Table().scale, lo);
}
VDK_GUEST_FUNCTION(kRandomFloat, RandomFloat);

namespace {

uint32_t RandomVector(uint32_t channel, Floats min, Floats max, Floats out, uint32_t groups) {
  // out first holds the spans max - min and is overwritten with the results below, while min is
  // still being read.
  for (uint32_t i = 0; i < 3 * groups; ++i)
    out[i] = max[i] - min[i];
  const float scale = Table().scale;
  for (uint32_t g = 0; g < groups; ++g) {
    vdk::be_u32& cursor = Cursor(channel);
    const uint32_t c0 = cursor;
    const uint32_t c1 = Following(c0);
    const uint32_t c2 = Following(c1);
    // Each group uses three successive entries and ignores the stir. From cursor 98 in 100 entries
    // it reads 98, 99 and 0 and leaves the cursor at 1.
    cursor = Following(c2);
    const uint32_t picked[3] = {c0, c1, c2};
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t i = 3 * g + k;
      const float e = static_cast<float>(EntryAt(picked[k]));
      out[i] = min[i] + (out[i] * e) * scale;
    }
  }
  return out.address();
}

}  // namespace

uint32_t RandomVector3(uint32_t channel, Floats min, Floats max, Floats out) {
  vdk::guest::Enter<"RandomVector3">();
  return RandomVector(channel, min, max, out, 1);
}

uint32_t RandomVector9(uint32_t channel, Floats min, Floats max, Floats out) {
  vdk::guest::Enter<"RandomVector9">();
  return RandomVector(channel, min, max, out, 3);
}

void EmptyRandomFunction() {
  vdk::guest::Enter<"EmptyRandomFunction">();
}

}  // namespace tavo::resource::shared
