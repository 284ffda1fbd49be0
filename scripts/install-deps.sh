#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need. Run as root; does nothing when
# every package is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  # The faster linker the build uses when it is there.
  lld
  libspdlog-dev libfmt-dev libtomlplusplus-dev libsdl2-dev libimgui-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libpng-dev
  # The game's PNG and JPEG image readers and writers (libjpeg-turbo, the version-62 API).
  libjpeg62-turbo-dev
  # The online framework's HTTP transfers (libcurl, OpenSSL flavour: certificate verification on).
  libcurl4-openssl-dev
  # The online framework's JSON texts (cJSON; the framework root records its allocation hooks).
  libcjson-dev
  # The benchmarks' baselines of the framework's MD5 and stream cipher (OpenSSL's libcrypto).
  libssl-dev
  # The console image loader's LZX decompression (libmspack's cabinet reader).
  libmspack-dev
  # The audio layer's XMA2 decoder (libavcodec's xma2 decoder).
  libavcodec-dev libavutil-dev
  # The game executable: its UI font (the xvfb below also serves its child-process tests).
  fonts-dejavu-core
  # The PC settings panel's runner tests run their script doubles with the system interpreter.
  python3
  # The Settings app: MinGW-w64 cross build, GoogleTest sources for it, Wine and a headless X server.
  g++-mingw-w64-x86-64-posix googletest wine64 xvfb
  # The fuzz build only (tests/fuzz, TAVO_FUZZ, scripts/fuzz.sh): clang 16 and its fuzzer runtime
  # (the game's code needs clang 15 or later; the other builds use the default compiler).
  clang-16 libclang-rt-16-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
