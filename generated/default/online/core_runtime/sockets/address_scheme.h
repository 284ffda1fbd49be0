// Framework address texts are a scheme, the separator, then the rest: extracting and classifying
// the scheme, and the address of the framework's fixed host.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The separator between a scheme and the rest of an address text, and the three known schemes
// (kinds 1 to 3).
inline constexpr const char* kSchemeSeparator = "://";
inline constexpr const char* kSchemeNames[3] = {"udp", "udps", "http"};
// The capacity the classifier extracts into.
inline constexpr uint32_t kSchemeCapacity = 64;
// The framework's fixed host, resolved on first use.
inline constexpr const char* kFixedHostName = "online-host";

// Copies the scheme of the NUL-terminated `text` into `destination` (`capacity` bytes with the
// terminator) and writes the FrameworkResult at `out`: success; 0x8001000C no text;
// 0x8001000A no destination or capacity 0; 0x80050003 no separator, the separator first, or a
// scheme character other than a letter, digit, '-' or '_'; 0x8001000F too small.
void ParseAddressScheme(uint32_t out, uint32_t text, uint32_t destination, uint32_t capacity);
// ParseAddressScheme of the text whose pointer is the word at `address` (an address object's
// text field).
void ExtractAddressScheme(uint32_t out, uint32_t address, uint32_t destination, uint32_t capacity);
// 1, 2 or 3 for the known schemes (exact bytes), 0 for any other or a failed extraction.
uint32_t GetAddressSchemeKind(uint32_t text);
// The fixed host's IPv4 address word, resolved once (255.255.255.255 when it does not resolve).
uint32_t GetFixedHostAddress();

}  // namespace tavo::online::core_runtime
