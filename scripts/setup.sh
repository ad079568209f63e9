#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, then configures and
# builds. Safe to run again: packages already present are skipped without touching apt.
#   ./scripts/setup.sh                       builds everything (programs, tests, benchmarks)
#   ./scripts/setup.sh Pelorix8 pelorix8-cli builds only these targets
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-translations-l10n qt6-qpa-plugins
  libgl-dev
  libusb-1.0-0-dev
  libsigrokcxx-dev libglibmm-2.4-dev libzip-dev zlib1g-dev
  sigrok-cli
  libgtest-dev libgmock-dev libbenchmark-dev
  hp2xx
  fonts-noto-cjk fonts-dejavu-core
  xvfb xauth
  umockdev libumockdev-dev
  clang libclang-rt-14-dev
  locales-all
  desktop-file-utils appstream librsvg2-bin groff-base dpkg-dev
  qt6-tools-dev qt6-l10n-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${BUILD_DIR:-build}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
configure=(cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_EXTRA_ARGS:-})
# CMake keeps the options of a folder's first configuration in its cache, so a folder reused with
# other options (or other compilers from the environment) is configured afresh; the options of the
# last configuration are kept beside the cache to tell.
options="${configure[*]} CC=${CC:-} CXX=${CXX:-} CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-}"
stamp="$build_dir/pelorix8-configure-options.txt"
if [ ! -f "$build_dir/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$options" ]; then
  fresh=()
  [ -f "$build_dir/CMakeCache.txt" ] && fresh=(--fresh)
  "${configure[@]}" "${fresh[@]}"
  printf '%s\n' "$options" >"$stamp"
fi
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
