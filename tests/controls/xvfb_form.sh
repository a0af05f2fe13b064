# Sourced by the real-input checks: runs control_form (with the arguments given) on the
# virtual desktop the check runs on, and waits for it to end. Every wait is for something the
# form or the desktop shows, with a generous limit, so a busy machine only makes a check slower.
export QT_QPA_PLATFORM=xcb
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# Runs its arguments until they succeed, for at most a minute.
wait_until() {
  for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
  return 1
}

# How many changes the form has reported.
reports() { grep -vc '^ready' "$out" || true; }
has_reports() { (($(reports) >= $1)); }

# Waits until the form has reported `$1` changes in all: the input before has been handled.
await_reports() {
  wait_until has_reports "$1" || { echo "the form reported $(reports) changes, not $1"; cat "$out"; exit 1; }
}

# Starts the form and waits until its message loop runs and its window is on the desktop.
start_form() {
  "$@" >"$out" 2>"$err" &
  pid=$!
  wait_until grep -q ready "$out" || { echo "the form did not start"; tail -n 60 "$err"; exit 1; }
  wait_until xdotool search --onlyvisible --name '^Controls' >/dev/null || { echo "the form is not shown"; exit 1; }
}

form_ended() { ! kill -0 "$pid" 2>/dev/null; }

# After the key that closes it: the form must end, and end well.
expect_form_closed() {
  if ! wait_until form_ended; then
    kill "$pid"
    echo "the form did not close"
    exit 1
  fi
  local status=0
  wait "$pid" || status=$?
  ((status == 0)) || { echo "the form ended with status $status"; tail -n 60 "$err"; exit 1; }
}
