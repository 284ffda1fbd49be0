// The title-server setting's text from random bytes: a text either reads whole or lists no
// server; what it lists keeps the bounds (at most 32 servers, no address 0, names of printable
// ASCII without ';' or '=', at most 199 characters), and the list written back in the setting's
// own form reads to the same servers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vdkruntime/system/title_servers.h>

#include "fuzz_quiet.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace sys = vdk::system;

std::string Dotted(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo::fuzz::QuietLogs();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<sys::ListedTitleServer> servers{{1, "left over"}};
  const bool read = sys::ParseTitleServerList(text, servers);
  if (!read) {
    FuzzCheck(servers.empty(), "a text that does not read lists no server");
    return 0;
  }
  FuzzCheck(servers.size() <= sys::kMaxListedTitleServers, "at most 32 servers");
  std::string again;
  for (const sys::ListedTitleServer& server : servers) {
    FuzzCheck(server.address != 0, "no server at 0.0.0.0");
    FuzzCheck(server.info.size() <= sys::kMaxTitleServerInfo, "a name of at most 199 characters");
    for (const char c : server.info)
      FuzzCheck(c >= 0x20 && c <= 0x7E && c != ';' && c != '=', "a name of printable ASCII");
    again += Dotted(server.address) + "=" + server.info + ";";
  }
  std::vector<sys::ListedTitleServer> reread;
  FuzzCheck(sys::ParseTitleServerList(again, reread), "the list written back reads");
  FuzzCheck(reread.size() == servers.size(), "the same number of servers");
  for (size_t i = 0; i < servers.size(); ++i) {
    FuzzCheck(reread[i].address == servers[i].address, "the same addresses");
    FuzzCheck(reread[i].info == servers[i].info, "the same names");
  }
  return 0;
}
