// The draw item's prepared instance: created for a draw item on its first submission, bound before
// each draw.
#pragma once

#include <cstdint>

namespace tavo::render::resources {

// Creates the draw item's instance into the output word (a guest address).
void CreateDrawInstance(uint32_t out, uint32_t draw_context, uint32_t context_word,
                        uint32_t draw_item);
// Binds the instance for drawing.
void BindDrawInstance(uint32_t instance, uint32_t draw_context, uint32_t context_word,
                      uint32_t draw_item);

}  // namespace tavo::render::resources
