// Path string routines: separator normalisation, relative path resolution and relative path
// construction on guest strings, and the direct copy of the sound engine's default record.
//
// The strings come from data files: each is read up to kMaxPathLength bytes, every result is
// built on the host and written only when it fits the caller's buffer with its terminator.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>

#include "motion/animation/paths/path_strings_api.h"

namespace tavo::motion::animation {
namespace {

// The parent step string appended per directory climbed (zero-terminated, in the image).
inline constexpr uint32_t kParentStepString = 0x82009F24;
// The sound engine's default record: two words and a byte.
inline constexpr uint32_t kDefaultSoundRecord = 0x828876A8;

inline constexpr char kSeparator = '\\';

bool IsSeparator(char c) {
  return c == '/' || c == kSeparator;
}

uint8_t& Byte(uint32_t address) {
  return vdk::guest::At<uint8_t>(address);
}

// The string at the address without its terminator; none when no terminator comes within
// kMaxPathLength bytes.
std::optional<std::string> ReadPath(uint32_t address) {
  std::string text;
  for (uint32_t i = 0; i < kMaxPathLength; ++i) {
    const char c = static_cast<char>(Byte(address + i));
    if (c == 0) return text;
    text.push_back(c);
  }
  return std::nullopt;
}

// The in-place normalisation on a buffer holding a string and its terminator: '/' becomes '\',
// and at each '\' followed by another the rest of the string from the first character after the
// run, terminator included, moves to just after the first '\'. The bytes behind the new
// terminator keep what the moves left there.
void NormalizeBuffer(std::vector<char>& text) {
  for (char& c : text)
    if (c == '/') c = kSeparator;
  for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
    if (text[i] != kSeparator || text[i + 1] != kSeparator) continue;
    size_t q = i + 1;
    while (text[q] == kSeparator)
      ++q;
    const size_t end = q + std::strlen(&text[q]) + 1;  // past the terminator
    std::memmove(&text[i + 1], &text[q], end - q);
  }
}

void ClearBuffer(uint32_t out, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i)
    Byte(out + i) = 0;
}

// Clears size bytes of out; then, when the text and its terminator fit, writes them there and
// normalises them in place. 0, or -1 when the text does not fit.
int32_t WriteNormalized(uint32_t out, uint32_t size, const std::string& text) {
  ClearBuffer(out, size);
  if (text.size() >= size) return -1;
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  NormalizeBuffer(buffer);
  for (size_t i = 0; i < buffer.size(); ++i)
    Byte(out + static_cast<uint32_t>(i)) = static_cast<uint8_t>(buffer[i]);
  return 0;
}

}  // namespace

void NormalizePathSeparators(uint32_t path) {
  vdk::guest::Enter(kNormalizePathSeparators);
  const std::optional<std::string> text = ReadPath(path);
  if (!text) return;
  std::vector<char> buffer(text->begin(), text->end());
  buffer.push_back(0);
  NormalizeBuffer(buffer);
  for (size_t i = 0; i < buffer.size(); ++i)
    Byte(path + static_cast<uint32_t>(i)) = static_cast<uint8_t>(buffer[i]);
}
VDK_GUEST_FUNCTION(kNormalizePathSeparators, NormalizePathSeparators);

int32_t ResolveRelativePath(uint32_t base, uint32_t relative, uint32_t out, uint32_t size) {
  vdk::guest::Enter(kResolveRelativePath);
  const std::optional<std::string> base_text = ReadPath(base);
  const std::optional<std::string> rel_text = ReadPath(relative);
  if (!base_text || !rel_text) {
    ClearBuffer(out, size);
    return -1;
  }
  // Leading parent steps: "..\" or "../" each climb one level; a lone '.' (or ".." not followed
  // by a separator) drops one character and ends the steps.
  const std::string& rel = *rel_text;
  size_t p = 0;
  uint32_t levels = 0;
  while (p < rel.size() && rel[p] == '.') {
    if (p + 1 >= rel.size() || rel[p + 1] != '.' || p + 2 >= rel.size() ||
        !IsSeparator(rel[p + 2])) {
      p += 1;
      break;
    }
    ++levels;
    p += 3;
  }
  // The base path's directory: up to its last separator, then one separator further back per
  // level climbed.
  const std::string& b = *base_text;
  ptrdiff_t sep = static_cast<ptrdiff_t>(b.size()) - 1;
  while (sep >= 0 && !IsSeparator(b[static_cast<size_t>(sep)]))
    --sep;
  for (; levels > 0; --levels) {
    if (sep < 0) {
      ClearBuffer(out, size);
      return -1;
    }
    do {
      --sep;
    } while (sep >= 0 && !IsSeparator(b[static_cast<size_t>(sep)]));
    if (sep < 0) {
      ClearBuffer(out, size);
      return -1;
    }
  }
  return WriteNormalized(out, size, b.substr(0, static_cast<size_t>(sep + 1)) + rel.substr(p));
}
VDK_GUEST_FUNCTION(kResolveRelativePath, ResolveRelativePath);

int32_t MakeRelativePath(uint32_t from, uint32_t to, uint32_t out, uint32_t size) {
  vdk::guest::Enter(kMakeRelativePath);
  const std::optional<std::string> from_text = ReadPath(from);
  const std::optional<std::string> to_text = ReadPath(to);
  const std::optional<std::string> step = ReadPath(kParentStepString);
  if (!from_text || !to_text || !step) {
    ClearBuffer(out, size);
    return -1;
  }
  const std::string& f = *from_text;
  const std::string& t = *to_text;
  size_t k = 0;
  while (k < f.size() && k < t.size() && f[k] == t[k])
    ++k;
  // The last '\' of the shared part of the to-path (position 0 when there is none; before the
  // start when nothing is shared).
  ptrdiff_t b = static_cast<ptrdiff_t>(k) - 1;
  while (b > 0 && t[static_cast<size_t>(b)] != kSeparator)
    --b;
  uint64_t levels = 0;
  for (size_t i = static_cast<size_t>(b + 1); i < f.size(); ++i)
    if (f[i] == kSeparator) ++levels;
  const std::string rest = t.substr(static_cast<size_t>(b + 1));
  if (levels * step->size() + rest.size() >= size) {
    ClearBuffer(out, size);
    return -1;
  }
  std::string text;
  for (uint64_t i = 0; i < levels; ++i)
    text += *step;
  return WriteNormalized(out, size, text + rest);
}
VDK_GUEST_FUNCTION(kMakeRelativePath, MakeRelativePath);

void CopyDefaultSoundRecordDirect(uint32_t /*unused*/, uint32_t destination) {
  vdk::guest::Enter(kCopyDefaultSoundRecordDirect);
  vdk::guest::At<vdk::be_u32>(destination) = vdk::guest::At<vdk::be_u32>(kDefaultSoundRecord);
  vdk::guest::At<vdk::be_u32>(destination + 4) =
      vdk::guest::At<vdk::be_u32>(kDefaultSoundRecord + 4);
  Byte(destination + 8) = Byte(kDefaultSoundRecord + 8);
}
VDK_GUEST_FUNCTION(kCopyDefaultSoundRecordDirect, CopyDefaultSoundRecordDirect);

}  // namespace tavo::motion::animation
