// Character classes, digit values, the (count, sum) average, the version and status texts.
#include "online/foundation/text/char_number.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/foundation/framework/constant.h"
#include "online/foundation/text/memory.h"
#include "online/foundation/text/text_records.h"

namespace tavo::online::foundation {
namespace {

// Answers small questions about characters, numbers, the version and status codes, mostly without
// touching shared state. The version constants feed both the single getters and the two packed
// words, while the VersionWord functions split a packed word loaded from guest memory.
// StatusCodeText asks the object for its code through a method slot and picks a constant text by
// it.
constexpr uint16_t kVersionMajor = 1;
constexpr uint16_t kVersionMinor = 3;
constexpr uint16_t kVersionBuild = 10;
constexpr uint16_t kVersionRevision = 55159;

// The version is spelled out by hand here, so this text and the four constants have to change
// together.
constinit const FrameworkConstantText kFrameworkText{"Online framework 1.3.10.55159"};

// One text per status code 0 to 6, then the text of any other code.
constinit const std::array<FrameworkConstantText, 8> kStatusTexts{
    FrameworkConstantText{"status 0"}, FrameworkConstantText{"status 1"},
    FrameworkConstantText{"status 2"}, FrameworkConstantText{"status 3"},
    FrameworkConstantText{"status 4"}, FrameworkConstantText{"status 5"},
    FrameworkConstantText{"status 6"}, FrameworkConstantText{"unknown status"}};

}  // namespace

bool IsAsciiAlnum(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

uint32_t HexDigitValueOrZero(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10u;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10u;
  // A byte that is no digit gives the same result as '0', so callers that must tell them apart
  // have to check first.
  return 0;
}

float AverageOfCountAndSum(uint32_t record) {
  const auto& pair = vdk::guest::At<CountAndSum>(record);
  const uint32_t count = pair.count;
  if (count == 0) return 0.0f;
  // Both sides become floats before the division, so a sum of 7 over a count of 2 gives 3.5.
  return static_cast<float>(pair.sum) / static_cast<float>(count);
}

bool UnsignedLess(uint32_t a, uint32_t b) {
  return a < b;
}

uint16_t GetVersionMajor() {
  return kVersionMajor;
}
uint16_t GetVersionMinor() {
  return kVersionMinor;
}
uint16_t GetVersionBuild() {
  return kVersionBuild;
}
uint16_t GetVersionRevision() {
  return kVersionRevision;
}
uint32_t GetVersionHigh() {
  return uint32_t{kVersionMajor} << 16 | kVersionMinor;
}
uint32_t GetVersionLow() {
  // The revision is above 32767, so it has to stay unsigned: a sign-extended value would overwrite
  // the build number in the high half.
  return uint32_t{kVersionBuild} << 16 | kVersionRevision;
}
uint16_t VersionWordHigh16(uint32_t word) {
  return static_cast<uint16_t>(text::LoadWord(word) >> 16);
}
uint16_t VersionWordLow16(uint32_t word) {
  return static_cast<uint16_t>(text::LoadWord(word));
}

uint32_t GetFrameworkText() {
  return kFrameworkText.Address();
}

uint32_t StatusCodeText(uint32_t object) {
  vdk::guest::Enter<"StatusCodeText">();
  const uint32_t code = kGetStatusCode(object);
  // The code is unsigned, so a negative status arrives as a large value and also takes the last
  // entry.
  return kStatusTexts[code < 7 ? code : 7].Address();
}

}  // namespace tavo::online::foundation
