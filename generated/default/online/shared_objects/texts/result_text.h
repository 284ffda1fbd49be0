// The text form of a FrameworkResult: "result <code in the alternate form>", and with a
// location " at <location>, line <line>)" (the line in the destination builder's own number
// form). Appended to a TextBuilder, or made into a FrameworkString.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavo::online::shared_objects {

// The texts around the code, the location and the line.
inline constexpr std::string_view kResultTextLabel = "result ";  // before the code
inline constexpr std::string_view kResultTextAt = " (at ";       // before the location
inline constexpr std::string_view kResultTextLine = ", line ";   // before the line
inline constexpr std::string_view kResultTextClose = ")";        // after the line

// The label and the code (always in the alternate form, written in a builder of its own so the
// destination's alternate-form switch is left as it was); with a location, the location text and
// the line through TextBuilderAppendIntegerAlt in the destination's current form. `result` is the
// address of a FrameworkResult. Returns the builder. Alias: FormatResultText.
uint32_t TextBuilderAppendResult(uint32_t builder, uint32_t result);
inline constexpr auto FormatResultText = &TextBuilderAppendResult;

// The string at `text` (holding a text or null) replaced by the result's text form, built in a
// fresh builder (alternate form off, so the line is in the plain form); its old block is freed.
// Also the record base's FormatResultText (result, out string), which answers true.
void ResultToText(uint32_t result, uint32_t text);

}  // namespace tavo::online::shared_objects
