// The container member search on any file, for a named member, the first of the default type and
// a path too long for its buffers: it ends, reports an offset inside the file (the file then
// positioned there) or 0, and closes what it opened.
#include <cstddef>
#include <cstdint>
#include <string>

#include <vdkruntime/files/stdio.h>

#include "image_fuzz_world.h"

namespace image = tavo::resource::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavo::fuzz::ImageWorld world;
  using tavo::fuzz::FuzzCheck;
  world.AsFile("in.bin", data, size);
  const uint32_t offset_cell = world.Text(10, "");
  const vdk::GuestPtr<vdk::be_u32> offset(offset_cell);
  // The member name is the input's first bytes, up to its first zero (at most 300).
  std::string name;
  for (size_t i = 0; i < size && i < 300 && data[i] != 0; ++i)
    name.push_back(static_cast<char>(data[i]));
  for (const std::string& path :
       {std::string("font.txt@z:\\in.bin"), std::string("z:\\in.bin"), name + "@z:\\in.bin"}) {
    const uint32_t file = image::OpenContainerMember(world.Text(0, path), offset);
    if (file == 0) continue;
    FuzzCheck(*offset <= size, "the member's data starts inside the file");
    FuzzCheck(vdk::files::Ftell(file) == static_cast<int32_t>(*offset), "positioned at the data");
    vdk::files::Fclose(file);
  }
  world.CheckAfterRun();
  return 0;
}
