// FrameworkStrings that hold secrets (login texts, passwords, proxy texts): the same blocks as
// every string (category 9, strings/text/framework_string.h), wiped before they are freed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo::online::collections {

// Zeroes the characters of the block whose payload is `chars` (up to its terminator, never past
// the block's count) and frees it; 0 is ignored.
void WipeAndFreeStringBuffer(uint32_t chars);
// StringDestroy with the wipe: the block goes, the word is left as it was.
void SecretStringDestroy(uint32_t string);
// Assignment with the wipe: nothing when `source` is the string's own characters; otherwise the
// copy is made first (a source inside the old block is safe), then the old block wiped and freed.
// A null source leaves a null string.
void SecretStringAssignCStr(uint32_t string, uint32_t source);
// The same from another FrameworkString's characters.
void SecretStringAssign(uint32_t string, uint32_t other);

// Writes a new string holding the host text into the FrameworkString word at `string` (count =
// length + 1); a text of 4 GB or one the allocator refuses leaves a null string. The old word is
// not read.
void StringFromHostText(uint32_t string, std::string_view text);
// The characters of the FrameworkString at `string` as host text, at most `limit` bytes (null
// gives ""). Callers wipe copies of secrets.
std::string HostTextOfString(uint32_t string, uint32_t limit);

}  // namespace tavo::online::collections
