#!/usr/bin/env bash
# Unpacks a runnable Firebird release tree (2.5.9 or 5.0.4, built from
# Firebird's release sources on Debian 12) into a cache outside the work tree,
# once per machine, and prints its folder. Nothing is installed into the
# system; the trees run from where they lie.
#
# usage: fb-release-tree.sh VERSION
# Environment:
#   CORVANTIS_FB_TREES        the cache (default /var/cache/corvantis/firebird)
#   CORVANTIS_FB_RELEASES     the folder holding firebird-servers-debian12-x86_64.tar.xz
#                             (default: shared/firebird beside the checkout)
set -euo pipefail

fail() { echo "fb-release-tree: $*" >&2; exit 1; }

[ $# -eq 1 ] || fail "usage: fb-release-tree.sh VERSION"
version=$1
case "$version" in
  2.5.9 | 5.0.4) ;;
  *) fail "no tree of Firebird '$version' (2.5.9 or 5.0.4)" ;;
esac
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="${CORVANTIS_FB_TREES:-/var/cache/corvantis/firebird}"
tree="$cache/$version"

# A tree counts as there once its server and client are: the unpacking below
# moves a complete tree into place in one step.
if [ -x "$tree/bin/isql" ] && [ -e "$tree/lib/libfbclient.so.$version" ]; then
  echo "$tree"
  exit 0
fi

archive="${CORVANTIS_FB_RELEASES:-$here/../../shared/firebird}/firebird-servers-debian12-x86_64.tar.xz"
[ -f "$archive" ] || fail "$archive is missing (set CORVANTIS_FB_RELEASES to its folder)"
command -v xz >/dev/null || fail "xz is needed to unpack $archive"

mkdir -p "$cache"
staging="$(mktemp -d "$cache/.unpack-XXXXXX")"
trap 'rm -rf "$staging"' EXIT
tar -xJf "$archive" -C "$staging" "$version/"
[ -x "$staging/$version/bin/isql" ] || fail "$archive holds no runnable $version tree"
# Readable by the servers' user, who runs them.
chmod -R a+rX "$staging/$version"
rm -rf "$tree"
mv "$staging/$version" "$tree"
echo "$tree"
