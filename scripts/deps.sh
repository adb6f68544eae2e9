#!/usr/bin/env bash
# Installs the Debian packages the suite needs, only those that are missing.
set -euo pipefail

PAQUETES=(
  build-essential cmake ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libzip-dev libexpat1-dev libpugixml-dev libfreexl-dev libxlsxwriter-dev
  zlib1g-dev libcurl4-openssl-dev libfmt-dev nlohmann-json3-dev
  libimgui-dev libglfw3-dev libgl-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri imagemagick
  python3 python3-openpyxl sqlite3
)

faltan=()
for p in "${PAQUETES[@]}"; do
  estado=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$estado" == "install ok installed" ]] || faltan+=("$p")
done

if ((${#faltan[@]})); then
  echo "Instalando paquetes que faltan: ${faltan[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi
