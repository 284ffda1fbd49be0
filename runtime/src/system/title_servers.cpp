// The title servers of the online service: the setting's list and the enumerator over it.
#include <vdkruntime/system/title_servers.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/services.h>

#include "system_log.h"

namespace vdk::system {

namespace {

// Turns the net_title_servers setting into a list of addresses with optional info text, and lets
// the guest enumerate it. ListedTitleServers reads the setting, calls ParseTitleServerList only
// when the text has changed, and returns a copy made under the lock. IsListedTitleServer searches
// such a copy, while CreateTitleServerEnumerator filters one and gives it to a
// TitleServerEnumerator, so later changes of the setting do not affect an enumeration already
// begun.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A dotted IPv4 address: four decimal parts of 1 to 3 digits, each at most 255.
bool ParseDottedAddress(std::string_view text, uint32_t& address) {
  uint32_t value = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return false;
      text.remove_prefix(1);
    }
    size_t digits = 0;
    uint32_t number = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      number = number * 10 + static_cast<uint32_t>(text[digits] - '0');
      // Stopping at the fourth digit also keeps the number far from overflowing, however long the
      // run of digits is.
      if (++digits > 3) return false;
    }
    if (digits == 0 || number > 255) return false;
    text.remove_prefix(digits);
    value = value << 8 | number;
  }
  if (!text.empty()) return false;
  // Written only on success; a refused text leaves the caller's value alone.
  address = value;
  return true;
}

// Printable ASCII without the list's own separators, so a second '=' in an entry makes the list
// invalid.
bool InfoCharacter(char c) {
  return c >= 0x20 && c <= 0x7E && c != ';' && c != '=';
}

// The setting's text last read and its servers, so each distinct text is parsed (and a bad one
// reported) once.
struct ParsedSetting {
  std::mutex mutex;
  // Tells a setting not read yet from one read as empty, since the text starts out empty too.
  bool read = false;
  std::string text;
  std::vector<ListedTitleServer> servers;
};
ParsedSetting& Parsed() {
  static ParsedSetting parsed;
  return parsed;
}

class TitleServerEnumerator final : public Enumerator {
 public:
  TitleServerEnumerator(std::vector<ListedTitleServer> servers, uint32_t limit)
      : servers_(std::move(servers)) {
    if (servers_.size() > limit) servers_.resize(limit);
  }
  uint32_t item_size() const override { return kTitleServerRecordSize; }
  // True only until the first call of Next, whatever that call returned.
  bool EmptyBatchSucceeds() override { return !handed_out_first_; }

  uint32_t Next(uint32_t buffer, uint32_t buffer_size) override {
    handed_out_first_ = true;
    // Only whole records are written. The caller must pass a buffer that can take them, as the
    // addresses are not checked here.
    const size_t fit = buffer_size / kTitleServerRecordSize;
    // next_ never passes the size, so the subtraction cannot wrap; at the end the count is 0.
    const size_t count = std::min(fit, servers_.size() - next_);
    for (size_t i = 0; i < count; ++i) {
      const ListedTitleServer& server = servers_[next_ + i];
      const uint32_t record = buffer + static_cast<uint32_t>(i) * kTitleServerRecordSize;
      *GuestPtr<be_u32>(record) = server.address;
      *GuestPtr<be_u32>(record + 4) = 0;
      // A record is the address, a zero word and the info text, padded with zeros to its full
      // field so that no old bytes stay in the buffer.
      for (uint32_t at = 0; at < kTitleServerInfoSize; ++at) {
        *guest::HostOf(record + 8 + at) =
            at < server.info.size() ? static_cast<uint8_t>(server.info[at]) : 0;
      }
    }
    next_ += count;
    return static_cast<uint32_t>(count);
  }

 private:
  std::vector<ListedTitleServer> servers_;
  size_t next_ = 0;
  bool handed_out_first_ = false;
};

}  // namespace

// Reads entries of the form address or address=info, separated by ';', with spaces around the
// parts ignored. One bad entry refuses the whole list and leaves the output empty. A blank text is
// a valid empty list.
bool ParseTitleServerList(std::string_view text, std::vector<ListedTitleServer>& servers) {
  servers.clear();
  std::vector<ListedTitleServer> parsed;
  while (!Trim(text).empty()) {
    const size_t end = text.find(';');
    const std::string_view entry = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (entry.empty()) return false;
    if (parsed.size() == kMaxListedTitleServers) return false;
    const size_t equals = entry.find('=');
    ListedTitleServer server;
    if (!ParseDottedAddress(Trim(entry.substr(0, equals)), server.address) || server.address == 0)
      return false;
    if (equals != std::string_view::npos) {
      const std::string_view info = Trim(entry.substr(equals + 1));
      if (info.size() > kMaxTitleServerInfo || !std::all_of(info.begin(), info.end(), InfoCharacter))
        return false;
      server.info = std::string(info);
    }
    parsed.push_back(std::move(server));
  }
  servers = std::move(parsed);
  return true;
}

std::vector<ListedTitleServer> ListedTitleServers() {
  const std::string text = cvar::Library().net_title_servers.Get();
  ParsedSetting& parsed = Parsed();
  std::lock_guard lock(parsed.mutex);
  if (!parsed.read || parsed.text != text) {
    // The text is remembered even when it fails to parse, which keeps the warning from repeating
    // on each call.
    parsed.read = true;
    parsed.text = text;
    if (!ParseTitleServerList(text, parsed.servers)) {
      VDK_LOG_WARN(UsersLog(),
                   "net_title_servers does not read as a list of servers: no title server listed");
    }
  }
  return parsed.servers;
}

bool IsListedTitleServer(uint32_t address) {
  const std::vector<ListedTitleServer> servers = ListedTitleServers();
  return address != 0 && std::any_of(servers.begin(), servers.end(), [address](const auto& s) {
           return s.address == address;
         });
}

uint32_t CreateTitleServerEnumerator(uint32_t filter, uint32_t item_count,
                                     GuestPtr<be_u32> buffer_size, GuestPtr<be_u32> handle) {
  if (!handle || !guest::Holds<be_u32>(handle.address())) return kErrorInvalidParameter;
  if (buffer_size && !guest::Holds<be_u32>(buffer_size.address())) return kErrorInvalidParameter;
  // The filter address is required; to ask for all servers the guest passes an empty string, not
  // null.
  if (item_count == 0 || item_count > kMaxTitleServerItems || filter == 0)
    return kErrorInvalidParameter;
  // The filter read byte by byte while it lies in guest memory, up to one past the longest.
  std::string name;
  for (uint32_t at = 0;; ++at) {
    if (!guest::Holds<uint8_t>(filter + at)) return kErrorInvalidParameter;
    const char c = static_cast<char>(*guest::HostOf(filter + at));
    if (c == '\0') break;
    if (name.size() == kMaxTitleServerFilter) return kErrorInvalidParameter;
    name.push_back(c);
  }
  std::vector<ListedTitleServer> servers = ListedTitleServers();
  if (!name.empty()) {
    // The info text must equal the filter exactly, including case.
    std::erase_if(servers, [&name](const ListedTitleServer& s) { return s.info != name; });
  }
  auto enumerator = std::make_shared<TitleServerEnumerator>(std::move(servers), item_count);
  const uint32_t value = kernel::HandleTable::Get().Insert(std::move(enumerator));
  if (value == 0) return kErrorNotSupported;
  // The size is for the number of items asked for, even when fewer servers match.
  if (buffer_size) *buffer_size = item_count * kTitleServerRecordSize;
  *handle = value;
  return kErrorSuccess;
}

}  // namespace vdk::system
