#!/usr/bin/env bash
# Renders a contact sheet of the whole show: frames at rows spread over the song, at a reduced
# size, each labelled with its row, montaged into one PNG.
#   scripts/contact_sheet.sh [OUT.png] [BUILD_DIR]
# OUT.png defaults to BUILD_DIR/contact_sheet.png, BUILD_DIR to the repository's build/.
# Environment: ROWS (space-separated row positions; default 16 rows from 0 to 1007),
# SIZE (default 480x270), PASS (presented or scene; default presented).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
# Paths given on the command line are the caller's, relative to the folder it runs in.
absolute() { [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
build=$(absolute "${2:-$repo/build}")
out=$(absolute "${1:-$build/contact_sheet.png}")
cd "$repo"
size=${SIZE:-480x270}
pass=${PASS:-presented}
rows=${ROWS:-$(awk 'BEGIN { for (i = 0; i < 16; i++) printf "%d ", int(i * 1007 / 15) }')}

SHOW_TARGETS=introtool scripts/build.sh "$build"
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT

montage_args=()
for row in $rows; do
  frame="$frames/row_$row.png"
  "$build/tools/introtool" frame --row "$row" --size "$size" --pass "$pass" "$frame"
  montage_args+=(-label "row $row" "$frame")
done
# The scene pass keeps its blur amount in alpha: show the colour alone.
montage -background '#202020' -fill white -pointsize 14 -alpha off "${montage_args[@]}" \
  -tile 4x -geometry +4+4 "$out"
echo "$out"
