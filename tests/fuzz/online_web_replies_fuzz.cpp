// The list request's reply readers on random input: the input's first two bytes are an HTTP
// status (little-endian), the rest the reply body's text. The map reader must answer 0 exactly
// when the text is a JSON array whose every element gave the map a distinct name, -1 with the map
// left empty for a text cJSON refuses or that is not an array; the reply reader must replace a
// target map's names with the answer's exactly when the map reader answers 0 and leave the target
// as it was otherwise; the outcome of the status must be one of the web request codes or
// the success; every block of the run goes back.
#include <cstdint>
#include <set>
#include <string>

#include <cjson/cJSON.h>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_target.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/remote_calls/web_requests/web_request_tasks.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace rc = tavo::online::remote_calls;

constexpr size_t kHeaderBytes = 2;

class OnlineWebRepliesWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineWebRepliesWorld() {
    static constexpr uint8_t kWarmUp[] = "\xC8\x00[{\"name\":\"a\",\"items\":[\"b\"]}]";
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp) - 1); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Reply(d, n); });
  }

 private:
  void Reply(const uint8_t* data, size_t size) {
    const uint32_t status = uint32_t{data[0]} | uint32_t{data[1]} << 8;
    // The body as the text sink keeps it: up to its first zero byte.
    std::string body(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);
    body.resize(body.find('\0') == std::string::npos ? body.size() : body.find('\0'));
    const uint32_t text = blocks_.Block(static_cast<uint32_t>(body.size()) + 1);
    for (uint32_t i = 0; i < body.size(); ++i)
      vdk::mem::Store8(base(), text + i, static_cast<uint8_t>(body[i]));
    vdk::mem::Store8(base(), text + static_cast<uint32_t>(body.size()), 0);

    // What cJSON makes of the text.
    cJSON* document = cJSON_ParseWithLength(body.data(), body.size());
    const bool array = document != nullptr && cJSON_IsArray(document);
    const int elements = array ? cJSON_GetArraySize(document) : 0;
    cJSON_Delete(document);

    const uint32_t map = blocks_.Block(8);
    FuzzCheck(rc::StringListMapInit(map), "a map");
    const int32_t read = rc::ParseStringListMap(text, map);
    const uint32_t names = vdk::guest::At<vdk::be_u32>(map + 4);
    FuzzCheck(read == 0 || read == -1, "0 or -1");
    if (!array) FuzzCheck(read == -1 && names == 0, "a refused text leaves the map empty");
    if (read == 0) FuzzCheck(names == static_cast<uint32_t>(elements), "one name per element");
    FuzzCheck(names <= static_cast<uint32_t>(elements), "no more names than elements");
    rc::StringListMapDestroy(map);

    // The reply reader into a bare map that already holds one name: a whole answer replaces it,
    // anything else leaves the map as it was.
    const uint32_t string = blocks_.Block(4);
    vdk::guest::At<vdk::be_u32>(string) = text;
    const uint32_t target = blocks_.Block(8);
    FuzzCheck(rc::StringListMapInit(target), "a target map");
    static constexpr char kEarlier[] = R"([{"name":"earlier","items":["x"]}])";
    const uint32_t earlier = blocks_.Block(sizeof(kEarlier));
    for (uint32_t i = 0; i < sizeof(kEarlier); ++i)
      vdk::mem::Store8(base(), earlier + i, static_cast<uint8_t>(kEarlier[i]));
    FuzzCheck(rc::ParseStringListMap(earlier, target) == 0, "the earlier name");
    const uint32_t head = vdk::guest::At<vdk::be_u32>(target);
    const int32_t parsed = rc::ParseStringListReply(string, target);
    FuzzCheck((parsed == -1) == (read == -1), "the reply reads as the map does");
    const uint32_t held = vdk::guest::At<vdk::be_u32>(target + 4);
    if (parsed == -1) {
      FuzzCheck(vdk::guest::At<vdk::be_u32>(target) == head && held == 1 &&
                    rc::StringListMapFind(target, "earlier") != 0,
                "a refused answer leaves the target as it was");
    } else {
      FuzzCheck(held == static_cast<uint32_t>(parsed) && held == names, "the answer's names");
    }
    const bool holds = held != 0;
    const uint32_t outcome = rc::WebReplyOutcome(status, parsed != -1, holds);
    static const std::set<uint32_t> kOutcomes = {0,          0x800A0003, 0x800A0004, 0x800A0005,
                                                 0x800A0006, 0x800A0008};
    FuzzCheck(kOutcomes.count(outcome) == 1, "a web request outcome");
    FuzzCheck((outcome == 0) == (status == 200 && parsed > 0), "success needs 200 and data");
    rc::StringListMapDestroy(target);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineWebRepliesWorld>(data, size);
}
