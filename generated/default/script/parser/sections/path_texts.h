// Section path and directory texts: taking a section full name apart and putting one together,
// cutting a path into its registered search directory part and the rest, and turning slashes into
// backslashes. Outputs are caller buffers; a 0 output is skipped.
#pragma once

#include <cstdint>

namespace tavo::script::parser {

// full name "parent^type:qualifier" into its three parts.
void SplitSectionPath(uint32_t full_name, uint32_t parent_out, uint32_t type_out,
                      uint32_t qualifier_out);
// out = parent (when not 0) + "^" + type + (":" + qualifier when not 0 and not empty).
void JoinSectionPath(uint32_t out, uint32_t parent, uint32_t type, uint32_t qualifier);
// The leading run of registered search directories of path into dir_out, the rest into rest_out.
void SplitSearchDirectoryPrefix(uint32_t path, uint32_t dir_out, uint32_t rest_out);
// Every slash of a and then of b becomes a backslash.
void ConvertSlashesToBackslashes(uint32_t a, uint32_t b);

}  // namespace tavo::script::parser
