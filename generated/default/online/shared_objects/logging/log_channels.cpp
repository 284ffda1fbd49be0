// Log channel output, the per-level entry point and the level meters.
#include "online/shared_objects/logging/log_channels.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/logging.h>

#include "online/collections/secret_strings.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/generation_address.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;
using vdk::guest::CallMethod;

constexpr std::array<uint32_t, 4> kChannelSlots{kLogChannelDeleteEntry.kAddress, 0, 0,
                                                kLogChannelLevelTextEntry.kAddress};
constexpr std::array<uint32_t, 2> kOutputSlots{kLogOutputDeleteEntry.kAddress,
                                               kLogOutputWriteLineEntry.kAddress};
constexpr std::array<uint32_t, 8> kFormatterSlots{
    kLogFormatterDeleteEntry.kAddress,     kLogFormatterDecorationEntry.kAddress,
    kLogFormatterDecorationEntry.kAddress, kLogFormatterDecorationEntry.kAddress,
    kLogFormatterDecorationEntry.kAddress, kLogFormatterDecorationEntry.kAddress,
    kLogFormatterMessageEntry.kAddress,    kLogFormatterDecorationEntry.kAddress};
constinit const foundation::FrameworkClass kChannelClass{"LogChannel", kChannelSlots};
constinit const foundation::FrameworkClass kOutputClass{"LogOutput", kOutputSlots};
constinit const foundation::FrameworkClass kFormatterClass{"LogFormatter", kFormatterSlots};

// The longest line the default output hands to the runtime's log.
constexpr uint32_t kLongestOutputLine = 1u << 17;

// A member object of `member_class`; 0 (logged) when refused.
uint32_t NewMember(const foundation::FrameworkClass& member_class) {
  const uint32_t table = member_class.Table();
  const uint32_t member =
      table == 0 ? 0
                 : core_runtime::FrameworkAllocate(sizeof(LogMemberRecord),
                                                   core_runtime::AllocationCategory::kObject);
  if (member == 0) {
    VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for a log channel's {}",
                     member_class.name());
    return 0;
  }
  At<LogMemberRecord>(member).table = table;
  return member;
}

void DeleteMember(vdk::be_u32& field) {
  const uint32_t member = field;
  field = 0;
  if (member != 0) CallMethod<uint32_t(uint32_t, uint32_t)>(0, member, 1u);
}

// The length of the text at `buffer`, at most `capacity`.
uint32_t TextLength(uint32_t buffer, uint32_t capacity) {
  uint32_t length = 0;
  while (length < capacity && At<uint8_t>(buffer + length) != 0)
    ++length;
  return length;
}

constinit const foundation::FrameworkConstantText kLevel4Name{kLevel4MeterName};
constinit const foundation::FrameworkConstantText kLevel5Name{kLevel5MeterName};
constinit foundation::GenerationAddress g_level4_meter;
constinit foundation::GenerationAddress g_level5_meter;

// A static level meter (both flag bytes 1) named by `name`, started now.
uint32_t BuildLevelMeter(const foundation::FrameworkConstantText& name) {
  const uint32_t meter = core_runtime::FrameworkAllocate(sizeof(core_runtime::RateMeterRecord),
                                                         core_runtime::AllocationCategory::kObject);
  if (meter == 0) {
    VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for a log level meter");
    return 0;
  }
  return RateMeterInit(meter, name.Address(), strings::CurrentTime(), true, true);
}

struct StackLine {
  std::array<uint8_t, kLogStackBufferSize> chars;
};

// The line buffer of one write: the stack buffer first, heap blocks (category 9, a length word
// of the block's size) after it. Every buffer is zeroed before it is given up.
class LineBuffer {
 public:
  explicit LineBuffer(uint32_t stack) : address_(stack), size_(kLogStackBufferSize) {}
  ~LineBuffer() { Release(); }
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  uint32_t address() const { return address_; }
  uint32_t size() const { return size_; }

