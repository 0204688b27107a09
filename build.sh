#!/usr/bin/env bash
# Installs what is missing, then configures and builds the three trees:
#   build/host   native: pure libraries, their tests, benchmarks, tools
#   build/win32  mingw-w64 i686: vellumar.exe and the Windows tests
#   build/win64  the same sources for x86_64, whose end-to-end tests run too
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake make g++ pkg-config
  g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-i686-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine32:i386 wine64 xvfb xauth xdotool x11-utils imagemagick
  locales fonts-wqy-microhei fonts-wine
  libgtest-dev googletest libbenchmark-dev
  libopenmpt-dev openmpt123 libxmp-dev xmp time libfftw3-dev
  clang libclang-rt-14-dev clang-format
  python3 python3-numpy python3-scipy
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
apt_install() { as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build.sh: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -q
  apt_install "${missing[@]}"
fi

# Where the kernel runs no 32-bit programs, 32-bit Wine starts through
# qemu-user (tests/wine/route.sh). Bookworm's own qemu 7.2 crashes in
# wineboot; 10.0 from bookworm-backports works. Backports keep their low
# priority, so nothing else is taken from there.
backports=/etc/apt/sources.list.d/bookworm-backports.sources
qemu_version=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null || true)
if [ -z "$qemu_version" ] || dpkg --compare-versions "$qemu_version" lt 1:10; then
  echo "build.sh: installing qemu-user from bookworm-backports"
  if [ ! -f "$backports" ]; then
    printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm-backports' \
      'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | as_root tee "$backports" >/dev/null
  fi
  as_root apt-get update -q
  apt_install -t bookworm-backports qemu-user
fi

# Wine takes its ANSI code page from the glibc locale, which must exist:
# zh_CN.UTF-8 gives 936, the program's own; en_US.UTF-8 gives 1252, where
# a few tests run again to see the program on a Western Windows.
for wanted in zh_CN en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$wanted\.utf-\?8\$"; then
    as_root sed -i "s/^# *\($wanted.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$wanted.UTF-8 UTF-8" /etc/locale.gen || echo "$wanted.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen
  fi
done

# VELLUMAR_WARNINGS_AS_ERRORS=ON (test.sh) fails the build on any warning;
# left unset, the trees keep what they were configured with.
options=()
[ -n "${VELLUMAR_WARNINGS_AS_ERRORS:-}" ] && options+=(-DVELLUMAR_WARNINGS_AS_ERRORS="$VELLUMAR_WARNINGS_AS_ERRORS")
jobs=$(nproc)
cmake -S . -B build/host -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
cmake --build build/host -j "$jobs"
for arch in i686:win32 x86_64:win64; do
  cmake -S . -B "build/${arch#*:}" -DCMAKE_BUILD_TYPE=Release "${options[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-${arch%:*}.cmake" >/dev/null
  cmake --build "build/${arch#*:}" -j "$jobs"
done
