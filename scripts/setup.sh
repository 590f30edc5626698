#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing, then configures and builds
# build/. Idempotent, and quiet when everything is there.
#   scripts/setup.sh           program build
#   scripts/setup.sh --tests   also what the tests need (clang for fuzzing, clang-format and
#                              clang-tidy for the formatting and static checks, ImageMagick,
#                              the HEIF/AVIF/JPEG XL encoders the image component's tests make
#                              pictures with,
#                              mingw-w64 and wine64 for the plug-in's Windows builds, openbox
#                              and xprop for the main window under a real window manager,
#                              Chromium and Python to open the HTML pages in a browser;
#                              desktop-file-utils, appstream, groff-base, dpkg-dev, file and
#                              debootstrap for the installation and the Debian package tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-image-formats-plugins qt6-qpa-plugins
          libgl-dev fonts-noto-cjk libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
          qt6-translations-l10n libheif-dev libjxl-dev libraw-dev librsvg2-bin
          qt6-tools-dev qt6-l10n-tools)
# libjpeg-turbo's own interface: the image component decodes reduced JPEGs with it.
packages+=(libjpeg62-turbo-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(clang clang-format clang-tidy libclang-rt-14-dev imagemagick mingw-w64 wine64 openbox
             x11-utils chromium python3 libheif-examples libavif-bin libjxl-tools desktop-file-utils
             appstream groff-base dpkg-dev file debootstrap)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [[ ! -f "$root/build/build.ninja" ]]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$root/build" -- --quiet
