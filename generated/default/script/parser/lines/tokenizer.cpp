// The line tokenizer of the text form. Every character read adds 1 to the line byte count just
// before the read (the final newline, or the attempt that met the end of input, included).
// Destinations are bounded by their level fields: a part that would not fit is refused with
// kLinePartTooLong before anything is written past the field.
//
// One step reads its characters through a LineInput: the stream's cursor and the line byte count
// kept locally and written back before an error, a warning or a text macro lookup, and when the
// step returns.
#include "script/parser/lines/tokenizer.h"

#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>

#include "script/parser/lines/errors.h"
#include "script/parser/lines/line_records.h"
#include "script/parser/named/lists.h"
#include "script/parser/named/named_lists_records.h"
#include "script/parser/parser_records.h"
#include "script/parser/stream/char_cursor.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/tables/host_texts.h"

namespace tavo::script::parser {

namespace {

constexpr int32_t kNewline = '\n';

// Reference names between two at signs hold at most 127 characters (text macro names are no
// longer).
constexpr uint32_t kReferenceNameSize = 128;

constexpr bool IsBlank(int32_t c) {
  return c == ' ' || c == '\t' || c == '\r';
}

constexpr bool IsLineEnd(int32_t c) {
  return c == kNewline || c == kEndOfInput;
}

constexpr bool IsArrayKindLetter(int32_t c) {
  return c == 'b' || c == 'c' || c == 'd' || c == 'e' || c == 'f' || c == 'i' || c == 'l' ||
         c == 'r' || c == 'w';
}

// Letters, digits, the underscore, the full stop and the bytes 128 to 255 make words.
constexpr bool WordCharacterEntry(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c >= 128;
}

struct WordCharacterTable {
  bool marks[256];
  constexpr WordCharacterTable() : marks{} {
    for (int c = 0; c < 256; ++c)
      marks[c] = WordCharacterEntry(c);
  }
};
constexpr WordCharacterTable kWordCharacters;
static_assert(!kWordCharacters.marks[' '] && !kWordCharacters.marks[':'] &&
              !kWordCharacters.marks[';'] && !kWordCharacters.marks['['] &&
              !kWordCharacters.marks['('] && !kWordCharacters.marks['@'] &&
              !kWordCharacters.marks['\n'] && kWordCharacters.marks['_']);

uint8_t LoadByte(uint32_t address) {
  return vdk::mem::Load8(vdk::guest::Base(), address);
}
void StoreByte(uint32_t address, uint8_t value) {
  vdk::mem::Store8(vdk::guest::Base(), address, value);
}

// The characters of one step and the line byte count, held locally (see the file's head).
class LineInput {
 public:
  explicit LineInput(vdk::GuestPtr<ScriptStream> stream)
      : cursor_(stream), count_(*kLineByteCount) {}
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  // "Read c": count the character, then read it (the count is the one at the cursor's last Load
  // and the reads since).
  [[gnu::always_inline]] int32_t Read() { return cursor_.Next(); }
  // The characters readable locally, and taking n of them (see ScriptCharCursor).
  std::span<const uint8_t> Local() const { return cursor_.local(); }
  void Take(size_t n) { cursor_.Take(n); }

  // Writes the cursor and the count back.
  void Sync() {
    cursor_.Sync();
    *kLineByteCount = count_ + cursor_.reads();
  }
  // Takes both again after what ran since a Sync.
  void Load() {
    cursor_.Load();
    count_ = *kLineByteCount;
  }

  [[noreturn]] void Raise(uint32_t code, uint32_t source_line, std::string_view context = {},
                          std::source_location where = std::source_location::current()) {
    Sync();
    RaiseAtLine(code, source_line, context, where);
  }
  void Warn(uint32_t code, uint32_t source_line, std::string_view context = {},
            std::source_location where = std::source_location::current()) {
    Sync();
    WarnAtLine(code, source_line, context, where);
    Load();
  }

