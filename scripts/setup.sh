#!/usr/bin/env bash
# Installs every Debian package and npm module that building, running and
# testing Quillmere needs. Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

mapfile -t packages < <(grep -v -e '^#' -e '^\s*$' "$root/scripts/packages.txt")
# Debian 12's own Node.js is 18; machines that already carry a newer one keep it.
if ! command -v node >/dev/null 2>&1; then packages+=(nodejs npm); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cd "$root/web"
npm ci --no-audit --no-fund
