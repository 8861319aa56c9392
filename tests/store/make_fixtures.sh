#!/usr/bin/env bash
# Builds the pass.dat fixtures of the store tests block by block with the
# openssl command-line tool, independently of Wardlock's own code:
#   block     = IV prefix (4 bytes) + 3DES-EDE-CBC of 368 plaintext bytes
#   key       = padded password bytes 0..6, a zero byte, then eight zero bytes
#   IV        = the 4 prefix bytes, then four zero bytes
#   header    = password text, zeros to byte 367
#   entry     = account 32, username 32, password 32, notes 256, zeros to byte 367
# Every IV prefix is fixed, so the files come out the same on every run.
# Usage: tests/store/make_fixtures.sh [OUTPUT_DIR]   (default tests/data/store)
set -euo pipefail
export LC_ALL=C # byte semantics for ${#text} and printf

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../data/store}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# OpenSSL 3 may keep two-key triple DES in the legacy provider.
openssl_flags=()
if ! head -c 8 /dev/zero | openssl enc -des-ede-cbc -nopad -K 00000000000000000000000000000000 \
        -iv 0000000000000000 >/dev/null 2>&1; then
    openssl_flags=(-provider legacy -provider default)
fi

zeros() { head -c "$1" /dev/zero; }

hex_to_bytes() { printf "$(sed 's/../\\x&/g' <<<"$1")"; }

bytes_to_hex() { od -An -tx1 -v | tr -d ' \n'; }

