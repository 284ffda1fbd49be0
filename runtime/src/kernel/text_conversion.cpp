// Code-page conversions between guest 8-bit and 16-bit text.
#include <algorithm>
#include <string>

#include <vdk/guest/adapter.h>
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/kernel/text_conversion.h>

#include "export_families.h"

namespace vdk::kernel {
namespace {

// The longest source a NUL-terminated conversion reads (units or bytes, terminator included).
constexpr size_t kMaxTerminatedSource = size_t{1} << 24;

// For any other code page both conversions return 0.
bool KnownCodePage(uint32_t code_page) {
  return code_page == kCodePageSystemDefault || code_page == kCodePageUtf8;
}

// The source's bytes; with length -1 up to and including its terminator. False when the length is
// negative otherwise or a terminated text runs past the limit.
bool ReadBytes(uint32_t source, int32_t length, std::string& out) {
  if (length < -1) return false;
  // An explicit length takes exactly that many bytes, embedded NULs included, and adds no
  // terminator. Length 0 succeeds with an empty text, for which the callers then return 0.
  if (length >= 0) {
    out.resize(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
      out[i] = static_cast<char>(*guest::HostOf(source + i));
    return true;
  }
  out = guest::ReadString(source, kMaxTerminatedSource);
  // A result as long as the limit means no terminator was found in time. A text of 16777215 bytes
  // still passes, since its terminator is byte 16777216.
  if (out.size() == kMaxTerminatedSource) return false;
  // The terminator becomes part of the source, so it is converted and counted in the result.
  out.push_back('\0');
  return true;
}

// Follows the length rules of ReadBytes, counted in 16-bit units.
bool ReadUnits(uint32_t source, int32_t length, std::u16string& out) {
  if (length < -1) return false;
  if (length >= 0) {
    out.resize(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
      out[i] = guest::detail::LoadWideUnit(guest::detail::WideUnitAddress(source, i));
    return true;
  }
  out = guest::ReadWideString(source, kMaxTerminatedSource);
  if (out.size() == kMaxTerminatedSource) return false;
  out.push_back(u'\0');
  return true;
}

}  // namespace

// Returns the units needed or written, and 0 on failure. For "abc" with length -1, a destination
// of 0 units returns 4, one of 3 returns 0 with nothing written, and one of 4 receives the text
// and its NUL.
int32_t MultiByteToWideChar(uint32_t code_page, uint32_t /*flags*/, uint32_t source,
                            int32_t source_length, uint32_t destination,
                            int32_t destination_units) {
  if (!KnownCodePage(code_page) || source == 0 || destination_units < 0) return 0;
  std::string bytes;
  if (!ReadBytes(source, source_length, bytes)) return 0;
  std::u16string units;
  if (code_page == kCodePageUtf8) {
    units = guest::Utf8ToUtf16(bytes);
  } else {
    units.reserve(bytes.size());
    // Each byte becomes the unit of the same value. Going through unsigned char keeps 0xE9 as
    // 0x00E9, where a signed char would extend to 0xFFE9.
    for (const char c : bytes)
      units.push_back(static_cast<unsigned char>(c));
  }
  // The size limit keeps the cast to int32_t in range.
  if (units.size() > 0x7FFFFFFFu || units.empty()) return 0;
  const auto needed = static_cast<int32_t>(units.size());
  if (destination_units == 0) return needed;
  if (destination == 0 || destination_units < needed) return 0;
  for (int32_t i = 0; i < needed; ++i) {
    guest::detail::StoreWideUnit(guest::detail::WideUnitAddress(destination, i), units[i]);
  }
  return needed;
}

int32_t WideCharToMultiByte(uint32_t code_page, uint32_t /*flags*/, uint32_t source,
                            int32_t source_length, uint32_t destination, int32_t destination_size,
                            uint32_t /*default_char*/, uint32_t /*used_default*/) {
  if (!KnownCodePage(code_page) || source == 0 || destination_size < 0) return 0;
  std::u16string units;
  if (!ReadUnits(source, source_length, units)) return 0;
  std::string bytes;
  if (code_page == kCodePageUtf8) {
    bytes = guest::Utf16ToUtf8(units);
  } else {
    bytes.reserve(units.size());
    // A unit above 0xFF becomes '?', so U+20AC gives one '?' and a surrogate pair gives two.
    for (const char16_t u : units)
      bytes.push_back(u <= 0xFF ? static_cast<char>(u) : '?');
  }
  if (bytes.size() > 0x7FFFFFFFu || bytes.empty()) return 0;
  const auto needed = static_cast<int32_t>(bytes.size());
  if (destination_size == 0) return needed;
  if (destination == 0 || destination_size < needed) return 0;
  for (int32_t i = 0; i < needed; ++i)
    *guest::HostOf(destination + i) = static_cast<uint8_t>(bytes[i]);
  return needed;
}

uint32_t RtlMultiByteToUnicodeN(uint32_t destination, uint32_t destination_bytes,
                                GuestPtr<be_u32> written_bytes, uint32_t source,
                                uint32_t source_bytes) {
  // A short destination cuts the text, and an odd last byte stays unused: 10 source bytes into 7
  // destination bytes convert 3 units and report 6 bytes.
  const uint32_t units = std::min(source_bytes, destination_bytes / 2);
  // Checked before the conversion, so a bad pointer leaves the destination untouched.
  if (written_bytes.address() != 0 && !guest::Holds<be_u32>(written_bytes.address())) {
    return kStatusInvalidParameter;
  }
  // Zero units must skip the conversion, which would take a destination of 0 units as a size
  // query. The call succeeds and reports 0 bytes.
  if (units != 0) {
    // Halving destination_bytes above keeps units at 0x7FFFFFFF or less, so 2 * units does not
    // wrap.
    if (destination == 0 || source == 0 || units > 0x7FFFFFFFu ||
        !guest::HoldsBytes(source, units) || !guest::HoldsBytes(destination, 2 * units)) {
      return kStatusInvalidParameter;
    }
    const auto count = static_cast<int32_t>(units);
    // Code page 0 gives one unit a byte, so the destination holds exactly the units.
    if (MultiByteToWideChar(kCodePageSystemDefault, 0, source, count, destination, count) != count) {
      return kStatusInvalidParameter;
    }
  }
  if (written_bytes.address() != 0) *written_bytes = 2 * units;
  return kStatusSuccess;
}

}  // namespace vdk::kernel

VDK_DEFINE_EXPORT(RtlMultiByteToUnicodeN, vdk::kernel::RtlMultiByteToUnicodeN)

namespace vdk::kernel {

std::vector<Export> TextExports() {
  return {VDK_EXPORT_ENTRY(RtlMultiByteToUnicodeN)};
}

}  // namespace vdk::kernel
