#!/usr/bin/env bash
# Installs the Debian packages Korvel needs to build, test and run the simulators it
# generates. Idempotent: packages already present are left alone, and apt-get runs only
# when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang pkg-config git
  libcli11-dev nlohmann-json3-dev libfmt-dev libmimalloc-dev
  libcurl4-openssl-dev libssl-dev zlib1g-dev libboost-dev
  lcov googletest libgtest-dev libgmock-dev
  iverilog verilator gtkwave python3 python3-cryptography
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All required packages are installed."
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
