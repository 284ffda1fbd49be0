// Argument conversion: a line's arguments, kept in their stored text form until a handler needs
// them, converted into the argument pool as plain texts, scanned values or one typed array.
#include "script/parser/lines/arguments.h"

#include <bit>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/scan.h>

#include "engine/game/game_api.h"
#include "script/parser/lines/errors.h"
#include "script/parser/parser_records.h"
#include "script/parser/sections/file_analysis.h"
#include "script/parser/tables/host_texts.h"

namespace tavo::script::parser {

namespace {

// Source lines of the raising statements.
constexpr uint32_t kLineSplitCopy = 842;
constexpr uint32_t kLineOddFileList = 887;
constexpr uint32_t kLineFileListData = 894;
constexpr uint32_t kLineFileListOption = 920;
constexpr uint32_t kLineArrayCount = 1050;
constexpr uint32_t kLineFormatCount = 1108;
constexpr uint32_t kLineScanSlot = 1119;
constexpr uint32_t kLineScanFailed = 1140;
// Source lines of the bounds this port adds.
constexpr uint32_t kLineArgumentCount = 830;
constexpr uint32_t kLineScanFormat = 1112;
constexpr uint32_t kLineListBound = 820;

// The fixed location and context texts of a full pool.
constexpr std::string_view kPoolFullLocation = "Argument pool: no room for this line";
constexpr std::string_view kPoolFullContext = "Converted arguments were not released";
static_assert(kPoolFullLocation.size() + 1 == 37 && kPoolFullContext.size() + 1 == 38);

// The widest width a scan format may give: an argument holds at most this many characters.
constexpr uint32_t kMaxScanWidth = kLineArgumentsSize - 1;

constexpr uint32_t PoolStart() {
  return kArgumentPool.address();
}
constexpr uint32_t PoolEnd() {
  return kArgumentPool.address() + kArgumentPoolBytes;
}

uint8_t LoadByte(uint32_t address) {
  return vdk::mem::Load8(vdk::guest::Base(), address);
}

// The starts of the texts of a stored list (each text ended by 0, the list by an empty text),
// and their lengths as the walk found them, without allocating: a text takes at least two bytes
// of its field. Only the first size() entries are ever read, so the arrays are left uninitialised
// (clearing them cost more than the walk).
class StoredTexts {
 public:
  static constexpr uint32_t kMost = kLineArgumentsSize / 2;

  size_t size() const { return count_; }
  uint32_t operator[](size_t i) const { return starts_[i]; }
  uint32_t length(size_t i) const { return lengths_[i]; }
  const uint32_t* begin() const { return starts_; }
  const uint32_t* end() const { return starts_ + count_; }
  void push_back(uint32_t start, uint32_t length) {
    starts_[count_] = start;
    lengths_[count_++] = length;
  }

