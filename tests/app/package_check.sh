#!/bin/sh
# Builds the Debian package of the build and holds it against lintian, its
# pedantic and informational tags shown: no error and no warning, and none
# of the tags that say the programs were built without Debian's hardening,
# carry a section Debian strips, or ship the licence outside the copyright
# file (the other notes are left to the reader). A build made without the
# hardening (Debug, the sanitizers) is held to everything but its tags.
# Usage: package_check.sh BUILD_DIR [hardened|unhardened]
set -eu
build=$1
hardened=${2:-hardened}
if ! command -v lintian >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "lintian and dpkg-deb are needed; skipped"
  exit 0
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
dpkg-deb --info "$deb" | grep -q '^ Maintainer: .*@[a-z0-9.-]*\.[a-z]*>$'
# lintian says so on standard error when it runs as root; that is no finding.
report=$(lintian --pedantic --display-info --no-tag-display-limit "$deb" 2>/dev/null || true)
echo "$report"
if echo "$report" | grep -q '^[EW]: '; then
  exit 1
fi
tags='binary-has-unneeded-section|extra-license-file'
if [ "$hardened" = hardened ]; then
  tags="hardening-no-[a-z-]+|$tags"
fi
if echo "$report" | grep -E ": ($tags)( |\$)"; then
  exit 1
fi
echo "package passes lintian"
