// Text operations shared by everything that handles script output, result files, the launch log
// and command lines: Windows argument quoting, decoding, splitting, trimming, whole-file reads and
// overflow-safe number reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::launcher {

// The code page of every script output and result file.
inline constexpr unsigned kUtf8CodePage = 65001;

// The argument as it must appear on a Windows command line. Quoted only when it is empty or holds a
// space, a tab or a double quote; backslashes are doubled only where they precede a double quote
// (an inner one or the closing one), so CommandLineToArgvW gives the argument back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);

// Every argument through QuoteArgument, joined with one space; empty for an empty list.
std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments);

// Converts bytes in the given code page to UTF-16 text. Invalid sequences become U+FFFD; never
// fails; empty input gives empty text. UTF-8 is decoded by DecodeUtf8, other code pages by Windows.
std::wstring DecodeText(const std::string& bytes, unsigned code_page);

// UTF-8 bytes as UTF-16 code units (also where wchar_t is wider): a character past U+FFFF becomes
// a surrogate pair, and each maximal part of an ill-formed sequence (a byte that cannot start
// one, a sequence cut short, an overlong form, a surrogate or a value past U+10FFFF) becomes one
// U+FFFD. Never fails; empty input gives empty text.
std::wstring DecodeUtf8(std::string_view bytes);

// UTF-16 text as UTF-8 bytes (empty for text Windows cannot convert).
std::string EncodeUtf8(const std::wstring& text);

// Splits at every separator. Empty pieces are kept and the piece after the last separator is
// always appended: an empty text gives one empty piece.
std::vector<std::wstring> SplitText(const std::wstring& text, wchar_t separator);

// The text without leading and trailing space, tab, CR and LF characters.
std::wstring TrimWhitespace(const std::wstring& text);

// True for an empty text or one made only of space, tab, CR and LF.
bool IsBlank(std::wstring_view text);

// The file's bytes; empty when it cannot be opened. The file stays shareable for read, write and
// delete while it is read.
std::string ReadWholeFile(const std::wstring& path);

// Reads a decimal number by the C library's text-to-integer rules (leading white space skipped,
// an optional sign, digits up to the first other character, no digits giving 0), but a value
// beyond the signed 32-bit range saturates at its nearest bound instead of overflowing.
int32_t ParseLeadingInt32(std::wstring_view text);

}  // namespace tavo::launcher
