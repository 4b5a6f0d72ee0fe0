#!/usr/bin/env bash
# Installs every Debian package ZELM needs to build, run and test; does
# nothing (quickly) when all of them are present.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6sql6-ibase qt6-image-formats-plugins libgl1-mesa-dev
  firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
  clang libclang-rt-14-dev
  zlib1g-dev libzip-dev libxlsxwriter-dev
  xvfb xauth poppler-utils fonts-dejavu-core fonts-liberation2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
