// The asset folder the image readers search.
#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"

namespace tavo::frontend::movie {

uint32_t GetAssetFolderPath() {
  vdk::guest::Enter<"GetAssetFolderPath">();
  return kAssetFolderPath;
}

}  // namespace tavo::frontend::movie
