# Installs the Debian packages the build needs when they are missing. Sourced by test.sh and run.sh.
quillane_install_deps() {
  local packages=(cmake ninja-build g++ pkg-config qt6-base-dev libpolyclipping-dev libgtest-dev
                  fonts-dejavu-core fonts-droid-fallback "$@")
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}
