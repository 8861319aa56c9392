#!/bin/sh
# Installs the build into a scratch prefix and checks what a desktop needs:
# both programs, a valid desktop entry and AppStream metainfo, and the
# program's own icon in the hicolor theme; and what a terminal needs: both
# manual pages, rendered without a warning, and the bash and zsh completion.
# Usage: install_check.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.wardlock.Wardlock
for file in bin/wardlock bin/wardlock-cli share/applications/$id.desktop \
            share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
            share/doc/wardlock/THIRD-PARTY-NOTICES \
            share/doc/wardlock/copyright share/doc/wardlock/changelog.gz \
            share/man/man1/wardlock.1.gz share/man/man1/wardlock-cli.1.gz \
            share/bash-completion/completions/wardlock-cli \
            share/zsh/vendor-completions/_wardlock-cli; do
  [ -s "$prefix/$file" ] || { echo "missing: $file"; exit 1; }
done
[ -x "$prefix/bin/wardlock" ] && [ -x "$prefix/bin/wardlock-cli" ]
# The licence is in copyright alone, and the programs carry no compiler notes.
[ ! -e "$prefix/share/doc/wardlock/LICENSE" ] || { echo "LICENSE beside copyright"; exit 1; }
grep -q "Permission is hereby granted" "$prefix/share/doc/wardlock/copyright"
for program in wardlock wardlock-cli; do
  if readelf -S "$prefix/bin/$program" | grep -q ' \.comment '; then
    echo "$program has a .comment section"; exit 1
  fi
done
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

# The manual pages: gzip without a name or time stamp, rendered without a
# warning, each naming its program.
for page in wardlock wardlock-cli; do
  file="$prefix/share/man/man1/$page.1.gz"
  gzip -t "$file"
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page.1: $warnings"; exit 1; }
  fi
  zcat "$file" | grep -q "^$page \\\\- "
  if command -v mandoc >/dev/null; then
    zcat "$file" | mandoc -T lint -W style || { echo "$page.1: mandoc -T lint"; exit 1; }
  fi
done
# A command's label is one line: the generate entry once broke at "[-L".
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$prefix/share/man/man1/wardlock-cli.1.gz" 2>/dev/null |
    grep -qx '       generate \[-L LEN\] \[--no-symbols\]' ||
    { echo "wardlock-cli.1: the generate label is broken"; exit 1; }
fi
# Every command of --help has its place in the manual page and both completions.
commands=$("$prefix/bin/wardlock-cli" --help | sed -n 's/^  wardlock-cli \(\[-f FILE\] \)\{0,1\}\([a-z]*\).*/\2/p')
[ -n "$commands" ]
for command in $commands; do
  zcat "$prefix/share/man/man1/wardlock-cli.1.gz" | grep -q "^\.B[RI]* \"\{0,1\}$command\b" ||
    { echo "wardlock-cli.1 lacks $command"; exit 1; }
  grep -q "^ *local commands=\".*\b$command\b" "$prefix/share/bash-completion/completions/wardlock-cli" ||
    { echo "bash completion lacks $command"; exit 1; }
  grep -q "'$command:" "$prefix/share/zsh/vendor-completions/_wardlock-cli" ||
    { echo "zsh completion lacks $command"; exit 1; }
done

# The bash completion offers commands, a command's options and -a's fields.
complete_words() {
  bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _wardlock_cli
           printf "%s\n" "${COMPREPLY[@]}"' sh "$prefix/share/bash-completion/completions/wardlock-cli" "$@"
}
expect_completion() {
  wanted=$1; shift
  got=$(complete_words "$@" | tr '\n' ' ')
  [ "$got" = "$wanted" ] || { echo "bash completion of '$*': '$got', not '$wanted'"; exit 1; }
}
expect_completion "clip " wardlock-cli cl
expect_completion "--weak " wardlock-cli check --w
expect_completion "password username " wardlock-cli clip Mail -a ''
expect_completion "csv xml " wardlock-cli -f x.dat export --format ''
if command -v zsh >/dev/null; then
  zsh -n "$prefix/share/zsh/vendor-completions/_wardlock-cli"
  # Typed at an interactive zsh on a pseudo-terminal: TYPED and a Tab must
  # come to show WANTED (a completion that cannot stops at the time limit).
  zsh_completes() {
    timeout 20 zsh -f -c '
      zmodload zsh/zpty
      zpty z "zsh -f -i"
      zpty -w z "fpath=($1 \$fpath); autoload -U compinit; compinit -u -D; wardlock-cli() { :; }"
      zpty -w -n z "$2"$'"'"'\t'"'"'
      zpty -r z out "*$3*"' sh "$prefix/share/zsh/vendor-completions" "$1" "$2" ||
      { echo "zsh completion of '$1' does not give '$2'"; exit 1; }
  }
  zsh_completes "wardlock-cli cl" "wardlock-cli clip"
  zsh_completes "wardlock-cli clip -a u" "clip -a username"
  zsh_completes "wardlock-cli check --w" "check --weak"
  zsh_completes "wardlock-cli export --spr" "export --spreadsheet-safe"
  zsh_completes "wardlock-cli help imp" "help import"
fi
head -1 "$prefix/share/zsh/vendor-completions/_wardlock-cli" | grep -qx '#compdef wardlock-cli'
echo "installed and valid"