 private:
  uint32_t starts_[kMost];
  uint32_t lengths_[kMost];
  size_t count_ = 0;
};

// The texts of a stored list that lies in a field of capacity bytes (at most
// kLineArgumentsSize); a list the field does not end is refused.
StoredTexts ListTexts(uint32_t list, uint32_t capacity) {
  StoredTexts texts;
  if (IsOneHostRange(list, capacity)) {
    // The same walk on the field's host bytes.
    const uint8_t* host = vdk::guest::HostOf(list);
    uint32_t at = 0;
    for (;;) {
      if (at >= capacity) RaiseAtLine(kLinePartTooLong, kLineListBound);
      if (host[at] == 0) return texts;
      const uint32_t start = at;
      while (at < capacity && host[at] != 0)
        ++at;
      texts.push_back(list + start, at - start);
      ++at;
    }
  }
  const uint32_t end = list + capacity;
  uint32_t at = list;
  for (;;) {
    if (at >= end) RaiseAtLine(kLinePartTooLong, kLineListBound);
    if (LoadByte(at) == 0) return texts;
    const uint32_t start = at;
    while (at < end && LoadByte(at) != 0)
      ++at;
    texts.push_back(start, at - start);
    ++at;
  }
}

// A text of a stored list (it ends inside its field, ListTexts checked).
std::string ListText(uint32_t text) {
  return vdk::guest::ReadString(text, kLineArgumentsSize);
}

uint32_t PoolFill() {
  const uint32_t fill = kArgumentPool->fill;
  return fill == 0 ? PoolStart() : fill;
}

// Whether a stored list in a field of capacity bytes lies apart from the pool, so that copies into
// the pool leave its texts (and the lengths ListTexts found) as they were.
bool ApartFromPool(uint32_t list, uint32_t capacity) {
  return uint64_t{list} + capacity <= PoolStart() || list >= PoolEnd();
}

void StoreWord(uint32_t address, uint32_t value) {
  vdk::mem::Store32(vdk::guest::Base(), address, value);
}

void RefuseTooManyArguments(size_t count) {
  if (count > kMaxConvertedArguments) {
    RaiseAtLine(kTooManyArguments, kLineArgumentCount, fmt::format("{} arguments", count));
  }
}

enum class ScanSize { kDefault, kChar, kShort, kLong, kLongLong };

// What one accepted scan format stores: the bytes its conversion writes at most.
struct ScanConversion {
  bool accepted = false;
  uint32_t value_bytes = 0;
};

// A scan format is accepted when it holds exactly one conversion: %[width][size]letter with an
// optional width of at most kMaxScanWidth, a size of h, hh, l, ll, L, I32 or I64 (none for c and
// s) and one of the letters d i u o x X p e E f g G c s. Literal characters and %% may surround
// it; assignment suppression, %n, sets and wide forms are refused.
ScanConversion CheckScanFormat(std::string_view format) {
  ScanConversion result;
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    ++conversions;
    size_t at = i + 1;
    uint32_t width = 0;
    size_t digits = 0;
    while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
      if (++digits > 3) return {};
      width = width * 10 + static_cast<uint32_t>(format[at] - '0');
      ++at;
    }
    if (width > kMaxScanWidth) return {};
    // The size prefix, read as the C runtime's scanner reads it.
    const std::string_view rest = format.substr(at);
    ScanSize size = ScanSize::kDefault;
    size_t size_length = 0;
    if (rest.starts_with("hh")) {
      size = ScanSize::kChar;
      size_length = 2;
    } else if (rest.starts_with("h")) {
      size = ScanSize::kShort;
      size_length = 1;
    } else if (rest.starts_with("ll") || rest.starts_with("I64")) {
      size = ScanSize::kLongLong;
      size_length = rest[0] == 'I' ? 3 : 2;
    } else if (rest.starts_with("I32") || rest.starts_with("l")) {
      size = ScanSize::kLong;
      size_length = rest[0] == 'I' ? 3 : 1;
    } else if (rest.starts_with("L")) {
      size = ScanSize::kLongLong;
      size_length = 1;
    }
    const uint32_t integer_bytes = size == ScanSize::kChar       ? 1
                                   : size == ScanSize::kShort    ? 2
                                   : size == ScanSize::kLongLong ? 8
                                                                 : 4;
    const uint32_t float_bytes = size == ScanSize::kLong || size == ScanSize::kLongLong ? 8 : 4;
    at += size_length;
    if (at >= format.size()) return {};
    const char letter = format[at];
    switch (letter) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        result.value_bytes = integer_bytes;
        break;
      case 'p':
        if (size_length != 0) return {};
        result.value_bytes = 4;
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
        result.value_bytes = float_bytes;
        break;
      case 'c':
        if (size_length != 0) return {};
        result.value_bytes = width == 0 ? 1 : width;
        break;
      case 's':
        // The input is the argument itself: the copy and its zero fit the argument's slot.
        if (size_length != 0) return {};
        result.value_bytes = 1;
        break;
      default:
        return {};
    }
    i = at;
  }
  result.accepted = conversions == 1;
  return result;
}

// A b or e kind element: 0 when the text begins with the marker's four characters.
uint8_t FlagElement(uint32_t text, uint32_t marker) {
  for (int shift = 24; shift >= 0; shift -= 8, ++text) {
    if (LoadByte(text) != static_cast<uint8_t>(marker >> shift)) return 1;
  }
  return 0;
}

int32_t Decimal(uint32_t text) {
  return vdk::crt::Strtol(text, 0, 10);
}

struct ArrayKindInfo {
  char letter;
  uint32_t element_bytes;
  uint32_t source_line;
};
constexpr ArrayKindInfo kArrayKinds[] = {
    {'b', 1, 1031}, {'c', 1, 1001}, {'d', 8, 1026}, {'e', 1, 1036},
    {'f', 4, 1021}, {'i', 4, 1016}, {'l', 4, 1011}, {'w', 2, 1006},
};