 private:
  ScriptCharCursor cursor_;
  uint32_t count_;  // the line byte count at the cursor's last Load
};

// "Skip blanks": afterwards c is the first non-blank character.
[[gnu::always_inline]] inline int32_t SkipBlanks(LineInput& in, int32_t c) {
  while (IsBlank(c))
    c = in.Read();
  return c;
}

// The text stored between start and end (up to its first zero), for error contexts.
std::string StoredText(uint32_t start, uint32_t end) {
  return vdk::guest::ReadString(start, end > start ? end - start : 0);
}

// The host bytes of a destination field of capacity bytes, or null when the field is not one host
// range (its bytes are then stored one by one through the guest mapping).
uint8_t* FieldHost(uint32_t start, uint32_t capacity) {
  return IsOneHostRange(start, capacity) ? vdk::guest::HostOf(start) : nullptr;
}

// A character a quoted argument stores as it is: anything but its closing quote, a line end and
// the NUL character.
constexpr bool IsPlainQuoted(uint8_t c) {
  return c != '"' && c != kNewline && c != 0;
}

// A bounded writer into one destination text: put refuses a byte at or past the end.
class PartWriter {
 public:
  PartWriter(LineInput& in, uint32_t start, uint32_t capacity)
      : in_(in), start_(start), at_(start), end_(start + capacity),
        host_(FieldHost(start, capacity)) {}

  uint32_t start() const { return start_; }
  uint32_t at() const { return at_; }
  uint32_t length() const { return at_ - start_; }

  // Stores the byte at the write position and advances.
  void Put(uint8_t byte, uint32_t source_line) {
    Store(at_, byte, source_line);
    ++at_;
  }
  // Stores the byte at the write position without advancing.
  void Mark(uint8_t byte, uint32_t source_line) { Store(at_, byte, source_line); }
  void Terminate(uint32_t source_line) { Mark(0, source_line); }

 private:
  void Store(uint32_t address, uint8_t byte, uint32_t source_line) {
    if (address >= end_) in_.Raise(kLinePartTooLong, source_line, StoredText(start_, end_));
    if (host_ != nullptr) [[likely]] {
      host_[address - start_] = byte;
    } else {
      StoreByte(address, byte);
    }
  }

