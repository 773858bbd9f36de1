#!/usr/bin/env bash
# Builds the package twice from the committed sources, in two folders of different names and
# depths, at different times, under different umasks and, where /dev/shm is another filesystem
# than /tmp, packed on another filesystem, and checks that the two .deb files are the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
# One commit for both builds: a commit made while this runs must not reach only the second.
commit=$(git rev-parse --verify "HEAD^{commit}")
work=$(mktemp -d /tmp/pentix-repro-XXXXXX)
elsewhere=$work/second/checkout/b/out shm=
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" != "$(stat -f -c %T /tmp)" ]
then
  shm=$(mktemp -d /dev/shm/pentix-repro-XXXXXX)
  elsewhere=$shm
fi
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work" ${shm:+"$shm"}' EXIT
build() {
  local src=$1
  mkdir -p "$src"
  git archive "$commit" | tar -x -C "$src"
  # Checked out at a time of its own: the sources' time stamps must not reach the package.
  find "$src" -exec touch -d "@$2" {} +
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPENTIX_BUILD_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
  cmake --build "$src/build" -j "$jobs" --target pentix pbrain-pentix pentix_decoration \
    pentix_dist_docs >/dev/null
  # Packed under a umask of its own: modes cpack leaves to it must not reach the package.
  (cd "$src/build" && umask "$3" && cpack -G DEB -B "$4" >/dev/null)
}
build "$work/a" "$(date +%s)" 077 "$work/a/out"
build "$work/second/checkout/b" "$(( $(date +%s) - 86400 ))" 000 "$elsewhere"
a=$(ls "$work"/a/out/pentix_*.deb)
b=$(ls "$elsewhere"/pentix_*.deb)
if cmp "$a" "$b"; then
  echo "reproducible: $(basename "$a") of ${commit:0:12}, $(stat -c %s "$a") bytes," \
    "sha256 $(sha256sum < "$a" | cut -c1-16), packed on $(stat -f -c %T "$work")" \
    "and $(stat -f -c %T "$elsewhere")"
else
  echo "the two packages differ" >&2
  diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") >&2 || true
  # The control data names what changed when the files' listing does not.
  diff <(dpkg-deb -f "$a") <(dpkg-deb -f "$b") >&2 || true
  diff <(dpkg-deb --ctrl-tarfile "$a" | tar -xO ./md5sums) \
    <(dpkg-deb --ctrl-tarfile "$b" | tar -xO ./md5sums) >&2 || true
  exit 1
fi
