// Readable texts of FrameworkResult codes, for logs. A code with bit 29 clear gets the C
// runtime's text for its number; a framework code (bit 29 set) gets the text its facility
// registered (facility = bits 16 to 27; slots 0 to 5), except facility 16, of which only
// 0xE0100000 has a text. The system codes' texts (facility 0) are registered at start-up.
//
// A registration (ResultTextRegistration) must outlive its slot entry. Lookups never read past
// the six slots or past the count of texts given at registration: such a code, an empty slot or
// a missing text gives a fixed "unknown result" text.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Fills the registration (facility, texts: an array of `count` C-string addresses indexed by the
// low 16 bits of a code) and puts it in slot `facility`. A facility above 5 is refused (false,
// logged) and nothing is written.
bool RegisterResultTexts(uint32_t registration, uint32_t texts, uint32_t facility, uint32_t count);
// Clears the registration's texts and empties its slot (when it holds this registration).
void UnregisterResultTexts(uint32_t registration);
// The registration in slot `facility`, 0 when empty or beyond the slots.
uint32_t ResultTextRegistrationAt(uint32_t facility);

// Writes the code's text into `output` (at most `size` bytes, always NUL-terminated when size
// is not 0). A facility-16 code other than 0xE0100000 leaves the output untouched.
void ResultText(uint32_t code, uint32_t output, uint32_t size);

// The start-up registration of facility 0 (the texts of the framework's system codes) and its
// removal at exit.
void RegisterSystemResultTexts();
void UnregisterSystemResultTexts();

}  // namespace tavo::online::foundation
