#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, then configures and
# builds. Safe to run again: packages already present are skipped without touching apt.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-translations-l10n qt6-qpa-plugins
  libgl-dev
  libusb-1.0-0-dev
  libsigrokcxx-dev libglibmm-2.4-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  hp2xx
  fonts-noto-cjk fonts-dejavu-core
  xvfb xauth
  umockdev libumockdev-dev
  clang libclang-rt-14-dev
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
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_EXTRA_ARGS:-}
fi
cmake --build "$build_dir" -j"$(nproc)"
