#!/usr/bin/env bash
# The built program when its threads cannot start, through a preloaded
# library that refuses them: at every point of the start-up it ends with
# runtime error 217, and once its window is shown it needs no new thread, so
# it keeps answering. It never hangs.
# usage: shortage-test.sh PATH/TO/Merivan PATH/TO/librefuse_threads.so
source "$(dirname "$0")/x11-session.sh"
exe=$1
refuse=$2

start_xserver
start_window_manager
export XDG_DATA_HOME=$work/data
hex16='[0-9A-F]{16}'
# The sanitizer's runtime would otherwise insist on coming first.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0

# Thread creation fails from the (n+1)-th on: n = 0 before Qt starts, then
# at each of Qt's threads in turn, until the start-up needs no more.
shown=
for n in $(seq 0 12); do
    start_program env LD_PRELOAD="$refuse" MERIVAN_ALLOW_THREADS=$n "$exe"
    for _ in $(seq 150); do
        kill -0 "$program_pid" 2>/dev/null || break
        shown=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Talvoren/Calculator$' 2>/dev/null || true)
        [[ -n $shown ]] && break
        sleep 0.2
    done
    if [[ -n $shown ]]; then
        [[ $n -gt 0 ]] || fail "the window showed with no thread at all"
        xwindow close "$shown"
        expect_exit 0
        ok "threads refused from the first to the ${n}th: runtime error 217 each time; with $n the window shows"
        break
    fi
    kill -0 "$program_pid" 2>/dev/null && fail "no window and no exit 30 s after start, with $n threads allowed"
    expect_exit 217
    grep -Eqx "Runtime error 217 at $hex16" "$program_log" ||
        fail "with $n threads allowed, no runtime error line on stderr"
done
[[ -n $shown ]] || fail "the window never showed with up to 12 threads allowed"

# From the window on, no thread can start: a lookup that fills the text area
# (its scroll bar is painted with large fills), the error box, another
# lookup, and closing the window all go on.
start_program env LD_PRELOAD="$refuse" MERIVAN_REFUSE_THREADS="$work/refuse" "$exe"
wid=$(wait_window '^Talvoren/Calculator$')
touch "$work/refuse"
xdotool mousemove --window "$wid" "${pi_position[@]}" click 1
lookup 1000001
until_memo '[[ $(memo_ink) -gt 2000 ]]' "no digits shown for Pi Position 1000001"
digits=$(memo_digest)
lookup abc
box=$(wait_window '^Error$' 30)
xwindow close "$box"
lookup 7
until_memo '[[ $(memo_digest) != "$digits" && $(memo_ink) -gt 200 ]]' "Pi Position 7 shows nothing new"
xwindow close "$wid"
expect_exit 0
grep -q "Thread creation error" "$program_log" && fail "a thread was wanted after start-up"
ok "with no thread to be had after start-up, lookups, the error box and closing work"

# Memory for the window and 10 MB more (ulimit -d): the digits of Pi
# Position 1000001 fit in our tables but not in Qt's text document, which
# does not check its allocations, so Qt is not given them: "Out of memory."
# is reported, and the next lookup and closing the window work. Before, a
# thread of Qt's pool could not start there and the window hung. The
# sanitizer's own mappings do not fit under such a limit.
if [[ -z ${MERIVAN_SANITIZED:-} ]]; then
    start_program "$exe"
    wid=$(wait_window '^Talvoren/Calculator$')
    window_kb=$(awk '/^VmData:/ { print $2 }' "/proc/$program_pid/status")
    xwindow close "$wid"
    expect_exit 0
    start_program bash -c 'ulimit -d "$1" && exec "$2"' - $((window_kb + 10240)) "$exe"
    wid=$(wait_window '^Talvoren/Calculator$')
    xdotool mousemove --window "$wid" "${pi_position[@]}" click 1
    lookup 1000001
    reported=
    for _ in $(seq 150); do
        box=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -1 || true)
        [[ -n $box ]] && { xwindow close "$box"; reported=box; break; }
        grep -qx "Out of memory." "$program_log" && { reported=stderr; break; }
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended in the lookup"
        sleep 0.2
    done
    [[ -n $reported ]] || fail "no \"Out of memory.\" for Pi Position 1000001 under ulimit -d $((window_kb + 10240))"
    sleep 0.5
    lookup 7
    until_memo '[[ $(memo_ink) -gt 200 ]]' "Pi Position 7 shows nothing after the shortage"
    xwindow close "$wid"
    expect_exit 0
    ok "memory short after start-up: \"Out of memory.\" ($reported), then the next lookup and closing work"
fi

# The accessibility bridge still answers, with no thread started after
# start-up: on a session bus of our own, with the accessibility bus switched
# on, the running program lists its window in the accessible tree.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
also_kill+=($!)
for _ in $(seq 50); do [[ -s $work/bus ]] && break; sleep 0.1; done
[[ -s $work/bus ]] || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
a11y_bus() { gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus "$@"; }
a11y_bus --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null ||
    fail "the accessibility bus does not start"
a11y=$(a11y_bus --method org.a11y.Bus.GetAddress | sed -E "s/^\('(.*)',\)$/\1/")
# names_below BUS PATH: the names of an accessible's children, one a line.
names_below() {
    local child
    for child in $(gdbus call --address "$a11y" --dest "$1" --object-path "$2" \
                       --method org.a11y.atspi.Accessible.GetChildren 2>/dev/null |
                   grep -oE "'[^']*', objectpath '[^']*'" | tr -d "' " | sed 's/,objectpath/=/'); do
        gdbus call --address "$a11y" --dest "${child%%=*}" --object-path "${child#*=}" \
            --method org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name 2>/dev/null |
            sed -E "s/^\(<'(.*)'>,\)$/\1/"
    done
}
windows() {
    local app
    for app in $(gdbus call --address "$a11y" --dest org.a11y.atspi.Registry \
                     --object-path /org/a11y/atspi/accessible/root --method org.a11y.atspi.Accessible.GetChildren |
                 grep -oE "'[^']*', objectpath '[^']*'" | tr -d "' " | sed 's/,objectpath/=/'); do
        names_below "${app%%=*}" "${app#*=}"
    done
}
start_program env LD_PRELOAD="$refuse" MERIVAN_REFUSE_THREADS="$work/refuse-a11y" "$exe"
wid=$(wait_window '^Talvoren/Calculator$')
touch "$work/refuse-a11y"
listed=
for _ in $(seq 50); do
    windows | grep -qx 'Talvoren/Calculator' && { listed=1; break; }
    sleep 0.1
done
[[ -n $listed ]] || fail "the window is not in the accessible tree: $(windows | tr '\n' ' ')"
xdotool mousemove --window "$wid" "${pi_position[@]}" click 1
lookup 1000001
until_memo '[[ $(memo_ink) -gt 2000 ]]' "no digits shown for Pi Position 1000001 with the accessibility bus on"
xwindow close "$wid"
expect_exit 0
grep -q "Thread creation error" "$program_log" && fail "a thread was wanted after start-up"
ok "the accessibility bridge lists the window; still no thread is wanted after start-up"
