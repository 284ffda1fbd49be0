#include "toml_nesting.h"

#include <algorithm>
#include <vector>

namespace vdk::cvar::internal {
namespace {

// Walks the text as TOML's grammar lays it out, only as far as keys, brackets and strings go:
// strings and comments are skipped whole, so that their dots and brackets count for nothing.
// Where the text breaks the grammar the scanner resumes at the next line; the parser stops at the
// first error anyway, so nothing after it is ever built.
class NestingScanner {
 public:
  explicit NestingScanner(std::string_view text) : text_(text) {}

  std::optional<size_t> Run() {
    size_t table_depth = 0;
    for (;;) {
      SkipBlank(true);
      if (AtEnd()) return std::nullopt;
      const size_t start = at_;
      if (Peek() == '[') {
        const bool array_of_tables = Peek(1) == '[';
        at_ += array_of_tables ? 2 : 1;
        table_depth = ReadKey() + (array_of_tables ? 1 : 0);
        if (table_depth > kMaxTomlNesting) return start;
        SkipLine();
        continue;
      }
      const size_t parts = ReadKey();
      SkipSpaces();
      if (parts == 0 || Peek() != '=') {
        SkipLine();
        continue;
      }
      ++at_;
      if (table_depth + parts > kMaxTomlNesting) return start;
      if (std::optional<size_t> excess = ScanValue(table_depth + parts)) return excess;
      SkipLine();
    }
  }

 private:
  // An open array (its elements one level below it) or inline table (its keys below it).
  struct Open {
    char bracket;
    size_t depth;
  };

  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek(size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  bool StartsWith(std::string_view token) const { return text_.substr(at_).starts_with(token); }

  void SkipSpaces() {
    while (Peek() == ' ' || Peek() == '\t')
      ++at_;
  }
  void SkipLine() {
    const size_t end = text_.find('\n', at_);
    at_ = end == std::string_view::npos ? text_.size() : end + 1;
  }
  // Spaces and comments, and line ends too where the grammar allows them.
  void SkipBlank(bool newlines) {
    for (;;) {
      SkipSpaces();
      if (Peek() == '#') {
        const size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end;
      }
      if (!newlines || (Peek() != '\n' && Peek() != '\r')) return;
      ++at_;
    }
  }

  // At a quote: past the string. Basic strings take backslash escapes; a multi-line string ends
  // at the last three of a run of up to five quotes.
  void SkipString() {
    const char quote = Peek();
    const bool literal = quote == '\'';
    const std::string_view triple = literal ? "'''" : "\"\"\"";
    if (StartsWith(triple)) {
      at_ += 3;
      while (!AtEnd() && !StartsWith(triple))
        at_ += !literal && Peek() == '\\' ? 2 : 1;
      at_ = std::min(at_ + 3, text_.size());
      for (int extra = 0; extra < 2 && Peek() == quote; ++extra)
        ++at_;
      return;
    }
    ++at_;
    while (!AtEnd() && Peek() != quote && Peek() != '\n')
      at_ += !literal && Peek() == '\\' && Peek(1) != '\n' ? 2 : 1;
    if (Peek() == quote) ++at_;
  }

  static bool EndsBareKey(char c) {
    return std::string_view(" \t.=[]{},#\"'\r\n").find(c) != std::string_view::npos || c == '\0';
  }

  // The number of names of the (possibly dotted) key that starts here; 0 when none does.
  size_t ReadKey() {
    size_t parts = 0;
    for (;;) {
      SkipSpaces();
      if (Peek() == '"' || Peek() == '\'') {
        SkipString();
      } else {
        const size_t start = at_;
        while (!EndsBareKey(Peek()))
          ++at_;
        if (at_ == start) return parts;
      }
      ++parts;
      SkipSpaces();
      if (Peek() != '.') return parts;
      ++at_;
    }
  }

  // At a value whose key path is `depth` levels long; the value's own brackets count below it.
  // Where the first level too many begins, or nothing.
  std::optional<size_t> ScanValue(size_t depth) {
    std::vector<Open> open;
    enum class Expect { kValue, kAfterValue, kKey } expect = Expect::kValue;
    for (;;) {
      // Line ends inside brackets are the parser's to judge: skipping them here only counts more.
      const bool inside = !open.empty();
      const bool in_array = inside && open.back().bracket == '[';
      switch (expect) {
        case Expect::kValue: {
          SkipBlank(inside);
          const char c = Peek();
          if (c == '[') {
            if (depth + 1 > kMaxTomlNesting) return at_;
            ++at_;
            open.push_back({'[', ++depth});
            SkipBlank(true);
            if (Peek() == ']') {
              ++at_;
              open.pop_back();
              expect = Expect::kAfterValue;
            }
          } else if (c == '{') {
            ++at_;
            open.push_back({'{', depth});
            expect = Expect::kKey;
          } else if (c == '"' || c == '\'') {
            SkipString();
            expect = Expect::kAfterValue;
          } else {
            const size_t start = at_;
            while (!AtEnd() && std::string_view(",]}#\n").find(Peek()) == std::string_view::npos)
              ++at_;
            if (at_ == start) return std::nullopt;
            expect = Expect::kAfterValue;
          }
          break;
        }
        case Expect::kAfterValue: {
          if (!inside) return std::nullopt;
          SkipBlank(true);
          const char closing = in_array ? ']' : '}';
          if (Peek() == ',') {
            ++at_;
            SkipBlank(true);
            if (in_array) {
              if (Peek() != ']') {
                depth = open.back().depth;
                expect = Expect::kValue;
                break;
              }
            } else {
              expect = Expect::kKey;
              break;
            }
          }
          if (Peek() != closing) return std::nullopt;
          ++at_;
          open.pop_back();
          break;
        }
        case Expect::kKey: {
          SkipBlank(true);
          if (Peek() == '}') {
            ++at_;
            open.pop_back();
            expect = Expect::kAfterValue;
            break;
          }
          const size_t start = at_;
          const size_t parts = ReadKey();
          SkipBlank(true);
          if (parts == 0 || Peek() != '=') return std::nullopt;
          ++at_;
          depth = open.back().depth + parts;
          if (depth > kMaxTomlNesting) return start;
          expect = Expect::kValue;
          break;
        }
      }
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::optional<TomlPosition> FindExcessiveNesting(std::string_view text) {
  const std::optional<size_t> offset = NestingScanner(text).Run();
  if (!offset) return std::nullopt;
  const std::string_view before = text.substr(0, *offset);
  const size_t line_start = before.rfind('\n');
  TomlPosition position;
  position.line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  position.column = 1 + *offset - (line_start == std::string_view::npos ? 0 : line_start + 1);
  return position;
}

}  // namespace vdk::cvar::internal
