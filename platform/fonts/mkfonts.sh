#!/bin/sh
# Writes the font tables of the emulated PC-9801 (platform/fonts.h) as C++ source to $1, from
# the installed bitmap fonts: the 8 x 16 JIS X 0201 and 16 x 16 JIS X 0208 fonts of
# xfonts-shinonome and the 5 x 8 font of xfonts-base, converted with pcf2bdf.
set -eu
out=$1
here=$(dirname "$0")
fontdir=${KIT_FONTDIR:-/usr/share/fonts/X11/misc}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for f in shnm8x16r shnmk16 5x8; do
    if [ ! -f "$fontdir/$f.pcf.gz" ]; then
        echo "mkfonts: $fontdir/$f.pcf.gz missing (make deps installs it)" >&2
        exit 1
    fi
    gzip -dc "$fontdir/$f.pcf.gz" > "$tmp/$f.pcf"
    pcf2bdf -o "$tmp/$f.bdf" "$tmp/$f.pcf"
done
{
    echo "// Made by platform/fonts/mkfonts.sh from the installed bitmap fonts; do not edit."
    echo "#include \"platform/fonts.h\""
    echo "#include <cstddef>"
    echo "namespace platform {"
    awk -v mode=ascii16 -v name=font8x16 -f "$here/bdf2c.awk" "$tmp/shnm8x16r.bdf"
    awk -v mode=ascii8 -v name=font8x8 -f "$here/bdf2c.awk" "$tmp/5x8.bdf"
    echo "namespace {"
    echo "struct kanjirow { uint16_t jis; uint8_t rows[32]; };"
    awk -v mode=kanji -v name=kanjitable -f "$here/bdf2c.awk" "$tmp/shnmk16.bdf"
    echo "}  // namespace"
    cat "$here/kanjilookup.inc"
    echo "}  // namespace platform"
} > "$out.tmp"
mv "$out.tmp" "$out"
