#!/usr/bin/env bash
# Installs the Debian packages the suite builds, tests and runs with.
# Only packages that are missing are installed.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev sqlite3 libxml2-dev libxslt1-dev libcrypto++-dev ccache clang lld
          libclang-rt-14-dev libpugixml-dev libgmime-3.0-dev libcpp-httplib-dev
          python3-aiosmtpd)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  log=$(mktemp)
  if ! { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    echo "Could not install: ${missing[*]}" >&2
    exit 1
  fi
  rm -f "$log"
fi
