# Sourced by the tests that drive the built program on a virtual X server of
# their own: starts the server, starts and watches the program, cleans up.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
xvfb_pid=
wm_pid=
program_pid=
program_log=$work/program.log
also_kill=()  # more processes of a test's own, ended with the rest

xwindow() { python3 "$here/xwindow.py" "$@"; }

cleanup() {
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
    [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null || true
    for pid in "${also_kill[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -s $program_log ]]; then
        echo "--- program output" >&2
        cat "$program_log" >&2
    fi
    exit 1
}
ok() { echo "ok - $*"; }

# Starts Xvfb on a display number it picks itself, so that parallel tests
# never race for one.
start_xserver() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 300); do
        [[ -s $work/display ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
        sleep 0.1
    done
    [[ -s $work/display ]] || fail "Xvfb gave no display within 30 s"
    export DISPLAY=:$(head -1 "$work/display")
    # The program must reach this server, whatever platform the caller forced.
    unset QT_QPA_PLATFORM
    mkdir -p -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime
}

# Starts openbox on the server, with its defaults: from then on a click
# activates the window it lands on, as on a desktop.
start_window_manager() {
    openbox --sm-disable --config-file /dev/null >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return
        kill -0 "$wm_pid" 2>/dev/null || { cat "$work/openbox.log" >&2; fail "openbox did not start"; }
        sleep 0.1
    done
    fail "openbox did not take the screen within 10 s"
}

# wait_active WINDOW [SECONDS]: waits until WINDOW has the keyboard.
wait_active() {
    local want=$1 seconds=${2:-5}
    for _ in $(seq $((seconds * 10))); do
        [[ $(xdotool getactivewindow 2>/dev/null || true) == "$want" ]] && return 0
        sleep 0.1
    done
    return 1
}

# start_program COMMAND...: runs it in the background with its output logged.
start_program() {
    : >"$program_log"
    "$@" >"$program_log" 2>&1 &
    program_pid=$!
}

# wait_window TITLE_REGEX [SECONDS]: prints the id of the visible window with
# that title once it is there.
wait_window() {
    local title=$1 seconds=${2:-90} id
    for _ in $(seq $((seconds * 5))); do
        id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1 || true)
        if [[ -n $id ]]; then
            echo "$id"
            return
        fi
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended before a window \"$title\" showed"
        sleep 0.2
    done
    fail "no window \"$title\" within $seconds s"
}

# expect_exit CODE [SECONDS]: waits for the program to end with that code.
expect_exit() {
    local want=$1 seconds=${2:-60} code
    for _ in $(seq $((seconds * 5))); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$program_pid" 2>/dev/null && fail "the program still runs $seconds s after it was asked to close"
    code=0
    wait "$program_pid" || code=$?
    program_pid=
    [[ $code -eq $want ]] || fail "exit code $code, expected $want"
}

# The main window $wid, driven as a user would. Window-relative places from
# the window definition.
edit=(72 55)     # inside Edit1 (16,24 in Panel1 at 16,16; 273 x 30)
button=(252 91)  # inside Button1 (184,64 in Panel1; 105 x 22)
pi_position=(166 89)  # inside PiPosition (80,64 in Panel1; 120 x 19), right of Verse's box
memo=(20 148 297 289)  # inside Memo1 (16,144; 305 x 297)

capture() { xwd -silent -id "$wid" -out "$work/window.xwd"; }
memo_ink() { capture && xwindow ink "$work/window.xwd" "${memo[@]}"; }
memo_digest() { capture && xwindow digest "$work/window.xwd" "${memo[@]}"; }

lookup() {
    xdotool mousemove --window "$wid" "${edit[@]}" click 1
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 20 "$1"
    xdotool mousemove --window "$wid" "${button[@]}" click 1
}

# until_memo TEST DESCRIPTION: waits for the text area to pass TEST.
until_memo() {
    for _ in $(seq 100); do
        eval "$1" && return
        sleep 0.2
    done
    fail "$2"
}
