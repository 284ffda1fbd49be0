// The texture and auxiliary directories, built once from the data path and a directory name, and
// the texture file names formatted from the first.
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "frontend/movie/movie_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/texture_directory_records.h"

namespace tavo::render::passes {

namespace {

// The prefix formatted into the directory, the name appended, then one trailing separator
// dropped; every step kept inside the directory's capacity.
void BuildDirectory(uint32_t directory, uint32_t name, bool test_data_path) {
  const uint32_t data_path = frontend::movie::kGetDataPathBuffer();
  if (test_data_path && vdk::crt::Strstr(name, data_path) != 0) {
    vdk::crt::Snprintf(directory, kDirectoryCapacity, kNoPrefixFormat, {});
  } else {
    vdk::crt::Snprintf(directory, kDirectoryCapacity, kDataPathFormat, {data_path});
  }
  std::string text = vdk::guest::ReadString(directory, kDirectoryCapacity - 1);
  text += vdk::guest::ReadString(name, kDirectoryCapacity - 1);
  if (text.size() > kDirectoryCapacity - 1) text.resize(kDirectoryCapacity - 1);
  if (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  vdk::guest::WriteString(directory, text, kDirectoryCapacity);
}

}  // namespace

// Without a name there is nothing to build: the directory stays unbuilt for a later call.
void InitTextureDirectory(uint32_t name) {
  vdk::guest::Enter(kInitTextureDirectory);
  if (*kTextureDirectoryBuilt != 0 || name == 0) return;
  BuildDirectory(kTextureDirectory, name, /*test_data_path=*/true);
  *kTextureDirectoryBuilt = 1;
}
VDK_GUEST_FUNCTION(kInitTextureDirectory, InitTextureDirectory);

void InitAuxiliaryDirectory(uint32_t name) {
  vdk::guest::Enter(kInitAuxiliaryDirectory);
  if (*kAuxiliaryDirectoryBuilt != 0 || name == 0) return;
  BuildDirectory(kAuxiliaryDirectory, name, /*test_data_path=*/false);
  *kAuxiliaryDirectoryBuilt = 1;
}
VDK_GUEST_FUNCTION(kInitAuxiliaryDirectory, InitAuxiliaryDirectory);

uint32_t GetRenderScratchBuffer() {
  vdk::guest::Enter(kGetRenderScratchBuffer);
  return kTextureDirectory;
}
VDK_GUEST_FUNCTION(kGetRenderScratchBuffer, GetRenderScratchBuffer);

// The output is a path buffer: at most kDirectoryCapacity bytes are written, none without one.
uint32_t BuildTextureFilePath(uint32_t name, uint32_t out) {
  vdk::guest::Enter(kBuildTextureFilePath);
  if (out == 0) return 1;
  const int32_t written =
      vdk::crt::Snprintf(out, kDirectoryCapacity, kTexturePathFormat, {kTextureDirectory, name});
  if (written < 0 || written >= static_cast<int32_t>(kDirectoryCapacity))
    vdk::guest::At<vdk::be_u8>(out + kDirectoryCapacity - 1) = 0;
  return 1;
}
VDK_GUEST_FUNCTION(kBuildTextureFilePath, BuildTextureFilePath);

}  // namespace tavo::render::passes
