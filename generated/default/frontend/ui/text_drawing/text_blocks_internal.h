// What the text block, box and backdrop files share: checked reads of a text's characters, the
// block prefix's number, and the backdrop drawn from a range-tracking pass.
#pragma once

#include <cstdint>

namespace tavo::frontend::ui {

// The character at a text address; 0 where guest memory holds none, so that a text running into
// memory that is not there ends as if terminated.
uint8_t TextByte(uint32_t address);
// The decimal integer from first up to end (white space, a sign and digits, as the C library's
// integer scan reads them), saturating at the 32-bit limits; fallback when there is no digit.
int32_t ScanBlockAdvanceCap(uint32_t first, uint32_t end, int32_t fallback);

// The backdrop of a descriptor on a view: the text run once with range tracking on from its
// position (a fraction of the two extents), then the black rectangle over what it covered,
// widened by the margin. The text itself is not drawn.
void DrawTextBackdrop(uint32_t view, uint32_t descriptor, float extent_x, float extent_y);

}  // namespace tavo::frontend::ui
