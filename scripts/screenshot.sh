#!/usr/bin/env bash
# Makes docs/screenshot.png from the real program: a small RAD file open in
# the editor on a headless X display, row 3 picked.
# Usage: scripts/screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}

# The build, and the display tools with it.
VARROW_EXTRA_PACKAGES="xvfb xauth imagemagick xdotool x11-utils" scripts/setup.sh build

scratch=$(mktemp -d)
xvfb=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A program folder of its own: the program, its help file, a RAD file and a
# settings file that opens it.
dir=$scratch/varrow
mkdir -p "$dir" "$scratch/home" "$scratch/runtime" "$scratch/fonts"
chmod 700 "$scratch/runtime"
cp build/bin/varrow build/bin/ruruvuvuzudo.rtf "$dir/"
printf '%s\t\t%s %s %s %s\r\n' \
  lava1 255 96 0 800 \
  slime 64 255 32 300 \
  sky5 110 140 255 200 \
  torch1 255 180 90 600 \
  lamp_blue 40 80 255 450 \
  tech_lt2 255 255 230 1000 \
  fire_red 255 40 10 700 \
  glass_grn 90 255 160 150 \
  sun_warm 255 220 160 2000 \
  neon_pink 255 60 200 350 >"$dir/lights.rad"
printf '[defaults]\r\nraddir=%s/\r\ncurfile=%s/lights.rad\r\n' "$dir" "$dir" >"$dir/varrow.ini"

# The same fonts on every machine: Liberation alone, under the system's
# aliases (Arial and MS Sans Serif become Liberation Sans).
cat >"$scratch/fonts/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <cachedir>$scratch/fonts/cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <alias><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>Liberation Mono</family></prefer></alias>
</fontconfig>
EOF

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$scratch/display")

HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime FONTCONFIG_FILE=$scratch/fonts/fonts.conf \
  LANG=C.UTF-8 QT_QPA_PLATFORMTHEME= QT_FONT_DPI=96 "$dir/varrow" 2>/dev/null &
program=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Varrow' | head -1)
sleep 1
title=$(xdotool getwindowname "$window")
case "$title" in
  *"$dir/lights.rad") ;;
  *) echo "the editor did not open lights.rad: '$title'" >&2; exit 1 ;;
esac

# Row 3 of the table, picked from the keyboard: the table has the focus at
# start-up, on row 1.
xdotool windowfocus --sync "$window" key Down Down
sleep 0.5

mkdir -p "$(dirname "$out")"
import -window "$window" "$out"

# A user's close: File > Exit.
xdotool windowfocus --sync "$window" key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  echo "the editor did not close on File > Exit" >&2
  exit 1
fi
program=""
echo "$out: $(identify -format '%wx%h' "$out")"