  // Moves to a heap block of twice the size (zeroed); false, keeping the current buffer, when the
  // allocator refuses it.
  bool Double() {
    const uint32_t size = size_ * 2;
    const uint32_t block = strings::NewCountedArray8(size, 0, 0);
    if (block == 0) return false;
    std::memset(vdk::guest::HostOf(block), 0, size);
    Release();
    address_ = block;
    size_ = size;
    on_heap_ = true;
    return true;
  }

 private:
  void Release() {
    std::memset(vdk::guest::HostOf(address_), 0, size_);
    if (on_heap_) strings::FreeStringBuffer(address_);
    on_heap_ = false;
  }

  uint32_t address_;
  uint32_t size_;
  bool on_heap_ = false;
};

void WriteHead(uint32_t channel, uint32_t formatter, const LineBuffer& line, int32_t level) {
  const uint32_t capacity = line.size() - 2;
  using Append = void(uint32_t, uint32_t, uint32_t);
  CallMethod<Append>(kLogFormatterHeadSlot, formatter, line.address(), capacity);
  CallMethod<Append>(kLogFormatterHeadSlot + 1, formatter, line.address(), capacity);
  CallMethod<void(uint32_t, uint32_t, uint32_t, int32_t)>(kLogChannelLevelTextSlot, channel,
                                                          line.address(), capacity, level);
  for (uint32_t k = 2; k < kLogFormatterHeadCount; ++k)
    CallMethod<Append>(kLogFormatterHeadSlot + k, formatter, line.address(), capacity);
}

int32_t FormatMessage(uint32_t formatter, const LineBuffer& line, uint32_t format, uint32_t args) {
  return CallMethod<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kLogFormatterMessageSlot, formatter, line.address(), line.size() - 1, format, args);
}

bool IsHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool SameLetters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

bool HoldsLetters(std::string_view text, std::string_view lower) {
  for (size_t at = 0; at + lower.size() <= text.size(); ++at) {
    if (SameLetters(text.substr(at, lower.size()), lower)) return true;
  }
  return false;
}

// A key names a secret when one of its words (split at '_', '-', '.' and at a change from a
// lower-case to an upper-case letter: proxy_password, hmac-key, HmacKey) is a secret's word, or
// when it holds a word no other key holds (password, passwd, secret, token, credential).
bool IsSecretKey(std::string_view key) {
  static constexpr std::string_view kSecretWords[] = {
      "password", "passwd", "pwd", "secret", "key", "token", "auth", "login", "user"};
  static constexpr std::string_view kSecretParts[] = {"password", "passwd", "secret", "token",
                                                      "credential"};
  for (const std::string_view part : kSecretParts) {
    if (HoldsLetters(key, part)) return true;
  }
  size_t start = 0;
  for (size_t i = 0; i <= key.size(); ++i) {
    const bool end = i == key.size() || key[i] == '_' || key[i] == '-' || key[i] == '.' ||
                     (i > start && std::islower(static_cast<unsigned char>(key[i - 1])) != 0 &&
                      std::isupper(static_cast<unsigned char>(key[i])) != 0);
    if (!end) continue;
    for (const std::string_view secret : kSecretWords) {
      if (SameLetters(key.substr(start, i - start), secret)) return true;
    }
    start = i < key.size() && std::isupper(static_cast<unsigned char>(key[i])) != 0 ? i : i + 1;
  }
  return false;
}

