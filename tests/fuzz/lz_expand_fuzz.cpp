// The LZ codec's expander (method 1 of the file packer) on any file: it ends at the end of the
// file, writes at most 17 bytes per 17 bits read (a match item), keeps inside its window and
// frees what it opened, with the guest heap in checking mode.
#include "codec_fuzz_world.h"
#include "script/codecs/codecs_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavo::fuzz::CodecWorld world;
  const uintmax_t written = world.Unpack(data, size, tavo::script::codecs::kMethodLz);
  tavo::fuzz::FuzzCheck(written <= 8 * uintmax_t{size}, "at most a byte per bit read");
  return 0;
}
