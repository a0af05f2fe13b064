#!/usr/bin/env bash
# Drives the spin edit of control_form with real X input on a virtual desktop of its own:
# typed digits and a refused letter, a click on each half of the button, a half held until it
# has repeated and then released, the arrow keys, Enter, Tab to the default button and Space on
# it, and Escape; then checks what the form reported.
set -euo pipefail
form="$1"
if [[ "${INNER:-}" != 1 ]]; then
  exec env INNER=1 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
fi
source "$(dirname "$0")/xvfb_form.sh"
start_form "$form"
# The form's client area is at the desktop's origin; the edit at (112, 16), 61 x 21, and its
# button at (39, -1) of the edit's client area, inside a border of 2.
xdotool mousemove 60 60 type --delay 100 "12a"
await_reports 2
xdotool mousemove 157 22 click 1
await_reports 3
xdotool mousemove 168 32 click 1
await_reports 4
xdotool mousemove 157 22 mousedown 1
await_reports 9  # five steps while held
xdotool mouseup 1 mousemove 60 60 key Down
# The held half only ever steps up: after the clicks, a value below the one before is the Down
# key's.
stepped_down() {
  local v i
  mapfile -t v < <(grep '^value' "$out" | cut -d' ' -f2)
  for ((i = 5; i < ${#v[@]}; i++)); do ((v[i] < v[i - 1])) && return 0; done
  return 1
}
wait_until stepped_down || { echo "the Down key made no step down"; cat "$out"; exit 1; }
# From here on the form reports only what each key does: a step the released button made by
# itself would stand among them, and the checks at the end find it.
released=$(reports)
xdotool key --delay 100 Up Up
await_reports $((released + 2))
xdotool key Return
await_reports $((released + 3))
xdotool key Tab
await_reports $((released + 4))  # the focus has reached the default button
xdotool key space
await_reports $((released + 5))
xdotool key Escape
expect_form_closed
mapfile -t lines <"$out"
values=()
for l in "${lines[@]}"; do [[ "$l" == value* ]] && values+=("${l#value }"); done
fail() { echo "$1"; printf '%s\n' "${lines[@]}"; exit 1; }
[[ "${values[*]:0:4}" == "1 12 13 12" ]] || fail "typing and the two halves"
held=0
while ((4 + held < ${#values[@]} && values[4 + held] == 13 + held)); do ((++held)); done
((held >= 5)) || fail "holding a half made $held steps"
((${#values[@]} == 4 + held + 3)) || fail "the button went on stepping after its release"
last=$((12 + held))
[[ "${values[*]: -3}" == "$((last - 1)) $last $((last + 1))" ]] || fail "the arrow keys"
[[ "${lines[-4]}" == "click OK" ]] || fail "Enter"
[[ "${lines[-3]} ${lines[-2]}" == "focus OK click OK" ]] || fail "Tab to the default button and Space"
[[ "${lines[-1]}" == "click Cancel" ]] || fail "Escape"
echo "spin edit: ${values[*]}"
