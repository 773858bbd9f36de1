#!/usr/bin/env bash
# Builds the package twice from the committed sources, in two folders of different names and
# depths, at different times and under different umasks, and checks that the two .deb files are
# the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d /tmp/pentix-repro-XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
build() {
  local src=$1
  mkdir -p "$src"
  git archive HEAD | tar -x -C "$src"
  # Checked out at a time of its own: the sources' time stamps must not reach the package.
  find "$src" -exec touch -d "@$2" {} +
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPENTIX_BUILD_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
  cmake --build "$src/build" -j "$jobs" --target pentix pbrain-pentix pentix_decoration \
    pentix_dist_docs >/dev/null
  # Packed under a umask of its own: modes cpack leaves to it must not reach the package.
  (cd "$src/build" && umask "$3" && cpack -G DEB -B "$src/out" >/dev/null)
}
build "$work/a" "$(date +%s)" 077
build "$work/second/checkout/b" "$(( $(date +%s) - 86400 ))" 000
a=$(ls "$work"/a/out/pentix_*.deb)
b=$(ls "$work"/second/checkout/b/out/pentix_*.deb)
if cmp "$a" "$b"; then
  echo "reproducible: $(basename "$a"), $(stat -c %s "$a") bytes, sha256 $(sha256sum < "$a" | cut -c1-16)"
else
  echo "the two packages differ" >&2
  diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") >&2 || true
  exit 1
fi
