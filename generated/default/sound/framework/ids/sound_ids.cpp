// SoundId: copying, generation from the clock and the random generator, the 18-character text
// form in both directions, and comparison as one unsigned 64-bit number.
#include <array>
#include <cstdio>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/kernel/time.h>

#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/strings/sound_utilities_api.h"

namespace tavo::sound::framework {
namespace {

// The class of each character, indexed by the character as a byte: the terminator and the
// hyphen stop a number, digits and hexadecimal letters add to it, everything else is skipped.
enum HexClass : uint8_t { kStop = 0, kDecimal = 1, kUpper = 2, kLower = 3, kSkip = 4 };

constexpr std::array<uint8_t, 256> MakeHexClasses() {
  std::array<uint8_t, 256> classes{};
  for (auto& c : classes)
    c = kSkip;
  classes[0] = kStop;
  classes['-'] = kStop;
  for (int c = '0'; c <= '9'; ++c)
    classes[c] = kDecimal;
  for (int c = 'A'; c <= 'F'; ++c)
    classes[c] = kUpper;
  for (int c = 'a'; c <= 'f'; ++c)
    classes[c] = kLower;
  return classes;
}
constexpr std::array<uint8_t, 256> kHexClasses = MakeHexClasses();

// Positions of the two hyphens in the text form.
constexpr size_t kFirstHyphen = 8;
constexpr size_t kSecondHyphen = 13;

}  // namespace

void SoundIdCopy(vdk::GuestPtr<SoundId> destination, vdk::GuestPtr<SoundId> source) {
  vdk::guest::Enter(kSoundIdCopy);
  destination->high = static_cast<uint32_t>(source->high);
  destination->low = static_cast<uint32_t>(source->low);
}
VDK_GUEST_FUNCTION(kSoundIdCopy, SoundIdCopy);

void GenerateSoundId(vdk::GuestPtr<SoundId> destination) {
  vdk::guest::Enter(kGenerateSoundId);
  destination->low = 1;
  if (*kSoundIdReseedPending != 0) {
    vdk::crt::Srand(1);
    *kSoundIdReseedPending = 0;
  }
  const auto random = static_cast<uint32_t>(vdk::crt::Rand());
  const uint64_t time = vdk::kernel::SystemTime();
  const auto time_high = static_cast<uint32_t>(time >> 32);
  const auto time_low = static_cast<uint32_t>(time);
  // Bits 9 to 12 stay 0: the middle mask is 0x1F0.
  const uint32_t high = (time_high << 13) | ((time_low >> 19) & 0x1F0u) | (random & 0xFu);
  destination->high = high == 0 ? 1u : high;
  if (destination->low == 0u) destination->low = 1;
}
VDK_GUEST_FUNCTION(kGenerateSoundId, GenerateSoundId);

uint64_t SoundIdValue(vdk::GuestPtr<SoundId> id) {
  return uint64_t{id->high} << 32 | uint32_t{id->low};
}

void StoreSoundId(vdk::GuestPtr<SoundId> id, uint64_t value) {
  id->high = static_cast<uint32_t>(value >> 32);
  id->low = static_cast<uint32_t>(value);
}

int CompareSoundIds(vdk::GuestPtr<SoundId> a, vdk::GuestPtr<SoundId> b) {
  const uint64_t x = SoundIdValue(a);
  const uint64_t y = SoundIdValue(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

bool SoundIdIsInvalid(vdk::GuestPtr<SoundId> id) {
  return SoundIdEquals(id, kSoundInvalidId) != 0;
}

void SoundNoOp() {
  vdk::guest::Enter<"SoundNoOp">();
}

uint32_t ParseHexNumberText(std::string_view text) {
  uint32_t accumulator = 0;
  for (const char character : text) {
    const auto byte = static_cast<uint8_t>(character);
    switch (kHexClasses[byte]) {
      case kStop:
        return accumulator;
      case kDecimal:
        accumulator = accumulator * 16 + byte - 48;
        break;
      case kUpper:
        accumulator = accumulator * 16 + byte - 55;
        break;
      case kLower:
        accumulator = accumulator * 16 + byte - 87;
        break;
      default:
        break;
    }
  }
  return accumulator;
}

uint32_t ParseHexNumber(uint32_t text, uint32_t max_length) {
  vdk::guest::Enter<"ParseHexNumber">();
  // The read stops at the terminator or the bound, so a text without a stop ends at the bound.
  return ParseHexNumberText(vdk::guest::ReadString(text, max_length));
}

std::optional<uint64_t> ParseSoundIdText(std::string_view text) {
  // The whole text must be the 18 characters: the hyphens are looked at only inside it.
  const size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  if (text.size() != kSoundIdTextLength || text[kFirstHyphen] != '-' || text[kSecondHyphen] != '-')
    return std::nullopt;
  const uint32_t high = ParseHexNumberText(text);
  const uint32_t a = ParseHexNumberText(text.substr(kFirstHyphen + 1));
  const uint32_t b = ParseHexNumberText(text.substr(kSecondHyphen + 1));
  return uint64_t{high} << 32 | static_cast<uint32_t>((a << 16) + b);
}

bool ParseSoundId(vdk::GuestPtr<SoundId> destination, uint32_t text) {
  vdk::guest::Enter<"ParseSoundId">();
  // One character past the form is enough to tell an 18-character text from a longer one.
  const std::optional<uint64_t> id =
      ParseSoundIdText(vdk::guest::ReadString(text, kSoundIdTextLength + 1));
  if (!id) return false;
  StoreSoundId(destination, *id);
  return true;
}

uint32_t FormatSoundId(vdk::GuestPtr<SoundId> id) {
  vdk::guest::Enter<"FormatSoundId">();
  const uint32_t high = id->high;
  const uint32_t low = id->low;
  std::array<char, kSoundIdTextCapacity> text{};
  std::snprintf(text.data(), text.size(), "%08X-%04X-%04X", high, low >> 16, low & 0xFFFFu);
  vdk::guest::WriteString(kSoundIdTextBuffer.address(), text.data(), kSoundIdTextCapacity);
  return kSoundIdTextBuffer.address();
}

}  // namespace tavo::sound::framework
