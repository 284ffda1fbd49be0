// The block dictionary codec's expander (method 2 of the file packer) on any file: it ends at
// the end of the file, writes at most the 8 bytes of a block per coded value read, keeps inside
// its dictionary and block and frees what it opened, with the guest heap in checking mode.
#include "codec_fuzz_world.h"
#include "script/codecs/codecs_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavo::fuzz::CodecWorld world;
  const uintmax_t written = world.Unpack(data, size, tavo::script::codecs::kMethodBlock);
  tavo::fuzz::FuzzCheck(written <= 8 * uintmax_t{size}, "at most a block per value read");
  return 0;
}
