// Key pair texts and hexadecimal byte texts from hostile input: the input's first byte splits the
// rest into an id text and a key text, each planted terminated in a block of exactly its size in
// the checking heap. A pair registers exactly when its texts are 16 and 32 hexadecimal digits,
// with the bytes a reference decoder gives; the release takes exactly what was listed. The key
// text as a byte array's hexadecimal text gives one byte per pair of characters by the array's own
// digit rule. Nothing is read past a text's terminator, nothing written past a block.
#include <cstdint>
#include <optional>
#include <vector>

#include <vdk/guest/guest.h>

#include "fuzz_quiet.h"
#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/strings/crypto/registered_keys.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace cr = tavo::online::core_runtime;
namespace st = tavo::online::strings;

// The bytes of a text of exactly `digits` hexadecimal digits (either case), else nothing.
std::optional<std::vector<uint8_t>> ReferenceKeyBytes(const std::vector<uint8_t>& text,
                                                      size_t digits) {
  if (text.size() != digits) return std::nullopt;
  std::vector<uint8_t> bytes;
  auto value = [](uint8_t c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < digits; i += 2) {
    const int high = value(text[i]);
    const int low = value(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

// The text up to the input's first zero byte, as the planted C text reads.
std::vector<uint8_t> CText(const uint8_t* bytes, size_t length) {
  std::vector<uint8_t> text;
  for (size_t i = 0; i < length && bytes[i] != 0; ++i)
    text.push_back(bytes[i]);
  return text;
}

class OnlineKeyTextsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineKeyTextsWorld() {
    tavo::fuzz::QuietLogs();
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    st::SetKeyRegistrationSwitch(0);  // listed only: the platform is not started here
    // The byte array's class table is made once, in a run that is not counted.
    blocks_.Begin();
    const uint32_t array = blocks_.Block(sizeof(cr::ByteArrayRecord));
    cr::ByteArrayInit(array);
    cr::ByteArrayDestroy(array);
    blocks_.End(false);
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    if (size < 1) {
      blocks_.End();
      return;
    }
    const size_t id_length = data[0] <= size - 1 ? data[0] : size - 1;
    const uint8_t* id = data + 1;
    const uint8_t* key = id + id_length;
    const size_t key_length = size - 1 - id_length;
    const uint32_t id_text = tavo::fuzz::PlantText(blocks_, id, static_cast<uint32_t>(id_length));
    const uint32_t key_text =
        tavo::fuzz::PlantText(blocks_, key, static_cast<uint32_t>(key_length));

    const auto id_bytes = ReferenceKeyBytes(CText(id, id_length), st::kKeyIdDigits);
    const auto key_bytes = ReferenceKeyBytes(CText(key, key_length), st::kKeyDigits);
    const bool sound = id_bytes && key_bytes;
    const uint32_t registered = st::RegisterKeyPairFromHex(id_text, key_text);
    FuzzCheck(registered == (sound ? 1u : 0u), "exactly full-length hexadecimal texts register");
    FuzzCheck(st::RegisteredKeyPairCount() == (sound ? 1u : 0u), "one pair listed when sound");
    if (sound) {
      const uint32_t listed_id = st::FirstRegisteredKeyId();
      const uint32_t listed_key = st::FirstRegisteredKey();
      for (uint32_t i = 0; i < 8; ++i) {
        FuzzCheck(vdk::guest::At<uint8_t>(listed_id + i) == (*id_bytes)[i], "the id's bytes");
      }
      for (uint32_t i = 0; i < 16; ++i) {
        FuzzCheck(vdk::guest::At<uint8_t>(listed_key + i) == (*key_bytes)[i], "the key's bytes");
      }
    }
    FuzzCheck(st::UnregisterAllKeyPairs() == (sound ? 1u : 0u),
              "the release takes what was listed");
    FuzzCheck(st::RegisteredKeyPairCount() == 0, "nothing left listed");

    // The key text as a byte array's hexadecimal text.
    const std::vector<uint8_t> text = CText(key, key_length);
    const uint32_t string = blocks_.Block(4);
    vdk::guest::At<vdk::be_u32>(string) = key_text;
    const uint32_t array = blocks_.Block(sizeof(cr::ByteArrayRecord));
    cr::ByteArrayFromHexText(array, string);
    const auto& record = vdk::guest::At<cr::ByteArrayRecord>(array);
    FuzzCheck(cr::ByteArrayLength(record) == text.size() / 2, "one byte per pair of characters");
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      auto nibble = [](uint8_t c) { return c >= '0' && c <= '9' ? c - 48u : c - 87u; };
      const auto expected = static_cast<uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1]));
      FuzzCheck(vdk::guest::At<uint8_t>(record.first + static_cast<uint32_t>(i / 2)) == expected,
                "the array's digit rule");
    }
    cr::ByteArrayDestroy(array);
    blocks_.End();
  }

 private:
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineKeyTextsWorld>(data, size);
}