// Stores the element of argument text for the kind at address.
void StoreElement(char kind, uint32_t address, uint32_t text) {
  uint8_t* base = vdk::guest::Base();
  switch (kind) {
    case 'b':
      vdk::mem::Store8(base, address, FlagElement(text, kFalseMarker));
      break;
    case 'e':
      vdk::mem::Store8(base, address, FlagElement(text, kOffMarker));
      break;
    case 'c':
      vdk::mem::Store8(base, address, static_cast<uint8_t>(Decimal(text)));
      break;
    case 'w':
      vdk::mem::Store16(base, address, static_cast<uint16_t>(Decimal(text)));
      break;
    case 'l':
      vdk::mem::Store32(base, address, static_cast<uint32_t>(Decimal(text)));
      break;
    case 'i':
      vdk::mem::Store32(base, address, static_cast<uint32_t>(engine::game::kParseDecimalInt(text)));
      break;
    case 'f': {
      const float value = engine::game::kParseFloat(text);
      vdk::mem::Store32(base, address, std::bit_cast<uint32_t>(value));
      break;
    }
    case 'd': {
      const double value = engine::game::kParseFloat(text);
      vdk::mem::Store64(base, address, std::bit_cast<uint64_t>(value));
      break;
    }
    default:
      break;
  }
}

}  // namespace

uint32_t TakeArgumentPool(uint32_t size, uint32_t source_line) {
  vdk::guest::Enter<"TakeArgumentPool">();
  const uint32_t start = PoolFill();
  const uint64_t next = uint64_t{start} + size;
  // The fill position moves before the check and stays moved, so that every later request
  // fails too until the pool is given back; one outside the area has no room at all.
  kArgumentPool->fill = next > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(next);
  if (start < PoolStart() || next >= PoolEnd()) {
    RaiseParse(kOutOfMemory, SourceLine(source_line), kPoolFullLocation, kPoolFullContext);
  }
  return start;
}

void ConvertArguments(uint32_t header, uint32_t arguments, uint32_t result) {
  vdk::guest::Enter<"ConvertArguments">();
  switch (LoadByte(header)) {
    case 0:
      SplitArguments(arguments, result);
      break;
    case '%':
      ScanArguments(header, arguments, result);
      break;
    case 'a':
      ParseArrayArguments(header, arguments, vdk::GuestPtr<ArrayArgument>(result));
      break;
    default:
      break;
  }
}

void SplitArguments(uint32_t arguments, uint32_t result) {
  vdk::guest::Enter<"SplitArguments">();
  const StoredTexts texts = ListTexts(arguments, kLineArgumentsSize);
  RefuseTooManyArguments(texts.size());
  const bool apart = ApartFromPool(arguments, kLineArgumentsSize);
  const bool host_copies = apart && IsOneHostRange(arguments, kLineArgumentsSize);
  uint32_t slot = result;
  for (size_t i = 0; i < texts.size(); ++i) {
    const uint32_t text = texts[i];
    const uint32_t length = apart ? texts.length(i) : vdk::crt::Strlen(text);
    StoreWord(slot, PoolFill());
    slot += 4;
    const uint32_t copy = TakeArgumentPool(length + 1, kLineSplitCopy);
    if (host_copies) {
      // A text of the list and its copy in the pool: each one host range (the pool lies inside
      // the image's data, and TakeArgumentPool refused a copy past its end).
      const uint8_t* from = vdk::guest::HostOf(text);
      uint8_t* to = vdk::guest::HostOf(copy);
      for (uint32_t k = 0; k <= length; ++k)
        to[k] = from[k];
      if (to[0] == 1) to[0] = 0;
      continue;
    }
    vdk::crt::Memcpy(copy, text, length + 1);
    if (LoadByte(copy) == 1) vdk::mem::Store8(vdk::guest::Base(), copy, 0);
  }
  StoreWord(slot, 0);
}