  LineInput& in_;
  uint32_t start_;
  uint32_t at_;
  uint32_t end_;
  uint8_t* host_;
};

// Reads word characters (the first is c) into the writer; returns the character after them.
[[gnu::always_inline]] inline int32_t ReadWordInto(LineInput& in, int32_t c, PartWriter& out,
                                                   uint32_t source_line) {
  while (IsWordCharacter(c)) {
    out.Put(static_cast<uint8_t>(c), source_line);
    c = in.Read();
  }
  return c;
}

// Source lines of the raising statements (reported in the error record).
constexpr uint32_t kLineSectionHeader = 177;
constexpr uint32_t kLineArrayTerminator = 255;
constexpr uint32_t kLineArrayLetter = 268;
constexpr uint32_t kLineFormatTerminator = 321;
constexpr uint32_t kLineHeaderKind = 370;
constexpr uint32_t kLineQuoted = 449;
constexpr uint32_t kLineReferenceEnd = 465;
constexpr uint32_t kLineReferenceUnknown = 478;
constexpr uint32_t kLineArgumentsOpen = 489;
constexpr uint32_t kLineInlineComment = 560;
constexpr uint32_t kLineHeaderWithoutArguments = 579;
constexpr uint32_t kLineTrailing = 589;
constexpr uint32_t kLineDirectiveName = 738;
constexpr uint32_t kLineFirstCharacter = 802;
// Source lines of the bounds this port adds.
constexpr uint32_t kLineWordBound = 140;
constexpr uint32_t kLineHeaderBound = 300;
constexpr uint32_t kLineArgumentsBound = 420;
constexpr uint32_t kLineArgumentNul = 430;

// Splits a colon line's word at its first run of underscores after any leading ones: the run's
// last underscore ends the word and what follows becomes the qualifier (when anything does).
void SplitColonWord(uint32_t word, uint32_t qualifier) {
  uint32_t at = word;
  while (LoadByte(at) == '_')
    ++at;
  while (LoadByte(at) != 0 && LoadByte(at) != '_')
    ++at;
  if (LoadByte(at) == 0) return;
  while (LoadByte(at) == '_')
    ++at;
  if (LoadByte(at) == 0) return;
  StoreByte(at - 1, 0);
  // The word fits its field, so its rest fits the qualifier's field of the same size.
  static_assert(kLineQualifierSize >= kLineWordSize);
  uint32_t to = qualifier;
  uint8_t byte;
  do {
    byte = LoadByte(at++);
    StoreByte(to++, byte);
  } while (byte != 0);
}

uint32_t FirstFourCharacters(uint32_t text) {
  return vdk::mem::Load32(vdk::guest::Base(), text);
}

// The steps on one input; each public operation below runs its step on an input of its own and
// writes it back, TokenizeLine runs all of a line's steps on one.

int32_t WordStep(LineInput& in, uint32_t dest, uint32_t capacity) {
  vdk::guest::Enter<"ReadScriptWord">();
  PartWriter out(in, dest, capacity);
  int32_t c = ReadWordInto(in, in.Read(), out, kLineWordBound);
  out.Terminate(kLineWordBound);
  return SkipBlanks(in, c);
}

int32_t SectionHeaderStep(LineInput& in, uint32_t word, uint32_t qualifier) {
  vdk::guest::Enter<"ReadSectionHeader">();
  PartWriter type(in, word, kLineWordSize);
  PartWriter name(in, qualifier, kLineQualifierSize);
  int32_t c = ReadWordInto(in, in.Read(), type, kLineWordBound);
  if (c == ':') {
    c = SkipBlanks(in, in.Read());
    c = ReadWordInto(in, c, name, kLineWordBound);
  } else if (!(c == kEndOfInput || c == '\t' || c == kNewline || c == '\r' || c == ' ' ||
               c == '[' || c == '(')) {
    type.Terminate(kLineWordBound);
    in.Raise(3, kLineSectionHeader, StoredText(word, word + kLineWordSize));
  }
  type.Terminate(kLineWordBound);
  name.Terminate(kLineWordBound);
  return SkipBlanks(in, c);
}

int32_t FormatHeaderStep(LineInput& in, uint32_t& position, uint32_t limit) {
  vdk::guest::Enter<"ReadFormatHeader">();
  PartWriter out(in, position, limit - position);
  out.Put('%', kLineHeaderBound);
  int32_t c = SkipBlanks(in, in.Read());
  while (c != ']' && !IsLineEnd(c)) {
    out.Put(c == ',' ? 0 : static_cast<uint8_t>(c), kLineHeaderBound);
    c = SkipBlanks(in, in.Read());
  }
  out.Terminate(kLineHeaderBound);
  if (c != ']') {
    position = out.at();
    in.Raise(4, kLineFormatTerminator, StoredText(out.start(), limit));
  }
  out.Put(0, kLineHeaderBound);
  position = out.at();
  return SkipBlanks(in, in.Read());
}

int32_t ArrayHeaderStep(LineInput& in, uint32_t& position, uint32_t limit) {
  vdk::guest::Enter<"ReadArrayHeader">();
  PartWriter out(in, position, limit - position);
  out.Put('a', kLineHeaderBound);
  int32_t c = in.Read();
  out.Put(static_cast<uint8_t>(c), kLineHeaderBound);
  if (!IsArrayKindLetter(c)) {
    out.Put(0, kLineHeaderBound);
    position = out.at();
    in.Raise(22, kLineArrayLetter, StoredText(out.start(), limit));
  }
  c = SkipBlanks(in, in.Read());
  if (c != ']') {
    out.Terminate(kLineHeaderBound);
    position = out.at();
    in.Raise(4, kLineArrayTerminator, StoredText(out.start(), limit));
  }
  out.Put(0, kLineHeaderBound);
  position = out.at();
  return SkipBlanks(in, in.Read());
}

int32_t LineHeaderStep(LineInput& in, uint32_t header) {
  vdk::guest::Enter<"ReadLineHeader">();
  const uint32_t limit = header + kLineHeaderSize;
  uint32_t position = header;
  int32_t c = SkipBlanks(in, in.Read());
  if (c == '%') {
    c = FormatHeaderStep(in, position, limit);
  } else if (c == 'a') {
    c = ArrayHeaderStep(in, position, limit);
  } else {
    in.Raise(22, kLineHeaderKind, DescribeCharacter(c));
  }
  PartWriter end(in, position, limit - position);
  end.Terminate(kLineHeaderBound);
  return c;
}

int32_t ArgumentListStep(LineInput& in, uint32_t arguments) {
  vdk::guest::Enter<"ReadArgumentList">();
  const uint32_t limit = arguments + kLineArgumentsSize;
  // The write position; every store goes through Store, which refuses one at or past the end.
  uint32_t at = arguments;
  uint8_t* const host = FieldHost(arguments, kLineArgumentsSize);
  const auto store = [&](uint32_t address, uint8_t byte) __attribute__((always_inline)) {
    if (address >= limit) {
      in.Raise(kLinePartTooLong, kLineArgumentsBound, StoredText(arguments, limit));
    }
    if (host != nullptr) [[likely]] {
      host[address - arguments] = byte;
    } else {
      StoreByte(address, byte);
    }
  };
  // An argument with nothing stored gets the empty mark, then the argument is ended.
  const auto end_argument = [&] {
    const bool empty =
        at == arguments || (host != nullptr ? host[at - 1 - arguments] : LoadByte(at - 1)) == 0;
    if (empty) store(at++, 1);
    store(at, 0);
  };
  // A NUL character would end the argument's stored text and make what follows it a further
  // argument. It ends the argument instead: it is reported (with the argument's text so far) and
  // the rest of the argument, up to the comma or parenthesis that ends it, is read and dropped.
  uint32_t argument_start = at;
  bool dropping = false;
  const auto put = [&](int32_t c) __attribute__((always_inline)) {
    if (dropping) return;
    if (c == 0) {
      in.Warn(kNulInArgument, kLineArgumentNul,
              " argument \"" + StoredText(argument_start, at) + "\"");
      dropping = true;
      return;
    }
    store(at++, static_cast<uint8_t>(c));
  };
  for (;;) {
    int32_t c = in.Read();
    if (IsBlank(c)) continue;
    if (c == ',') {
      end_argument();
      ++at;
      argument_start = at;
      dropping = false;
    } else if (c == ')') {
      end_argument();
      c = SkipBlanks(in, in.Read());
      store(at + 1, 0);
      return c;
    } else if (c == '"') {
      const uint32_t quoted = at;
      for (;;) {
        // The plain characters read locally are stored as one run, as far as the field has room;
        // the character after the run is read and handled one at a time (the closing quote, a
        // line end, a NUL, the refill, or the store that finds the field full).
        if (host != nullptr && !dropping) {
          const std::span<const uint8_t> run = in.Local();
          const size_t room = at < limit ? limit - at : 0;
          size_t n = 0;
          while (n < run.size() && n < room && IsPlainQuoted(run[n]))
            ++n;
          uint8_t* const to = host + (at - arguments);
          for (size_t k = 0; k < n; ++k)
            to[k] = run[k];
          at += static_cast<uint32_t>(n);
          in.Take(n);
        }
        c = in.Read();
        if (c == '"') break;
        if (IsLineEnd(c)) {
          store(at, 0);
          in.Raise(6, kLineQuoted, StoredText(quoted, limit));
        }
        put(c);
      }
    } else if (c == '@') {
      vdk::guest::StackLocal<char[kReferenceNameSize]> name;
      c = WordStep(in, name.address(), kReferenceNameSize);
      const std::string name_text = vdk::guest::ReadString(name.address(), kReferenceNameSize);
      if (c != '@') in.Raise(7, kLineReferenceEnd, name_text);
      in.Sync();
      const vdk::GuestPtr<TextMacro> macro = FindTextMacro(name.address());
      in.Load();
      if (!macro) in.Raise(21, kLineReferenceUnknown, name_text);
      // The macro's text continues the current argument; the position stays on its zero.
      const uint32_t from = macro.Field(&TextMacro::text).address();
      for (uint32_t i = 0; i < kTextMacroTextSize; ++i) {
        const uint8_t byte = LoadByte(from + i);
        if (byte == 0) break;
        put(byte);
      }
      store(at, 0);
    } else if (IsLineEnd(c)) {
      in.Raise(8, kLineArgumentsOpen, {});
    } else {
      put(c);
    }
  }
}

int32_t LineTailStep(LineInput& in, int32_t c, uint32_t header, uint32_t arguments) {
  vdk::guest::Enter<"ReadLineTail">();
  if (c == '[') c = LineHeaderStep(in, header);
  if (c == ';') {
    c = SkipBlanks(in, in.Read());
    if (IsLineEnd(c)) in.Raise(5, kLineInlineComment, {});
    for (;;) {
      if (c == ';') {
        c = SkipBlanks(in, in.Read());
        break;
      }
      c = SkipBlanks(in, in.Read());
      if (IsLineEnd(c)) in.Raise(5, kLineInlineComment, {});
    }
  }
  if (c == '(') c = ArgumentListStep(in, arguments);
  if (LoadByte(header) != 0 && LoadByte(arguments) == 0) {
    in.Raise(9, kLineHeaderWithoutArguments, {});
  }
  if (!IsLineEnd(c)) in.Raise(11, kLineTrailing, {});
  return c;
}

// Runs one step on an input of its own and writes the input back.
template <typename Step>
int32_t RunStep(vdk::GuestPtr<ScriptStream> stream, Step&& step) {
  LineInput in(stream);
  const int32_t c = step(in);
  in.Sync();
  return c;
}

}  // namespace

bool IsWordCharacter(int32_t c) {
  return c >= 0 && c < 256 && kWordCharacters.marks[c];
}

int32_t ReadScriptWord(vdk::GuestPtr<ScriptStream> stream, uint32_t dest, uint32_t capacity) {
  return RunStep(stream, [&](LineInput& in) { return WordStep(in, dest, capacity); });
}

int32_t ReadSectionHeader(vdk::GuestPtr<ScriptStream> stream, uint32_t word, uint32_t qualifier) {
  return RunStep(stream, [&](LineInput& in) { return SectionHeaderStep(in, word, qualifier); });
}

int32_t ReadFormatHeader(vdk::GuestPtr<ScriptStream> stream, uint32_t& position, uint32_t limit) {
  return RunStep(stream, [&](LineInput& in) { return FormatHeaderStep(in, position, limit); });
}

int32_t ReadArrayHeader(vdk::GuestPtr<ScriptStream> stream, uint32_t& position, uint32_t limit) {
  return RunStep(stream, [&](LineInput& in) { return ArrayHeaderStep(in, position, limit); });
}

int32_t ReadLineHeader(vdk::GuestPtr<ScriptStream> stream, uint32_t header) {
  return RunStep(stream, [&](LineInput& in) { return LineHeaderStep(in, header); });
}

int32_t ReadArgumentList(vdk::GuestPtr<ScriptStream> stream, uint32_t arguments) {
  return RunStep(stream, [&](LineInput& in) { return ArgumentListStep(in, arguments); });
}

int32_t ReadLineTail(vdk::GuestPtr<ScriptStream> stream, int32_t c, uint32_t header,
                     uint32_t arguments) {
  return RunStep(stream, [&](LineInput& in) { return LineTailStep(in, c, header, arguments); });
}

int32_t TokenizeLine(vdk::GuestPtr<ScriptStream> stream, uint32_t word, uint32_t qualifier,
                     uint32_t header, uint32_t arguments, vdk::GuestPtr<vdk::be_u32> kind,
                     uint32_t& byte_count) {
  vdk::guest::Enter<"TokenizeLine">();
  StoreByte(word, 0);
  StoreByte(qualifier, 0);
  StoreByte(header, 0);
  StoreByte(arguments, 0);
  *kLineByteCount = 0;
  LineInput in(stream);
  uint32_t line_kind = kLineNone;
  int32_t c = SkipBlanks(in, in.Read());
  if (IsLineEnd(c)) {
    line_kind = kLineNone;
  } else if (c == '#' || c == ';') {
    do
      c = in.Read();
    while (!IsLineEnd(c));
    line_kind = kLineNone;
  } else if (c == '{') {
    c = SectionHeaderStep(in, word, qualifier);
    c = LineTailStep(in, c, header, arguments);
    line_kind = kLineSectionOpen;
  } else if (c == '}') {
    c = SkipBlanks(in, in.Read());
    c = LineTailStep(in, c, header, arguments);
    line_kind = kLineSectionClose;
  } else if (c == ':') {
    c = WordStep(in, word, kLineWordSize);
    if (c == ':' && LoadByte(word) == 0) c = WordStep(in, word, kLineWordSize);
    if (FirstFourCharacters(word) == kSectionEndMarker) {
      line_kind = kLineSectionClose;
    } else {
      SplitColonWord(word, qualifier);
      c = LineTailStep(in, c, header, arguments);
      line_kind = kLineSectionOpen;
    }
  } else if (c == '$') {
    c = WordStep(in, word, kLineWordSize);
    if (LoadByte(word) == 0) in.Raise(10, kLineDirectiveName, {});
    c = LineTailStep(in, c, header, arguments);
    line_kind = kLineDirective;
  } else {
    if (!IsWordCharacter(c)) in.Raise(23, kLineFirstCharacter, DescribeCharacter(c));
    StoreByte(qualifier, static_cast<uint8_t>(c));
    c = WordStep(in, qualifier + 1, kLineQualifierSize - 1);
    c = LineTailStep(in, c, header, arguments);
    line_kind = kLineEntry;
  }
  in.Sync();
  *kind = line_kind;
  byte_count = *kLineByteCount;
  return c;
}

}  // namespace tavo::script::parser
