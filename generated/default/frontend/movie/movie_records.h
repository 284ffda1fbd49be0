// The movie module's records and words: one include line per topic records header.
#pragma once

#include "frontend/movie/movie_path_records.h"
#include "frontend/movie/movie_request_records.h"
#include "frontend/movie/movie_settings_records.h"
#include "frontend/movie/movie_volume_records.h"
#include "frontend/movie/shader_compile_cache_records.h"
#include "frontend/movie/movie_shaders_records.h"
#include "frontend/movie/subtitle_records.h"
#include "frontend/movie/subtitle_overlay_records.h"
#include "frontend/movie/subtitle_file_records.h"
#include "frontend/movie/movie_player_records.h"
#include "frontend/movie/movie_drawing_records.h"
#include "frontend/movie/movie_frame_records.h"