void ScanArguments(uint32_t formats, uint32_t arguments, uint32_t result) {
  vdk::guest::Enter<"ScanArguments">();
  const StoredTexts format_texts = ListTexts(formats, kLineHeaderSize);
  const StoredTexts texts = ListTexts(arguments, kLineArgumentsSize);
  if (format_texts.size() != texts.size()) RaiseAtLine(kFormatCountMismatch, kLineFormatCount);
  RefuseTooManyArguments(texts.size());
  uint32_t slot = result;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string format = vdk::guest::ReadString(format_texts[i], kLineHeaderSize);
    const uint32_t length = vdk::crt::Strlen(texts[i]);
    if (format.size() >= 2 && format[1] == 's') {
      StoreWord(slot, PoolFill());
      slot += 4;
      const uint32_t copy = TakeArgumentPool(length + 1, kLineScanSlot);
      vdk::crt::Memcpy(copy, texts[i], length + 1);
      continue;
    }
    const ScanConversion conversion = CheckScanFormat(format);
    if (!conversion.accepted) RaiseAtLine(kBadScanFormat, kLineScanFormat, format);
    // The slot holds the converted value, however short the argument's text.
    const uint32_t slot_bytes =
        length + 1 > conversion.value_bytes ? length + 1 : conversion.value_bytes;
    StoreWord(slot, PoolFill());
    slot += 4;
    const uint32_t value = TakeArgumentPool(slot_bytes, kLineScanSlot);
    const int32_t scanned = vdk::crt::Sscanf(texts[i], format_texts[i], {value});
    if (scanned == 0 || scanned == -1) {
      RaiseAtLine(kScanFailed, kLineScanFailed,
                  fmt::format("format {} text {}", format, ListText(texts[i])));
    }
  }
  StoreWord(slot, 0);
}

void ParseArrayArguments(uint32_t header, uint32_t arguments, vdk::GuestPtr<ArrayArgument> array) {
  vdk::guest::Enter<"ParseArrayArguments">();
  const StoredTexts texts = ListTexts(arguments, kLineArgumentsSize);
  uint32_t count = static_cast<uint32_t>(texts.size());
  const char kind = static_cast<char>(LoadByte(header + 1));
  if (kind == 'r') {
    AnalyseFileList(arguments, count, array);
    count /= 2;
  } else {
    for (const ArrayKindInfo& info : kArrayKinds) {
      if (info.letter != kind) continue;
      array->data = PoolFill();
      const uint32_t data = TakeArgumentPool(count * info.element_bytes, info.source_line);
      for (uint32_t i = 0; i < count; ++i) {
        StoreElement(kind, data + i * info.element_bytes, texts[i]);
      }
      break;
    }
  }
  array->count = vdk::GuestPtr<vdk::be_u32>(PoolFill());
  const uint32_t slot = TakeArgumentPool(4, kLineArrayCount);
  StoreWord(slot, count);
  array->reserved = 0;
}

void AnalyseFileList(uint32_t texts, uint32_t count, vdk::GuestPtr<ArrayArgument> array) {
  vdk::guest::Enter<"AnalyseFileList">();
  if (count == 0 || count % 2 != 0) RaiseAtLine(kOddFileList, kLineOddFileList);
  const StoredTexts list = ListTexts(texts, kLineArgumentsSize);
  if (list.size() < count) RaiseAtLine(kOddFileList, kLineOddFileList);
  array->data = PoolFill();
  const uint32_t data = TakeArgumentPool(count / 2 * 4, kLineFileListData);
  for (uint32_t pair = 0; pair < count / 2; ++pair) {
    uint16_t flags = 0;
    for (uint32_t at = list[2 * pair + 1]; LoadByte(at) != 0; ++at) {
      uint8_t option = LoadByte(at);
      if (option >= 'A' && option <= 'Z') option = static_cast<uint8_t>(option + 32);
      if (option == 'f') {
        flags = kAnalysisForce;
      } else if (option == 'n') {
        flags = 0;
      } else {
        RaiseAtLine(kBadFileListOption, kLineFileListOption, DescribeCharacter(option));
      }
    }
    StoreWord(data + pair * 4, AnalyseScriptFile(list[2 * pair], flags));
  }
}

void ReleaseArgumentPool(uint32_t saved) {
  vdk::guest::Enter<"ReleaseArgumentPool">();
  if (saved == 0) return;
  const uint32_t position = vdk::mem::Load32(vdk::guest::Base(), saved);
  // Only a position inside the pool can become its fill position.
  if (position != 0 && position >= PoolStart() && position <= PoolEnd()) {
    kArgumentPool->fill = position;
  }
}

void ParserNoOp() {
  vdk::guest::Enter<"ParserNoOp">();
}

}  // namespace tavo::script::parser
