#!/usr/bin/env bash
# Writes the icon reader's seeds that another program made, with ImageMagick's icon writer: a
# compressed 256-pixel image ahead of a 32-bit one with alpha, a 1-bit image whose table is
# white then black, and a 16-colour and a 2-colour image with AND masks, that one once more with
# directory counts that leave the AND rows out, and two 32-bit images with alpha whose entries
# hold no AND rows at all; and, as ImageMagick writes no 16-bit icons, a 16-bit image of the rows
# of its 5-5-5 BMP. The files are committed; running this again is only needed to change them.
set -euo pipefail
cd "$(dirname "$0")/seeds/icon"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 64x64 xc:none -fill red -draw 'circle 32,32 32,8' -depth 8 \
  -define icon:auto-resize=256,32 im-compressed-first.ico
convert -size 32x32 xc:white +antialias -fill black -draw 'rectangle 2,2 9,25' "PNG8:$work/white-black.png"
convert "$work/white-black.png" im-white-black.ico
convert -size 16x16 xc:none +antialias -fill lime -draw 'circle 8,8 8,2' +dither -colors 2 "$work/small.gif"
convert -size 32x32 xc:none +antialias -fill red -draw 'circle 16,16 16,4' -fill blue -draw 'rectangle 0,0 6,6' \
  +dither -colors 3 "$work/large.gif"
convert "$work/small.gif" "$work/large.gif" im-masked.ico

# The same file with each entry's byte count (at 14 and 30) less its AND rows (16 and 32 rows
# of 4 bytes).
dword() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
le32() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24)))"
}
put_dword() { le32 "$2" | dd of="$1" bs=1 seek="$3" conv=notrunc status=none; }
cp im-masked.ico im-short-counts.ico
put_dword im-short-counts.ico $(($(dword im-masked.ico 14) - 16 * 4)) 14
put_dword im-short-counts.ico $(($(dword im-masked.ico 30) - 32 * 4)) 30

# A 32 x 32 and a 16 x 16 image of 32 bits with alpha, each entry only its header and colour rows
# (4,136 and 1,064 bytes), as a favicon's writer left them: the AND rows (32 and 16 rows of 4
# bytes) cut out, the counts and the second offset moved to match.
convert -size 32x32 xc:none -fill '#3060c0' -draw 'roundrectangle 2,2 29,29 6,6' -fill yellow \
  -draw 'circle 16,16 16,9' -depth 8 -define icon:auto-resize=32,16 "$work/alpha.ico"
large=$(($(dword "$work/alpha.ico" 14) - 32 * 4))
small=$(($(dword "$work/alpha.ico" 30) - 16 * 4))
{
  head -c 38 "$work/alpha.ico"
  tail -c +$(($(dword "$work/alpha.ico" 18) + 1)) "$work/alpha.ico" | head -c "$large"
  tail -c +$(($(dword "$work/alpha.ico" 34) + 1)) "$work/alpha.ico" | head -c "$small"
} >im-no-and-rows.ico
put_dword im-no-and-rows.ico "$large" 14
put_dword im-no-and-rows.ico "$small" 30
put_dword im-no-and-rows.ico $((38 + large)) 34

# A 16 x 16 image of 16 bits, whose header without bit fields means 5-5-5: the colour rows (16
# rows of 32 bytes) of the 5-5-5 BMP that ImageMagick writes with the fields, then AND rows that
# clear nothing (16 rows of 4 bytes).
convert -size 16x16 xc:yellow +antialias -fill red -draw 'circle 8,8 8,3' -alpha off \
  -define bmp:subtype=RGB555 "$work/555.bmp"
{
  printf '\x00\x00\x01\x00\x01\x00\x10\x10\x00\x00\x01\x00\x10\x00'  # one 16 x 16 image of 16 bits
  le32 $((40 + 16 * 32 + 16 * 4))
  le32 22
  le32 40; le32 16; le32 32; printf '\x01\x00\x10\x00'; le32 0; le32 0; le32 0; le32 0; le32 0; le32 0
  tail -c +$(($(dword "$work/555.bmp" 10) + 1)) "$work/555.bmp" | head -c $((16 * 32))
  head -c $((16 * 4)) /dev/zero
} >im-sixteen-bits.ico
