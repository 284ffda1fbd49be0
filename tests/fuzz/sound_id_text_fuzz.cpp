// The sound id text form on random texts: the parse of the 18-character form (accepted exactly
// when the hyphens and the end are in place, the destination untouched otherwise), the hex
// number reader on a text with no stop in reach (bounded by its limit), and the formatted text
// of every accepted id parsing back to the same id. The text lies at the end of a committed page
// with nothing after it, so a read past its bound faults.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "sound/framework/ids/sound_ids_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace sf = tavo::sound::framework;

// A page of its own, committed, with uncommitted memory after it.
constexpr uint32_t kPage = 0x90000000;
constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kId = 0x82600000;
constexpr uint64_t kMarker = 0x5A5A5A5AA5A5A5A5ull;
constexpr size_t kMostText = 64;

class SoundIdTextWorld {
 public:
  SoundIdTextWorld() { FuzzCheck(world_.memory().Commit(kPage, kPageSize), "the text page"); }

  void Run(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), std::min(size, kMostText));
    // The text as a caller hands it over: zero-terminated, ending at the page's end.
    const auto length = static_cast<uint32_t>(input.size());
    const uint32_t text = kPage + kPageSize - length - 1;
    Plant(text, input);
    vdk::mem::Store8(base(), text + length, 0);
    const std::string_view terminated = input.substr(0, input.find('\0'));

    vdk::mem::Store64(base(), kId, kMarker);
    const bool parsed = sf::ParseSoundId(vdk::GuestPtr<sf::SoundId>(kId), text);
    const bool expected = terminated.size() == 18 && terminated[8] == '-' && terminated[13] == '-';
    FuzzCheck(parsed == expected, "accepted exactly with the hyphens and the end in place");
    if (!parsed) {
      FuzzCheck(vdk::mem::Load64(base(), kId) == kMarker, "a refused text changes nothing");
    } else {
      const uint64_t id = vdk::mem::Load64(base(), kId);
      const uint32_t formatted = sf::FormatSoundId(vdk::GuestPtr<sf::SoundId>(kId));
      vdk::mem::Store64(base(), kId, 0);
      FuzzCheck(sf::ParseSoundId(vdk::GuestPtr<sf::SoundId>(kId), formatted), "formatted parses");
      FuzzCheck(vdk::mem::Load64(base(), kId) == id, "formatted parses to the same id");
    }

    // The same bytes with no terminator, right up to the page's end: the reader keeps to its
    // bound.
    const uint32_t open = kPage + kPageSize - length;
    Plant(open, input);
    const uint32_t number = sf::ParseHexNumber(open, length);
    FuzzCheck(number == sf::ParseHexNumberText(input), "the bounded read of the open text");
    heap_checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  uint8_t* base() const { return world_.base(); }
  void Plant(uint32_t address, std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
      vdk::mem::Store8(base(), address + static_cast<uint32_t>(i), static_cast<uint8_t>(bytes[i]));
  }

  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SoundIdTextWorld world;
  world.Run(data, size);
  return 0;
}
