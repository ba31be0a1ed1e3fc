#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when something is missing.
# Sourced by run.sh and test.sh.
MV_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev sqlite3
  # Boost.Odeint (header-only): the orbit integrator of the small-body file maker
  libboost-dev
  # Excel export; independent readers of the exported files and the PDF report in the tests
  libxlsxwriter-dev poppler-utils python3-openpyxl unzip
  # libswe (the Swiss Ephemeris): bench/PeerBench.cpp only, never the program or the tests
  libswe-dev
  qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev libqcustomplot-dev libqcustomplot2.1-qt6 qt6-svg-dev libgl-dev xvfb xauth
  # installation and the Debian package: CPack's dpkg-shlibdeps, the checks of
  # the desktop entry, the AppStream metainfo, the MIME types and the .deb
  dpkg-dev desktop-file-utils appstream shared-mime-info libglib2.0-bin lintian
)

mv_install_deps() {
  local missing=()
  local p
  for p in "${MV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y "${missing[@]}"
}
