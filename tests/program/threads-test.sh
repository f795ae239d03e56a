#!/usr/bin/env bash
# The built program when its threads cannot start, through a preloaded
# library that refuses them: at every point of the start-up it ends with
# runtime error 217, and once its window is shown it needs no new thread, so
# it keeps answering. It never hangs.
# usage: threads-test.sh PATH/TO/Merivan PATH/TO/librefuse_threads.so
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
