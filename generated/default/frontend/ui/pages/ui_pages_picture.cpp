// The picture page (page 13): its background, one of 23 pictures in a frame of seven pieces, the
// hint, the caption and the picture's number.
#include <vdk/guest/frame.h>

#include "frontend/ui/pages/ui_pages_internal.h"
#include "render/geometry/geometry_api.h"

namespace tavo::frontend::ui {

namespace {

constexpr uint32_t kHintColour = 0xFFFCA12B;
constexpr uint32_t kCaptionColour = 0xFFFFF9CD;
constexpr uint32_t kHintEntry = 35;
constexpr uint32_t kCaptionEntry = 48;
constexpr uint32_t kPictureCount = 23;
constexpr uint8_t kPictureBlendMode = 2;

void DrawFramePiece(uint32_t piece) {
  pages::DrawPageSprite(pages::Constants().picture.frame[piece],
                        menus::kPictureFrameMaterials[piece]);
}

// A material not made (0) keeps its place in the drawing but gets no blend mode: there is no
// record to write it into.
void BlendStageZero(uint32_t material) {
  if (material == 0) return;
  render::geometry::SetMaterialStageBlendMode(material, 0, kPictureBlendMode);
}

}  // namespace

void DrawPicturePageBackground() {
  vdk::guest::Enter<"DrawPicturePageBackground">();
  const uint32_t background = *menus::kPicturePageBackgroundMaterial;
  BlendStageZero(background);
  pages::SetFullAlpha();
  pages::DrawPageSprite(pages::Constants().picture.background, background);
}

void DrawPicturePage() {
  vdk::guest::Enter<"DrawPicturePage">();
  const UiPageConstants& constants = pages::Constants();
  const PicturePageConstants& c = constants.picture;
  const uint32_t index = static_cast<uint32_t>(menus::kPictureIndex->get());
  if (index < kPictureCount) pages::DrawPageSprite(c.picture, menus::kPictureMaterials[index]);
  for (uint32_t piece : {2u, 3u, 4u}) {
    BlendStageZero(menus::kPictureFrameMaterials[piece]);
    render::passes::kSetRenderAlpha(static_cast<double>(static_cast<float>(c.frame_alpha)));
    DrawFramePiece(piece);
  }
  BlendStageZero(menus::kPictureFrameMaterials[0]);
  pages::SetFullAlpha();
  DrawFramePiece(0);
  for (uint32_t piece : {1u, 5u, 6u})
    DrawFramePiece(piece);

  vdk::guest::StackLocal<pages::LineBuffer> line;
  const UiPageFormats& f = constants.formats;
  pages::FormatLine(line, f.hint, {GetFrontEndText(kHintEntry)});
  DrawUiText(line.address(), kHintColour, c.hint.x, c.hint.y);
  pages::FormatLine(line, f.picture_caption, {GetFrontEndText(kCaptionEntry)});
  DrawUiText(line.address(), kCaptionColour, c.caption.x, c.caption.y);
  pages::FormatLine(line, f.picture_number, {static_cast<int32_t>(index + 1)});
  DrawUiText(line.address(), kCaptionColour, c.number.x, c.number.y);
}

}  // namespace tavo::frontend::ui
