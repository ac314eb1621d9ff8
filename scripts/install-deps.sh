#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Quiet and quick when everything is there already.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  clang
  qt6-base-dev qt6-base-private-dev libgl-dev
  libwayland-dev libxcb1-dev libx11-dev
  fonts-dejavu-core
  xvfb openbox xdotool x11-utils imagemagick
  desktop-file-utils appstream
  libjpeg-turbo-progs
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
updated=no

missing_of() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}

update() {
  if [ $updated = no ]; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    updated=yes
  fi
}

install() {
  [ $# -eq 0 ] && return 0
  echo "Installing: $*"
  update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

install $(missing_of "${packages[@]}")

# libFuzzer's runtime comes with clang's own version: libclang-rt-N-dev on
# Debian 12 and newer Ubuntu, inside libclang-common-N-dev on older ones.
clang_major=$(clang -dumpversion | cut -d. -f1)
if ! compgen -G "$(clang -print-resource-dir)/lib/linux/libclang_rt.fuzzer-*.a" >/dev/null; then
  update
  if apt-cache show "libclang-rt-$clang_major-dev" >/dev/null 2>&1; then
    install "libclang-rt-$clang_major-dev"
  else
    install $(missing_of "libclang-common-$clang_major-dev")
  fi
fi
