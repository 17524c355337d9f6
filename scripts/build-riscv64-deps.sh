#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Debian has no riscv64 archive, so the riscv64 builds of what tarvex needs, Highway and
# GoogleTest/GoogleMock, are made here from Debian's own source packages with the cross compiler
# (scripts/install-deps.sh --cross installs it) into build/cross/riscv64-deps/prefix, which
# cmake/toolchains/riscv64-linux-gnu.cmake searches. A prefix built from the same source
# versions is kept. apt-get reads the source lists from a configuration of its own under that
# directory: the machine's apt setup is not touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root="$here/build/cross/riscv64-deps"
prefix="$root/prefix"
sources=(highway googletest)
jobs=${TARVEX_CROSS_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}

apt_dir="$root/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" \
  "$root/src"
# The machine's own package sources, as sources of source packages.
: >"$apt_dir/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f $list ]] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$list" >>"$apt_dir/sources.list"
done
for entries in /etc/apt/sources.list.d/*.sources; do
  [[ -f $entries ]] &&
    sed 's/^Types:.*$/Types: deb-src/' "$entries" >"$apt_dir/sources.list.d/${entries##*/}"
done
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root")

# The versions the source lists offer now; the prefix is rebuilt when they change.
apt-get "${apt_options[@]}" -qq update
versions=""
for source in "${sources[@]}"; do
  version=$(apt-get "${apt_options[@]}" source --print-uris "$source" 2>/dev/null |
    awk -v dsc="^${source}_.*[.]dsc$" \
      '$2 ~ dsc { sub(/^[^_]*_/, "", $2); sub(/[.]dsc$/, "", $2); print $2 }')
  [[ -n $version ]] || { echo "no Debian source package $source" >&2; exit 1; }
  versions+="$source $version"$'\n'
done
if [[ -f $prefix/versions ]] && [[ $(cat "$prefix/versions") == "${versions%$'\n'}" ]]; then
  echo "riscv64 dependencies: already built in $prefix"
  exit 0
fi

rm -rf "$prefix" "$root/build"
toolchain="$here/cmake/toolchains/riscv64-linux-gnu.cmake"
while read -r source version; do
  [[ -n $source ]] || continue
  (cd "$root/src" && rm -rf "$source"-* &&
    apt-get "${apt_options[@]}" -qq source "$source=$version")
  tree=$(find "$root/src" -maxdepth 1 -type d -name "$source-*" | head -n 1)
  # Static, position-independent: the shared libtarvex links Highway in, the tests GoogleTest.
  options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTARVEX_CROSS_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
  case $source in
    highway) options+=(-DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF
      -DHWY_ENABLE_INSTALL=ON -DHWY_WARNINGS_ARE_ERRORS=OFF) ;;
    googletest) options+=(-DBUILD_GMOCK=ON -DINSTALL_GTEST=ON) ;;
  esac
  cmake -S "$tree" -B "$root/build/$source" "${options[@]}" >"$root/build-$source.log" 2>&1 &&
    cmake --build "$root/build/$source" -j "$jobs" >>"$root/build-$source.log" 2>&1 &&
    cmake --install "$root/build/$source" >>"$root/build-$source.log" 2>&1 ||
    { echo "building $source for riscv64 failed:" >&2; tail -n 40 "$root/build-$source.log" >&2; exit 1; }
done <<<"$versions"
printf '%s' "${versions%$'\n'}" >"$prefix/versions"
echo "riscv64 dependencies: built in $prefix from $(tr '\n' ' ' <"$prefix/versions")"
