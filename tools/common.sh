# Shared by the set-up scripts: installs what is missing from Debian's
# packages and builds the program in Release.
set -euo pipefail

KALMERO_SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KALMERO_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-svg-dev libgl-dev libfontconfig-dev postgresql
    fonts-dejavu-core qt6-translations-l10n libbenchmark-dev poppler-utils python3 locales
    desktop-file-utils appstream
    xvfb openbox x11-utils xdotool
)

kalmero_install() {
    local missing=()
    for p in "${KALMERO_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# kalmero_build DIR [cmake options...]
kalmero_build() {
    local dir="$1"
    shift
    cmake -S "$KALMERO_SOURCE" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
