#!/usr/bin/env bash
# Builds the Debian package: configures ${PACKAGE_BUILD_DIR:-build-deb} for
# the /usr prefix (libdir then follows Debian's multiarch layout), builds,
# and runs cpack -G DEB there. Says where the package is; with LINTIAN=1 it
# also checks the package with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${PACKAGE_BUILD_DIR:-build-deb}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Debian's hardening flags (stack protector, fortify, relro and bindnow).
FLAGS=()
if command -v dpkg-buildflags >/dev/null; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  FLAGS=(
    "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
    "-DCMAKE_SHARED_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
  )
fi
cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCALVORO_BUILD_TESTS=OFF "${FLAGS[@]}" "$@"
cmake --build "$DIR" -j "${JOBS:-$(nproc)}"
(cd "$DIR" && cpack -G DEB)
DEB=$(ls -t "$DIR"/calvoro_*.deb | head -n 1)
echo "Package: $(cd "$(dirname "$DEB")" && pwd)/$(basename "$DEB")"
if [ "${LINTIAN:-0}" = "1" ]; then
  lintian --info "$DEB" || true
fi
