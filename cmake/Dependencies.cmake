# Debian packages the build links against (installed by scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(tomlplusplus REQUIRED)
find_package(nlohmann_json REQUIRED)
# zlib: the online framework's payload codec (libpng needs it too).
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(SDL2 REQUIRED)
# libcurl: the online framework's HTTP transfers (the game links it).
find_package(CURL REQUIRED)
# cJSON: the online framework's JSON texts (the game links it).
find_package(cJSON REQUIRED)
# Dear ImGui: Debian's static libimgui (1.86, with its SDL2 platform backend) ships only a
# pkg-config file.
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
# libavcodec: the audio layer's XMA2 decoder.
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
# The console image loader: libcrypto (AES, SHA-1) and libmspack (LZX).
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(MSPACK REQUIRED IMPORTED_TARGET libmspack)
if(TAVO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TAVO_BUILD_BENCH AND NOT TAVO_SANITIZE)
  find_package(benchmark REQUIRED)
endif()
