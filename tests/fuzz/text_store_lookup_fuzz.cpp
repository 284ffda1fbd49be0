// The localized text lookup over a hostile text store: the store's directory and common array
// words, the language byte, the directory's entries and the arrays' words come from the input
// and point into a data region, to its edges, past it or anywhere; then random ids are looked up,
// through the function table and by table entry. Every answer is the default text or an address
// guest memory holds, the default text for every negative id, the lookup writes nothing, and the
// checking heap reports nothing.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "frontend/ui/text/text_store_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_input.h"
#include "fuzz_target.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::fuzz::FuzzCheck;
using tavo::fuzz::FuzzInput;

// The data region the store's words point into (its end is the end of committed memory), and a
// snapshot of it and of the store's block to check that nothing is written.
constexpr uint32_t kData = 0x40000000;
constexpr uint32_t kDataSize = 0x20000;

class TextStoreWorld : tavo::fuzz::CheckedGuestWorld {
 public:
  TextStoreWorld() {
    FuzzCheck(guest_.memory().Commit(kData, kDataSize), "the data region");
  }

  void Run(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    uint8_t* const base = guest_.base();
    for (uint32_t a = kData; a < kData + kDataSize; a += 4)
      vdk::mem::Store32(base, a, 0);
    ui::kTextStore->language_directory = Pointer(in);
    ui::kTextStore->common_text_array = Pointer(in);
    *tavo::engine::game::kTextLanguage = in.Byte() % 8;
    // Words of the data region: pointers of every kind, written at random places.
    const uint32_t words = in.Byte() * 4u;
    for (uint32_t k = 0; k < words; ++k) {
      const uint32_t at = (in.Word() % (kDataSize / 4)) * 4;
      vdk::mem::Store32(base, kData + at, Pointer(in));
    }
    for (uint32_t k = 0; k < 16; ++k)
      vdk::mem::Store32(base, ui::kFrontEndTextIdTable.address() + 4 * k, in.Word());
    const std::vector<uint8_t> before = Snapshot();
    while (in.More()) {
      const uint32_t id = Id(in);
      const uint32_t text = ui::kGetLocalizedText(id);
      FuzzCheck(text == ui::kDefaultText.address() || vdk::guest::HoldsBytes(text, 1),
                "the text is the default text or in guest memory");
      if (static_cast<int32_t>(id) < 0)
        FuzzCheck(text == ui::kDefaultText.address(), "a negative id gives the default text");
      const uint32_t entry = in.Byte() % 20;
      const uint32_t shown = ui::GetFrontEndText(entry);
      FuzzCheck(shown == ui::kDefaultText.address() || vdk::guest::HoldsBytes(shown, 1),
                "a front-end text is the default text or in guest memory");
    }
    FuzzCheck(Snapshot() == before, "the lookup writes nothing");
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  // An address in or at the edges of the data region, or anywhere.
  static uint32_t Pointer(FuzzInput& in) {
    const uint8_t kind = in.Byte() % 6;
    const uint32_t word = in.Word();
    switch (kind) {
      case 0: return 0;
      case 1: return kData + word % kDataSize;
      case 2: return kData + kDataSize - 4 * (word % 16);
      case 3: return kData + (word % (kDataSize / 4)) * 4;
      case 4: return ui::kDefaultText.address() + word % 0x800;
      default: return word;
    }
  }
  static uint32_t Id(FuzzInput& in) {
    const uint8_t kind = in.Byte() % 4;
    const uint32_t word = in.Word();
    switch (kind) {
      case 0: return word % 20;
      case 1: return 19990 + word % 20;
      case 2: return static_cast<uint32_t>(-1 - static_cast<int32_t>(word % 3));
      default: return word;
    }
  }
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> bytes;
    uint8_t* const base = guest_.base();
    for (uint32_t a = kData; a < kData + kDataSize; ++a)
      bytes.push_back(vdk::mem::Load8(base, a));
    for (uint32_t a = ui::kTextStore.address(); a < ui::kTextStore.address() + 20; ++a)
      bytes.push_back(vdk::mem::Load8(base, a));
    return bytes;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<TextStoreWorld>(data, size);
}
