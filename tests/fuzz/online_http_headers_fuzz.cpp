// Response header lines from hostile input through the header-line callback: the first three bytes
// set the bounds (the longest line, the most lines, the most bytes), then each line is a length
// byte and that many bytes, planted in a block of exactly its size in the checking heap and
// handed over as size x count in one of three splits. Every answer and the kept lines are checked
// against a host model: a line ends in LF or CR LF (dropped) or in neither (kept whole), the blank
// line is not kept, a line or a count or a sum past its bound is refused, and a kept line reads to
// its first zero byte as a C text does. Nothing is read past a line, nothing written past a block.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>

#include "fuzz_quiet.h"
#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/connections/http/http_requests.h"
#include "online/containers/container_allocator.h"
#include "online/strings/strings_container_records.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace con = tavo::online::connections;

struct Model {
  con::HttpResponseLimits limits;
  std::vector<std::string> kept;
  uint64_t bytes = 0;

  // The callback's answer for the line's bytes, the model's lines updated.
  uint32_t Take(const std::string& line) {
    const uint64_t n = line.size();
    if (n > uint64_t{limits.header_line_bytes} + 2) return 0;
    size_t length = line.size();
    if (length > 0 && line[length - 1] == '\n') {
      --length;
      if (length > 0 && line[length - 1] == '\r') --length;
    }
    if (length == 0) return static_cast<uint32_t>(n);
    if (length > limits.header_line_bytes) return 0;
    if (kept.size() >= limits.header_lines) return 0;
    if (bytes + length > limits.header_bytes) return 0;
    // Kept as a C text: up to its first zero byte.
    const std::string text = line.substr(0, length).c_str();
    kept.push_back(text);
    bytes += text.size();
    return static_cast<uint32_t>(n);
  }
};

class OnlineHttpHeadersWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineHttpHeadersWorld() {
    tavo::fuzz::QuietLogs();
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    if (size < 3) {
      blocks_.End();
      return;
    }
    Model model;
    model.limits = {static_cast<uint32_t>(data[0] % 64 + 1),
                    static_cast<uint32_t>(data[1] % 16 + 1), static_cast<uint32_t>(data[2] + 1), 0};
    con::SetHttpResponseLimits(model.limits);
    const uint32_t lines = blocks_.Block(sizeof(tavo::online::strings::Vector));
    for (uint32_t i = 0; i < 12; ++i)
      vdk::guest::At<uint8_t>(lines + i) = 0;
    size_t at = 3;
    while (at < size) {
      const uint8_t head = data[at++];
      const size_t length = std::min<size_t>(head & 0x3F, size - at);
      const std::string line(reinterpret_cast<const char*>(data + at), length);
      at += length;
      const uint32_t block = blocks_.Block(static_cast<uint32_t>(length));
      for (size_t i = 0; i < length; ++i)
        vdk::guest::At<uint8_t>(block + static_cast<uint32_t>(i)) = data[at - length + i];
      // The split of the byte count: 1 x n, n x 1, or (for an even n) 2 x n/2.
      uint32_t item = 1;
      uint32_t count = static_cast<uint32_t>(length);
      if ((head >> 6) == 1) std::swap(item, count);
      if ((head >> 6) == 2 && length % 2 == 0 && length > 0) {
        item = 2;
        count = static_cast<uint32_t>(length / 2);
      }
      const uint32_t expected = model.Take(line);
      FuzzCheck(con::HttpCollectHeaderLine(block, item, count, lines) == expected,
                "the answer of the model");
    }
    const auto& vector = vdk::guest::At<tavo::online::strings::Vector>(lines);
    const uint32_t first = vector.first;
    FuzzCheck((vector.last - first) / 4 == model.kept.size(), "the model's count of lines");
    for (size_t i = 0; i < model.kept.size(); ++i) {
      const uint32_t chars = vdk::guest::At<vdk::be_u32>(first + 4 * static_cast<uint32_t>(i));
      std::string text;
      for (uint32_t c = chars; vdk::guest::At<uint8_t>(c) != 0; ++c)
        text.push_back(static_cast<char>(vdk::guest::At<uint8_t>(c)));
      FuzzCheck(text == model.kept[i], "the model's line");
    }
    con::ClearHttpHeaderLines(lines);
    tavo::online::containers::ContainerVectorRelease(lines);
    blocks_.End();
  }

 private:
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineHttpHeadersWorld>(data, size);
}
