// The loading screen's images: the selected image set's picture and rectangle, the background
// and the progress bar, loaded from the data root, and the constant parts of the vertex array.
#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/texture_files.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/loading_screen/loading_screen_records.h"

namespace tavo::render::core {

namespace {

constexpr uint32_t kPathCapacity = 260;

// The image sets (by number): the picture's file and its rectangle in pixels. The file names
// follow the data root, which ends without a separator (as in every path the engine composes from
// it), so each starts with one.
struct ImageSet {
  const char* file;
  float x, y, width, height;
};
constexpr ImageSet kImageSets[kLoadingImageSets] = {
    {"\\loading\\image0.dds", 320.0f, 160.0f, 640.0f, 320.0f},
    {"\\loading\\image1.dds", 320.0f, 160.0f, 640.0f, 320.0f},
    {"\\loading\\image2.dds", 320.0f, 160.0f, 640.0f, 320.0f},
    {"\\loading\\image3.dds", 320.0f, 160.0f, 640.0f, 320.0f},
    {"\\loading\\image4.dds", 320.0f, 160.0f, 640.0f, 320.0f},
};
constexpr char kBackgroundFile[] = "\\loading\\background.dds";
constexpr char kBarFile[] = "\\loading\\bar.dds";

// The data root followed by name in a guest frame, for the texture loader; address 0 when the
// path would not fit.
class RootedPath {
 public:
  explicit RootedPath(const char* name) : frame_(kPathCapacity) {
    frontend::movie::kCopyDataRootPath(frame_.locals());
    const std::string path = vdk::guest::ReadString(frame_.locals(), kPathCapacity) + name;
    if (path.size() < kPathCapacity) {
      vdk::guest::WriteString(frame_.locals(), path, kPathCapacity);
      address_ = frame_.locals();
    }
  }
  uint32_t address() const { return address_; }

 private:
  vdk::guest::StackFrame frame_;
  uint32_t address_ = 0;
};

void LoadTexture(uint32_t path, vdk::be_u32& texture) {
  if (path == 0) return;
  vdk::graphics::CreateTextureFromFile(*kRenderDevice, path,
                                       vdk::guest::AddressOf(&texture));
}

}  // namespace

void LoadLoadingScreenImageSet(uint32_t set) {
  vdk::guest::Enter<"LoadLoadingScreenImageSet">();
  if (set >= kLoadingImageSets) return;  // only the five sets exist
  const ImageSet& image = kImageSets[set];
  RootedPath path(image.file);
  LoadingRect& rect = kLoadingScreen->image_rect;
  rect.x = image.x;
  rect.y = image.y;
  rect.width = image.width;
  rect.height = image.height;
  LoadLoadingScreenTextures(path.address());
}

void LoadLoadingScreenTextures(uint32_t path) {
  vdk::guest::Enter<"LoadLoadingScreenTextures">();
  if (path == 0) return;
  RootedPath background(kBackgroundFile);
  RootedPath bar(kBarFile);
  LoadingScreenState& screen = *kLoadingScreen;
  LoadTexture(path, screen.image_texture);
  LoadTexture(background.address(), screen.background_texture);
  LoadTexture(bar.address(), screen.bar_texture);
  const uint32_t device = *kRenderDevice;
  if (device != 0)
    vdk::graphics::SetRenderTarget(device, 0, kRenderDeviceGlobals->frame_render_target_surface);
  if (screen.image_texture == 0) {
    engine::game::kShowFatalFileError(0);  // the fatal error screen: it does not return
    return;
  }
  constexpr float kU[4] = {kLoadingCornerLow, kLoadingCornerHigh, kLoadingCornerHigh,
                           kLoadingCornerLow};
  constexpr float kV[4] = {kLoadingCornerLow, kLoadingCornerLow, kLoadingCornerHigh,
                           kLoadingCornerHigh};
  for (uint32_t i = 0; i < 4; ++i) {
    LoadingVertex& vertex = screen.vertices[i];
    vertex.z = kLoadingCornerLow;
    vertex.w = kLoadingVertexW;
    vertex.colour = kLoadingVertexColour;
    vertex.u = kU[i];
    vertex.v = kV[i];
  }
}

}  // namespace tavo::render::core
