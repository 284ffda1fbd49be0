// The movie shaders' records: the three shader slots and the HLSL texts they are compiled from.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::movie {

// The three movie shaders (0 while not made).
struct MovieShaderSet {
  vdk::be_u32 plain_pixel_shader;  // +0 samplers 0 to 2: Y, cR, cB
  vdk::be_u32 alpha_pixel_shader;  // +4 samplers 0 to 3: Y, cR, cB, A
  vdk::be_u32 vertex_shader;       // +8 the screen quad
};
VDK_RECORD_SIZE(MovieShaderSet, 12);

inline constexpr vdk::GuestPtr<MovieShaderSet> kMovieShaderSet{placed::kMovieShaderGlobals.first};
static_assert(sizeof(MovieShaderSet) <= placed::kMovieShaderGlobals.size);

// ---- Texts of the image (their address is not known): the entry function's name and the three
// ---- sources.

inline constexpr char kMovieShaderEntry[] = "main";

// The quad: position (x, y, z) and one texture coordinate in. The position out is the position
// (w = 1) dotted with c0, c1 and c2 (w = 1); c3.w, the opacity, goes out as the colour's alpha.
inline constexpr char kMovieVertexShaderText[] =
    "float4 c[4] : register(c0);\n"
    "struct Out { float4 position : POSITION; float2 uv : TEXCOORD0; float4 tint : COLOR0; };\n"
    "Out main(float3 position : POSITION, float2 uv : TEXCOORD0)\n"
    "{\n"
    "  float4 p = float4(position, 1);\n"
    "  Out o;\n"
    "  o.position = float4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1);\n"
    "  o.uv = uv;\n"
    "  o.tint = float4(1, 1, 1, c[3].w);\n"
    "  return o;\n"
    "}\n";

// Y, cR and cB (studio range, ITU-R BT.601) to colour; alpha is the opacity.
inline constexpr char kMoviePlainPixelShaderText[] =
    "sampler2D Y : register(s0);\n"
    "sampler2D Cr : register(s1);\n"
    "sampler2D Cb : register(s2);\n"
    "float4 main(float2 uv : TEXCOORD0, float4 tint : COLOR0) : COLOR\n"
    "{\n"
    "  float y = 1.164 * (tex2D(Y, uv).x - 0.0625);\n"
    "  float cr = tex2D(Cr, uv).x - 0.5;\n"
    "  float cb = tex2D(Cb, uv).x - 0.5;\n"
    "  return float4(y + 1.596 * cr, y - 0.813 * cr - 0.391 * cb, y + 2.018 * cb, tint.w);\n"
    "}\n";

// The same, with alpha from the A plane times the opacity.
inline constexpr char kMovieAlphaPixelShaderText[] =
    "sampler2D Y : register(s0);\n"
    "sampler2D Cr : register(s1);\n"
    "sampler2D Cb : register(s2);\n"
    "sampler2D A : register(s3);\n"
    "float4 main(float2 uv : TEXCOORD0, float4 tint : COLOR0) : COLOR\n"
    "{\n"
    "  float y = 1.164 * (tex2D(Y, uv).x - 0.0625);\n"
    "  float cr = tex2D(Cr, uv).x - 0.5;\n"
    "  float cb = tex2D(Cb, uv).x - 0.5;\n"
    "  float a = tex2D(A, uv).x * tint.w;\n"
    "  return float4(y + 1.596 * cr, y - 0.813 * cr - 0.391 * cb, y + 2.018 * cb, a);\n"
    "}\n";

}  // namespace tavo::frontend::movie
