// Script references: a file path, optionally a caret and a section part. A file-name part that
// starts with an asterisk stands for the file being analysed.
#pragma once

#include <cstdint>

namespace tavo::script::parser {

// Rewrites the path text in place (capacity bytes): a file-name part starting with '*' becomes
// the name of the innermost level's file, with the path's extension put in place of its own
// unless the file-name part is kKeepExtensionMarker or the extension is empty. Without a current
// file the path stays. A path without a terminator inside capacity, or a result that does not
// fit, raises an error.
void ExpandScriptPath(uint32_t path, uint32_t capacity);

// Splits a reference at its first caret: the expanded path into path; into full the expanded
// path, the caret and the section part, or an empty text when there is no caret. Both buffers
// hold kPathTextSize bytes; the reference is not written. A reference or result that does not
// fit raises an error.
void SplitScriptReference(uint32_t reference, uint32_t path, uint32_t full);

}  // namespace tavo::script::parser
