#!/bin/sh
# Installs the build into a scratch prefix and checks what a desktop needs:
# both programs, a valid desktop entry and AppStream metainfo, and the
# program's own icon in the hicolor theme. Usage: install_check.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.wardlock.Wardlock
for file in bin/wardlock bin/wardlock-cli share/applications/$id.desktop \
            share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
            share/doc/wardlock/LICENSE share/doc/wardlock/THIRD-PARTY-NOTICES; do
  [ -s "$prefix/$file" ] || { echo "missing: $file"; exit 1; }
done
[ -x "$prefix/bin/wardlock" ] && [ -x "$prefix/bin/wardlock-cli" ]
grep -q '^<svg ' "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"
grep -qx "Exec=wardlock" "$prefix/share/applications/$id.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null
fi
"$prefix/bin/wardlock-cli" --version >/dev/null
echo "installed and valid"
