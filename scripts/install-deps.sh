#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests, the fuzzers and the
# benchmarks need; only those missing, with sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  qt6-base-dev qt6-l10n-tools libgl-dev
  libxml2-dev libxslt1-dev libudev-dev libdeflate-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3-can python3-canmatrix python3-matplotlib python3-serial can-utils
  man-db dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
