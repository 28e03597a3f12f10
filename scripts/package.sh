#!/usr/bin/env bash
# Builds the Debian package build-package/quorin_<version>_<arch>.deb: a Release build of the
# programs in build-package/ with Debian's hardening flags from dpkg-buildflags (stack
# protector, fortified libc calls, read-only relocations and immediate binding; the numeric
# flags every target carries come after them and are unchanged), then CPack's DEB generator,
# which strips the programs and takes the dependencies from dpkg-shlibdeps. Prints the path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

version=$(sed -n 's/^project(Quorin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build-package/quorin_${version}_$(dpkg --print-architecture).deb

# A release names its version in three places; the package must not ship them disagreeing.
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
if [ "$changelog_version" != "$version" ]; then
  echo "package.sh: packaging/changelog starts with version $changelog_version, the project is $version: add an entry" >&2
  exit 1
fi
if ! grep -q "<release version=\"$version\"" packaging/*.metainfo.xml; then
  echo "package.sh: packaging/*.metainfo.xml has no <release version=\"$version\">: add one" >&2
  exit 1
fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-package -j"$(nproc)"
rm -f "$deb"
(cd build-package && cpack -G DEB)
test -f "$deb"
echo "$PWD/$deb"
