#!/usr/bin/env bash
# Installs the Debian packages listed in the given file that are not yet
# installed. With everything present it only asks dpkg, so it is quick.
# It never asks a question: CI runs it with no terminal and no input.
set -euo pipefail
list=${1:-packages.txt}
missing=()
while read -r pkg _; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < "$list"
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "Not root and no sudo: as root, run  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
# sudo drops the environment, so the front end goes on the command line;
# changed configuration files are kept without asking; a machine just booted
# may still hold the dpkg lock for its own updates.
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=600
     -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
# A fresh root (a container image, a debootstrap) has no package lists, and
# old ones may name versions the mirror no longer has.
"${apt[@]}" update -qq
"${apt[@]}" install -qq --no-install-recommends "${missing[@]}"
