// The movie shaders: the vertex shader of the movie quad and the two pixel shaders that convert
// a frame's Y, cR, cB (and A) planes to colour, compiled once through the run-time shader compile
// cache, and the shader-object creation the cache calls after a compile.
#pragma once

#include <cstdint>

#include "frontend/movie/movie_shaders_records.h"

namespace tavo::frontend::movie {

// Compiles each slot of kMovieShaderSet that is 0 (plain pixel, alpha pixel, vertex) through
// the static caches; a slot keeps 0 when its compile or its object creation failed. Each slot
// holds a reference of its own on the cache's object. Returns 1.
uint32_t CreateMovieShaders();
// Releases the slots' references (plain, alpha, vertex) and clears the slots.
void ReleaseMovieShaders();

// A shader object of code (a compiled blob): constant_table, when given, gets one reference more;
// without one, a table is asked of code. 0 when the object cannot be made or no table is had.
// The table reference is held until the object is disposed of.
uint32_t CreatePixelShaderObject(uint32_t code, uint32_t constant_table);
uint32_t CreateVertexShaderObject(uint32_t code, uint32_t constant_table);
// Drops the table reference held for shader and releases shader (nothing for 0).
void DisposeShaderObject(uint32_t shader);

}  // namespace tavo::frontend::movie