# TEXT WIDTH: the text, then zeros up to WIDTH (none when it fills the width).
field() {
    local text=$1 width=$2
    if ((${#text} > width)); then
        echo "field longer than $width bytes: $text" >&2
        exit 1
    fi
    printf '%s' "$text"
    zeros $((width - ${#text}))
}

# The short-password rule: under 6 characters, fill to 7 with (S mod 31) + 1,
# S the sum of the bytes in 16 bits.
pad_password() {
    local text=$1 sum=0 i
    if ((${#text} >= 6)); then
        printf '%s' "$text"
        return
    fi
    for ((i = 0; i < ${#text}; i++)); do
        sum=$(((sum + $(printf '%d' "'${text:i:1}")) & 0xFFFF))
    done
    printf '%s' "$text"
    local fill
    fill=$(printf '%02x' $((sum % 31 + 1)))
    for ((i = ${#text}; i < 7; i++)); do
        hex_to_bytes "$fill"
    done
}

# PADDED: the 16-byte key as hex (bytes 0..6 of the password buffer, zeros).
key_hex() {
    { printf '%s' "$1"; zeros 8; } | head -c 7 | bytes_to_hex
    printf '00%016d' 0
}

# PLAINTEXT_FILE KEY IV_PREFIX: one sealed 372-byte block on stdout.
seal() {
    hex_to_bytes "$3"
    openssl enc -des-ede-cbc -nopad "${openssl_flags[@]}" -K "$2" -iv "${3}00000000" -in "$1"
}

# Per-file state: output path, key, and a counter for the IV prefixes.
start_file() {
    file=$out/$1
    padded=$(pad_password "$2"; printf x) # the x keeps a fill byte of 0x0A
    padded=${padded%x}
    key=$(key_hex "$padded")
    iv_base=$3
    block_no=0
    : >"$file"
}

# Sets iv to the next IV prefix of the file (no subshell, so the count sticks).
next_iv() {
    printf -v iv '%08x' $((iv_base + block_no))
    block_no=$((block_no + 1))
}

add_header() {
    { field "$padded" 32; zeros 336; } >"$work/plain"
    next_iv
    seal "$work/plain" "$key" "$iv" >>"$file"
}

# ACCOUNT USERNAME PASSWORD NOTES
add_entry() {
    { field "$1" 32; field "$2" 32; field "$3" 32; field "$4" 256; zeros 16; } >"$work/plain"
    next_iv
    seal "$work/plain" "$key" "$iv" >>"$file"
}

crlf=$'\r\n'

# Out of account order, with equal keys that differ in letter case only.
start_file out_of_order.dat "Sesame" 0x10000000
add_header
add_entry "zeta" "zed" "z-pass" "last of all"
add_entry "Mail" "first" "m1" "line one${crlf}line two"
add_entry "beta" "bee" "b-pass" ""
add_entry "mail" "second" "m2" ""
add_entry "Alpha" "al" "a-pass" ""
add_entry "a_b" "under" "" ""
add_entry "a1" "digit" "" ""
add_entry "a b" "space" "" ""
add_entry "aa" "double" "" ""
add_entry "MAIL" "third" "m3" ""

# Upper-half bytes in every field; a short password, padded.
start_file upper_half.dat "abc" 0x20000000
add_header
add_entry $'\xE9t\xE9' "u1" $'p\xE4ss' $'caf\xE9'
add_entry "Zebra" "u2" "" ""
add_entry $'\xC9t\xC9' "u3" "" ""
add_entry $'~tilde' "u4" "" ""
add_entry $'z\xE9' "u5" "" ""
add_entry "zz~" "u6" "" ""

# Two entries, then 100 bytes of a third block: the file ends inside a block.
start_file partial_block.dat "correct horse battery" 0x30000000
add_header
add_entry "first" "one" "1" ""
add_entry "second" "two" "2" ""
add_entry "third" "three" "3" ""
head -c $((372 * 3 + 100)) "$file" >"$work/cut" && mv "$work/cut" "$file"

# The first file of a run: the header block alone.
start_file header_only.dat "Sesame" 0x40000000
add_header

# Less than one block: no header to read.
head -c 200 "$out/header_only.dat" >"$out/short.dat"

# 250 entries, more than 179, in reverse account order.
start_file many.dat "Sesame" 0x50000000
add_header
for ((n = 249; n >= 0; n--)); do
    add_entry "$(printf 'Entry %03d' "$n")" "user$n" "pw$n" ""
done

# Fields that fill their width with no terminator, beside well-formed ones.
start_file unterminated.dat "Sesame" 0x60000000
add_header
add_entry "$(printf 'A%.0s' {1..32})" "$(printf 'u%.0s' {1..32})" "$(printf 'p%.0s' {1..32})" \
    "$(printf 'n%.0s' {1..256})"
add_entry "after" "$(printf 'v%.0s' {1..31})" "ok" "$(printf 'm%.0s' {1..255})"

# Control characters that only a file made elsewhere holds: ESC sequences, a
# bell, DEL, a lone CR, and the undefined byte 0x9D, which stands for a C1 control.
start_file controls.dat "Sesame" 0x70000000
add_header
add_entry $'Esc\e]0;owned\a' $'user\e[2J' $'pw\x7f' $'line\rover\r\nnext\ttab'
add_entry $'C1\x9dname' "plain" "pw" ""
add_entry "Plain" $'u\x1b[31m' "" ""

# BYTE...: the bytes given by their numbers.
bytes() {
    local text="" n
    for n in "$@"; do
        printf -v text '%s\\x%02x' "$text" "$n"
    done
    printf '%b' "$text"
}

# What an export must give back byte for byte: names that repeat, every
# control character a field can hold, every byte from 0x80 up, fields full to
# their width, quotes and commas.
c0_low=$(bytes $(seq 1 15))
c0_high=$(bytes $(seq 16 31) 127)
upper_a=$(bytes $(seq 128 157))  # 0x80-0x9D, the five undefined bytes among them
upper_b=$(bytes $(seq 158 188))  # 0x9E-0xBC
upper_c=$(bytes $(seq 189 219))  # 0xBD-0xDB
upper_all=$(bytes $(seq 128 255))
start_file round_trip.dat "Sesame" 0x80000000
add_header
add_entry "Mail" "first" 'p"1,;' "line one${crlf}line two${crlf}"
add_entry "Mail" "second" "p2" $'lone\rCR, lone\nLF, a\ttab'
add_entry "C0$c0_low" "$c0_high" $'\e[2J\a' $'bell\a, esc\e, del\x7f and a form feed\f'
add_entry "H$upper_a" "$upper_b" "$upper_c" "$upper_all$(printf 'n%.0s' {1..127})"
add_entry "$(printf 'F%.0s' {1..31})" "$(printf 'u%.0s' {1..31})" "$(printf 'p%.0s' {1..31})" \
    "$(printf 'a,"%.0s' {1..85})"
add_entry "mail" "" "" ""

# The same kinds of text as far as KeePassXC keeps them: no control
# characters, no undefined byte, line breaks only as CR LF.
upper_kept=$(bytes 128 130 $(seq 131 140) 142 $(seq 145 156) 158 159)
start_file keepassxc_trip.dat "Sesame" 0x90000000
add_header
add_entry "Mail" "first" 'p"1,;<&>' "line one${crlf}line two"
add_entry "Mail" "second" "p2" "tab${crlf}${crlf}after an empty line"
add_entry "H$(bytes $(seq 160 189))" "$(bytes $(seq 190 220))" "$(bytes $(seq 221 251))" \
    "$upper_kept$(bytes $(seq 160 255)) and &amp; <b>"
add_entry "$(printf 'F%.0s' {1..31})" "$(printf 'u%.0s' {1..31})" "$(printf 'p%.0s' {1..31})" \
    "$(printf 'a,"%.0s' {1..85})"

ls -l "$out"