bool EndsValue(char c) {
  return std::string_view(";&,}])\"'").find(c) != std::string_view::npos ||
         std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The parts of a line to replace, in order and apart; Apply builds the scrubbed line in one pass,
// so that a long line full of secrets costs time in proportion to its length.
class Replacements {
 public:
  // [begin, end) replaced; a range that starts where the last one starts widens that one.
  void Add(size_t begin, size_t end) {
    if (!ranges_.empty() && ranges_.back().first == begin) {
      ranges_.back().second = std::max(ranges_.back().second, end);
      return;
    }
    ranges_.emplace_back(begin, end);
  }
  // False when nothing was to be replaced.
  bool Apply(std::string& line) const {
    if (ranges_.empty()) return false;
    std::string out;
    out.reserve(line.size());
    size_t copied = 0;
    for (const auto& [begin, end] : ranges_) {
      out.append(line, copied, begin - copied);
      out.append(kRedactedText);
      copied = end;
    }
    out.append(line, copied, std::string::npos);
    std::fill(line.begin(), line.end(), '\0');
    line.swap(out);
    return true;
  }

 private:
  std::vector<std::pair<size_t, size_t>> ranges_;
};

bool EndsAuthority(char c) {
  return c == '/' || c == '?' || c == '#' || std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool RedactUrlLogins(std::string& line) {
  Replacements found;
  for (size_t at = line.find("://"); at != std::string::npos; at = line.find("://", at)) {
    const size_t start = at + 3;
    size_t end = start;
    size_t login_end = std::string::npos;
    for (; end < line.size() && !EndsAuthority(line[end]); ++end) {
      if (line[end] == '@') login_end = end;
    }
    if (login_end != std::string::npos) found.Add(start, login_end);
    at = start;  // the authority ends at the next "://" at the latest: each scan is short
  }
  return found.Apply(line);
}

bool EndsToken(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0 ||
         std::string_view("=/(\"',;<[").find(c) != std::string_view::npos;
}

// A login without a scheme (user:password@proxy:8080, as a proxy setting holds it): the run of a
// token before its last '@', when it holds a ':'.
bool RedactBareLogins(std::string& line) {
  Replacements found;
  size_t token = 0;
  bool colon = false;
  for (size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (EndsToken(c)) {
      token = at + 1;
      colon = false;
    } else if (c == ':') {
      colon = true;
    } else if (c == '@' && colon) {
      found.Add(token, at);
    }
  }
  return found.Apply(line);
}

bool IsKeyChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

// The key before a separator at `at` (spaces between them skipped), no further back than
// `floor`: [start, end) of its characters, a quoted key ("key" =, "key": ) without its quotes.
// A ':' separates only a quoted key (as a JSON member does), so times and logins are not taken
// for items.
bool KeyBefore(std::string_view line, size_t floor, size_t at, size_t& start, size_t& end) {
  end = at;
  while (end > floor && line[end - 1] == ' ')
    --end;
  const bool quoted = end > floor && line[end - 1] == '"';
  if (quoted) --end;
  if (!quoted && line[at] == ':') return false;
  start = end;
  while (start > floor && (IsKeyChar(line[start - 1]) || (quoted && line[start - 1] == '.')))
    --start;
  if (quoted && (start == floor || line[start - 1] != '"')) return false;
  return start != end;
}

bool RedactSecretItems(std::string& line) {
  Replacements found;
  size_t floor = 0;  // the end of the last separator or value: keys start after it
  for (size_t at = line.find_first_of("=:"); at != std::string::npos;
       at = line.find_first_of("=:", at + 1)) {
    size_t key_start = 0;
    size_t key_end = 0;
    const bool keyed = KeyBefore(line, floor, at, key_start, key_end) &&
                       IsSecretKey(std::string_view(line).substr(key_start, key_end - key_start));
    floor = at + 1;
    if (!keyed) continue;
    size_t value = at + 1;
    while (value < line.size() && line[value] == ' ')
      ++value;
    size_t end = value;
    if (value < line.size() && (line[value] == '"' || line[value] == '\'')) {
      // A quoted value runs to its closing quote, spaces and separators included.
      const size_t close = line.find(line[value], value + 1);
      ++value;
      end = close == std::string::npos ? line.size() : close;
    } else {
      while (end < line.size() && !EndsValue(line[end]))
        ++end;
    }
    if (end == value) continue;
    found.Add(value, end);
    at = end - 1;
    floor = end;
  }
  return found.Apply(line);
}

bool RedactHexRuns(std::string& line) {
  constexpr size_t kShortestKeyText = 32;
  Replacements found;
  for (size_t i = 0; i < line.size();) {
    if (!IsHex(line[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && IsHex(line[end]))
      ++end;
    if (end - i >= kShortestKeyText) found.Add(i, end);
    i = end;
  }
  return found.Apply(line);
}

}  // namespace

bool RedactSecrets(std::string& line) {
  const bool logins = RedactUrlLogins(line);
  const bool bare = RedactBareLogins(line);
  const bool items = RedactSecretItems(line);
  const bool hex = RedactHexRuns(line);
  return logins || bare || items || hex;
}

void LogWriteV(uint32_t channel, uint32_t format, uint32_t args, int32_t level) {
  vdk::guest::Enter<"LogWriteV">();
  const LogChannelRecord& record = At<LogChannelRecord>(channel);
  const uint32_t output = record.output;
  const uint32_t filter = record.filter;
  const uint32_t formatter = record.formatter;
  if (output == 0) return;
  if (filter != 0 && !CallMethod<bool(uint32_t, uint32_t, uint32_t, int32_t)>(
                         kLogFilterAcceptsSlot, filter, format, args, level))
    return;
  if (formatter == 0) return;

  vdk::guest::StackLocal<StackLine> stack;
  LineBuffer line(stack.address());
  WriteHead(channel, formatter, line, level);
  int32_t fitted = FormatMessage(formatter, line, format, args);
  for (uint32_t attempt = 1; fitted < 0 && attempt < kLogFormatAttempts; ++attempt) {
    if (!line.Double()) break;  // the allocator refused: the line as far as it was written
    WriteHead(channel, formatter, line, level);
    fitted = FormatMessage(formatter, line, format, args);
  }
  CallMethod<void(uint32_t, uint32_t, uint32_t)>(kLogFormatterTailSlot, formatter, line.address(),
                                                 line.size() - 2);

  std::string text = vdk::guest::ReadString(line.address(), line.size() - 1);
  RedactSecrets(text);
  vdk::guest::StackLocal<vdk::be_u32> string;
  collections::StringFromHostText(string.address(), text);
  std::fill(text.begin(), text.end(), '\0');
  CallMethod<void(uint32_t, uint32_t)>(kLogOutputWriteLineSlot, output, string.address());
  collections::SecretStringDestroy(string.address());
}

void LogFormat(uint32_t channel, uint32_t format, vdk::guest::VarArgs args) {
  vdk::guest::Enter<"LogFormat">();
  const vdk::guest::GuestVaList list = args.VaList();
  LogWriteV(channel, format, list.address(), 0);
}

void LogAtLevel(uint32_t channel, int32_t level, uint32_t format, uint32_t args) {
  vdk::guest::Enter<"LogAtLevel">();
  if (level >= 3 && level <= 5) {
    const uint64_t now = strings::CurrentTime();
    const uint32_t meter = level == 3   ? GetLevelMeter3()
                           : level == 4 ? GetLevelMeter4()
                                        : GetLevelMeter5();
    if (meter != 0) core_runtime::RateMeterAdd(meter, now, 1);
  }
  if (level >= static_cast<int32_t>(At<LogChannelRecord>(channel).threshold))
    LogWriteV(channel, format, args, level);
}

uint32_t LogChannelInit(uint32_t channel) {
  vdk::guest::Enter<"LogChannelInit">();
  LogChannelRecord& record = At<LogChannelRecord>(channel);
  record.table = kChannelClass.Table();
  record.output = NewMember(kOutputClass);
  record.formatter = NewMember(kFormatterClass);
  record.filter = 0;
  record.threshold = kLogChannelDefaultThreshold;
  record.flag = 0;
  GetLevelMeter3();
  GetLevelMeter4();
  GetLevelMeter5();
  return channel;
}

void LogChannelDestroy(uint32_t channel) {
  vdk::guest::Enter<"LogChannelDestroy">();
  LogChannelRecord& record = At<LogChannelRecord>(channel);
  DeleteMember(record.filter);
  DeleteMember(record.formatter);
  DeleteMember(record.output);
}

uint32_t LogChannelDelete(uint32_t channel, uint32_t flags) {
  vdk::guest::Enter<"LogChannelDelete">();
  LogChannelDestroy(channel);
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(channel, core_runtime::AllocationCategory::kObject);
  return channel;
}

void LogChannelLevelText(uint32_t, uint32_t buffer, uint32_t capacity, int32_t level) {
  vdk::guest::Enter<"LogChannelLevelText">();
  if (capacity == 0) return;
  const uint32_t length = TextLength(buffer, capacity - 1);
  vdk::guest::WriteString(buffer + length, std::to_string(level) + ": ", capacity - length);
}

void LogOutputWriteLine(uint32_t, uint32_t string) {
  vdk::guest::Enter<"LogOutputWriteLine">();
  const uint32_t chars = At<vdk::be_u32>(string);
  if (chars == 0) return;
  VDK_LOG_INFO(foundation::OnlineLog(), "{}", vdk::guest::ReadString(chars, kLongestOutputLine));
}

void LogFormatterDecoration(uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"LogFormatterDecoration">();
}

int32_t LogFormatterMessage(uint32_t, uint32_t buffer, uint32_t capacity, uint32_t format,
                            uint32_t args) {
  vdk::guest::Enter<"LogFormatterMessage">();
  if (capacity == 0) return -1;
  const uint32_t length = TextLength(buffer, capacity - 1);
  const uint32_t room = capacity - 1 - length;  // the terminator's place kept
  if (format == 0) return 0;
  int32_t written;
  if (args != 0) {
    written = vdk::crt::Vsnprintf(buffer + length, room, format, args);
  } else {
    vdk::guest::VarArgs none = vdk::guest::VarArgs::FromHost({});
    written = vdk::crt::FormatToBufferN(buffer + length, room, format, none);
  }
  if (written < 0 || static_cast<uint32_t>(written) >= room) {
    At<uint8_t>(buffer + capacity - 1) = 0;
    return written < 0 || static_cast<uint32_t>(written) > room ? -1 : written;
  }
  return written;
}

uint32_t LogMemberDelete(uint32_t member, uint32_t flags) {
  vdk::guest::Enter<"LogMemberDelete">();
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(member, core_runtime::AllocationCategory::kObject);
  return member;
}

uint32_t GetLevelMeter4() {
  vdk::guest::Enter<"GetLevelMeter4">();
  return g_level4_meter.Get([] { return BuildLevelMeter(kLevel4Name); });
}

uint32_t GetLevelMeter5() {
  vdk::guest::Enter<"GetLevelMeter5">();
  return g_level5_meter.Get([] { return BuildLevelMeter(kLevel5Name); });
}

VDK_GUEST_FUNCTION(kLogChannelDeleteEntry, LogChannelDelete);
VDK_GUEST_FUNCTION(kLogChannelLevelTextEntry, LogChannelLevelText);
VDK_GUEST_FUNCTION(kLogOutputDeleteEntry, LogMemberDelete);
VDK_GUEST_FUNCTION(kLogOutputWriteLineEntry, LogOutputWriteLine);
VDK_GUEST_FUNCTION(kLogFormatterDeleteEntry, LogMemberDelete);
VDK_GUEST_FUNCTION(kLogFormatterDecorationEntry, LogFormatterDecoration);
VDK_GUEST_FUNCTION(kLogFormatterMessageEntry, LogFormatterMessage);

}  // namespace tavo::online::shared_objects
