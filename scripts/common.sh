# Shared by the scripts of this folder and by .ci/run. Sourced, not run.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

say() { printf '== %s\n' "$*" >&2; }

install_packages() {
  if ! command -v dpkg-query >/dev/null; then
    say "This is no Debian system: install the equivalents of scripts/packages.txt yourself"
    return
  fi
  local package missing=() sudo=()
  for package in $(grep -v '^#' "$root/scripts/packages.txt"); do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  say "Installing ${missing[*]}"
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build PRESET FOLDER [TARGET...]: brings the targets, or everything, up to date, on JOBS jobs at once when that is
# set and on every core otherwise.
build() {
  local preset=$1 folder=$root/$2
  shift 2
  install_packages
  if [[ ! -f $folder/build.ninja ]]; then
    say "Configuring the $preset build; the first one takes several minutes"
    cmake -S "$root" --preset "$preset" --log-level=WARNING >&2
  fi
  local jobs=()
  if [[ -n ${JOBS:-} ]]; then
    [[ $JOBS =~ ^[1-9][0-9]*$ ]] || { say "JOBS must be a whole number above 0, not '$JOBS'"; return 1; }
    jobs=(-j "$JOBS")
  fi
  say "Building in $folder"
  ninja -C "$folder" "${jobs[@]}" "$@" >&2
}
