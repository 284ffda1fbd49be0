// A script written by a test in both forms: a tree of sections and entries with
// plain-text arguments, written as a text script (section lines, entry lines,
// closing braces) or as a binary script (the signature, the string dictionary,
// line tokens and blocks). In the binary form each section header and each
// entry carries a block that the tests' binary handlers read: an entry's block
// holds its word and arguments, a section's block its header arguments; the
// last block of a section carries the close count that ends it (and any
// enclosing sections ending with it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::script::parser::test::writer {

struct ScriptItem {
  bool section = false;
  std::string word;       // section type word, or the entry's word
  std::string qualifier;  // sections only; empty for none
  std::vector<std::string> arguments;
  std::vector<ScriptItem> children;            // sections only
  std::vector<std::string> directives_before;  // text-form directive lines put before the item
};

inline ScriptItem Entry(std::string word, std::vector<std::string> arguments = {}) {
  return ScriptItem{false, std::move(word), "", std::move(arguments), {}, {}};
}
inline ScriptItem Section(std::string word, std::string qualifier,
                          std::vector<std::string> arguments, std::vector<ScriptItem> children) {
  return ScriptItem{
      true, std::move(word), std::move(qualifier), std::move(arguments), std::move(children), {}};
}

// ---- Text form
// -----------------------------------------------------------------------------------

inline void AppendTextArguments(std::string& out, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  out += " (";
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i != 0) out += ", ";
    out += '"' + arguments[i] + '"';
  }
  out += ')';
}

inline void AppendTextItem(std::string& out, const ScriptItem& item, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (const std::string& d : item.directives_before)
    out += indent + "$" + d + "\n";
  if (!item.section) {
    out += indent + item.word;
    AppendTextArguments(out, item.arguments);
    out += "\n";
    return;
  }
  out += indent + "{" + item.word;
  if (!item.qualifier.empty()) out += ":" + item.qualifier;
  AppendTextArguments(out, item.arguments);
  out += "\n";
  for (const ScriptItem& child : item.children)
    AppendTextItem(out, child, depth + 1);
  out += indent + "}\n";
}

inline std::string WriteTextScript(const std::vector<ScriptItem>& items) {
  std::string out = "# written by the test\n";
  for (const ScriptItem& item : items)
    AppendTextItem(out, item, 0);
  return out;
}

// ---- Binary form
// ---------------------------------------------------------------------------------

// Token bytes and directive records of the binary form.
inline constexpr uint8_t kBinarySectionToken = 0xF5;
inline constexpr uint8_t kBinaryEntryToken = 0x01;
inline constexpr uint8_t kBinaryNoneToken = 0x00;
inline constexpr uint8_t kBinarySetFloatToken = 0xF8;
inline constexpr uint8_t kBinarySetIntToken = 0xF9;
// A block length prefix of 0xFFFF announces a 32-bit length.
inline constexpr uint16_t kBinaryEscapedLength = 0xFFFF;

class BinaryScriptWriter {
 public:
  // signature: the six bytes that mark the binary form.
  BinaryScriptWriter(std::string_view signature, std::vector<std::string> dictionary)
      : signature_(signature), dictionary_(std::move(dictionary)) {}

  void U8(uint8_t v) { body_.push_back(v); }
  void U16(uint16_t v) {
    body_.push_back(static_cast<uint8_t>(v >> 8));
    body_.push_back(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v >> 32));
    U32(static_cast<uint32_t>(v));
  }
  void Bytes(std::string_view bytes) { body_.insert(body_.end(), bytes.begin(), bytes.end()); }
  // A signed 16-bit length and the bytes.
  void String(std::string_view text) {
    U16(static_cast<uint16_t>(text.size()));
    Bytes(text);
  }

  // The section header token: 0xF5, then the type word and the qualifier after
  // a colon.
  void SectionOpen(std::string_view type, std::string_view qualifier) {
    U8(kBinarySectionToken);
    String(qualifier.empty() ? std::string(type)
                             : std::string(type) + ":" + std::string(qualifier));
  }
  // A block: its length (content and the close-count byte), the content and the
  // close count t (t <= 0 closes 1 - t sections, t > 0 none).
  void Block(std::string_view content, int8_t close_count) {
    const uint32_t length = static_cast<uint32_t>(content.size()) + 1;
    if (length < kBinaryEscapedLength) {
      U16(static_cast<uint16_t>(length));
    } else {
      U16(kBinaryEscapedLength);
      U32(length);
    }
    Bytes(content);
    U8(static_cast<uint8_t>(close_count));
  }
  void EntryToken(uint8_t code) { U8(code); }
  // An ignorable token with n bytes after its length.
  void NoneToken(std::string_view bytes) {
    U8(kBinaryNoneToken);
    String(bytes);
  }
  void SetFloat(int16_t index, double value) {
    U8(kBinarySetFloatToken);
    U16(10);
    U16(static_cast<uint16_t>(index));
    uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    __builtin_memcpy(&bits, &value, sizeof bits);
    U64(bits);
  }
  void SetInt(int16_t index, int16_t value) {
    U8(kBinarySetIntToken);
    U16(4);
    U16(static_cast<uint16_t>(index));
    U16(static_cast<uint16_t>(value));
  }

  std::string Finish() const {
    std::string out(signature_);
    out.push_back(static_cast<char>(dictionary_.size() >> 8));
    out.push_back(static_cast<char>(dictionary_.size()));
    for (const std::string& s : dictionary_) {
      out.push_back(static_cast<char>(s.size() >> 8));
      out.push_back(static_cast<char>(s.size()));
      out += s;
    }
    out.append(body_.begin(), body_.end());
    return out;
  }

 private:
  std::string signature_;
  std::vector<std::string> dictionary_;
  std::vector<uint8_t> body_;
};

// The content of the tests' blocks: a count byte and each argument as a length
// and its bytes; an entry's block starts with its word the same way.
inline std::string EncodeArguments(const std::vector<std::string>& arguments) {
  std::string out(1, static_cast<char>(arguments.size()));
  for (const std::string& a : arguments) {
    out.push_back(static_cast<char>(a.size() >> 8));
    out.push_back(static_cast<char>(a.size()));
    out += a;
  }
  return out;
}
inline std::string EncodeEntry(const ScriptItem& entry) {
  std::string out;
  out.push_back(static_cast<char>(entry.word.size() >> 8));
  out.push_back(static_cast<char>(entry.word.size()));
  out += entry.word;
  return out + EncodeArguments(entry.arguments);
}

// closes: sections that end right after this item (its own included for a
// section without children).
inline void AppendBinaryItem(BinaryScriptWriter& w, const ScriptItem& item, int closes) {
  if (!item.section) {
    w.EntryToken(kBinaryEntryToken);
    w.Block(EncodeEntry(item), static_cast<int8_t>(closes > 0 ? 1 - closes : 1));
    return;
  }
  w.SectionOpen(item.word, item.qualifier);
  if (item.children.empty()) {
    w.Block(EncodeArguments(item.arguments), static_cast<int8_t>(1 - (closes + 1)));
    return;
  }
  w.Block(EncodeArguments(item.arguments), 1);
  for (size_t i = 0; i < item.children.size(); ++i) {
    const bool last = i + 1 == item.children.size();
    AppendBinaryItem(w, item.children[i], last ? closes + 1 : 0);
  }
}

inline std::string WriteBinaryScript(std::string_view signature,
                                     const std::vector<ScriptItem>& items) {
  BinaryScriptWriter w(signature, {});
  for (const ScriptItem& item : items)
    AppendBinaryItem(w, item, 0);
  return w.Finish();
}

}  // namespace tavo::script::parser::test::writer
