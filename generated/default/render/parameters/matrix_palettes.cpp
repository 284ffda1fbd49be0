// Keyed matrix palettes: 32 matrices a draw owns by key for one palette period; the first look-up
// of a key in a period takes a palette the period has not used and resets it.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "render/parameters/matrix_palettes_api.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::parameters {

// As long as the allocation fails the stored pointer stays 0, so each call tries again.
uint32_t MatrixPalettePool() {
  const auto globals = kMatrixPaletteGlobals;
  if (globals->pool != 0) return globals->pool;
  // The pool's global initialiser: every palette constructed in address order.
  const uint32_t pool = vdk::crt::Malloc(kMatrixPalettePoolCount * sizeof(MatrixPalette));
  if (pool == 0) return 0;
  for (uint32_t i = 0; i < kMatrixPalettePoolCount; ++i) {
    ConstructMatrixPalette(pool + i * static_cast<uint32_t>(sizeof(MatrixPalette)));
  }
  globals->pool = pool;
  return pool;
}

// Stamp and key are cleared here because ResetMatrixPalette touches only the slots.
uint32_t ConstructMatrixPalette(uint32_t palette) {
  vdk::guest::Enter<"ConstructMatrixPalette">();
  const vdk::GuestPtr<MatrixPalette> p{palette};
  p->stamp = 0;
  p->key = 0;
  ResetMatrixPalette(palette);
  return palette;
}

void ResetMatrixPalette(uint32_t palette) {
  vdk::guest::Enter<"ResetMatrixPalette">();
  const vdk::GuestPtr<MatrixPalette> p{palette};
  vdk::crt::Memset(vdk::guest::AddressOf(&p->slots), 0, sizeof(p->slots));
  const float unit = *kUnitFillValue;
  for (MatrixPaletteSlot& slot : p->slots) {
    // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix; the rest keep the zeros of the
    // fill above, which must therefore run first.
    for (uint32_t d = 0; d < 4; ++d) slot.matrix[5 * d] = unit;
  }
}

// Call this straight after the FindMatrixPalette that returned the palette: reset_pending is
// shared and describes only the latest look-up. After a hit on the key the matrices already
// written are kept.
uint32_t BeginMatrixPalette(uint32_t palette, uint32_t key) {
  vdk::guest::Enter<"BeginMatrixPalette">();
  const vdk::GuestPtr<MatrixPalette> p{palette};
  p->stamp = kMatrixPaletteGlobals->stamp;
  p->key = key;
  if (kMatrixPaletteGlobals->reset_pending != 0) ResetMatrixPalette(palette);
  return palette;
}

uint32_t IsMatrixPaletteCurrent(uint32_t palette) {
  vdk::guest::Enter<"IsMatrixPaletteCurrent">();
  return vdk::GuestPtr<MatrixPalette>{palette}->stamp == kMatrixPaletteGlobals->stamp ? 1 : 0;
}

// Stops at the first palette without the current stamp, so the palettes in use must form a prefix.
// With keys 10 and 20 in the first two, 20 returns the second with no reset pending, while 30
// returns the third with one pending. That third palette is not claimed until BeginMatrixPalette
// stamps it. 0 means that all count palettes hold other keys.
uint32_t FindMatrixPalette(uint32_t /*element_size*/, uint32_t array, uint32_t count, uint32_t key) {
  vdk::guest::Enter<"FindMatrixPalette">();
  const auto globals = kMatrixPaletteGlobals;
  globals->reset_pending = 1;
  const uint32_t stamp = globals->stamp;
  for (uint32_t i = 0; i < count; ++i) {
    const vdk::GuestPtr<MatrixPalette> p{array + i * static_cast<uint32_t>(sizeof(MatrixPalette))};
    if (p->stamp != stamp) return p.address();
    if (p->key == key) {
      globals->reset_pending = 0;
      return p.address();
    }
  }
  return 0;
}

void AdvanceMatrixPaletteStamp() {
  vdk::guest::Enter<"AdvanceMatrixPaletteStamp">();
  // Every palette stamped with the old value becomes available again, its matrices left as they
  // are until it is next taken.
  kMatrixPaletteGlobals->stamp = kMatrixPaletteGlobals->stamp + 1;
}

}  // namespace tavo::render::parameters
