#!/usr/bin/env bash
# The start-up copy of a folder "StartUp" beside the built program, and a
# start-up that fails in it, through the real executable.
# usage: startup-test.sh PATH/TO/Merivan
source "$(dirname "$0")/x11-session.sh"
exe=$(realpath "$1")

start_xserver
unset XDG_DATA_HOME

# install FOLDER: a copy of the program in a folder of its own.
install() { mkdir -p "$1" && cp "$exe" "$1/Merivan"; }

run_and_close() {  # run_and_close COMMAND...: start, wait for the window, close it
    start_program "$@"
    local wid
    wid=$(wait_window '^Talvoren/Calculator$')
    xwindow close "$wid"
    expect_exit 0
}

# Files and sub-folders are copied; a file already there stays as it is.
app=$work/copy
install "$app"
mkdir -p "$app/StartUp/sub/deeper" "$app/StartUp/empty"
printf 'alpha\n' >"$app/StartUp/a.txt"
printf 'new b\n' >"$app/StartUp/sub/b.txt"
printf 'gamma\n' >"$app/StartUp/sub/deeper/c.txt"
data=$work/copy-data
mkdir -p "$data/sub"
printf 'old b\n' >"$data/sub/b.txt"
run_and_close env XDG_DATA_HOME="$data" "$app/Merivan"
cmp -s "$app/StartUp/a.txt" "$data/a.txt" || fail "a.txt was not copied"
cmp -s "$app/StartUp/sub/deeper/c.txt" "$data/sub/deeper/c.txt" || fail "sub/deeper/c.txt was not copied"
[[ -d $data/empty ]] || fail "the empty folder was not made"
[[ $(cat "$data/sub/b.txt") == "old b" ]] || fail "an existing file was overwritten"
ok "StartUp is copied into the application-data folder, existing files left alone"

# Without $XDG_DATA_HOME the folder is ~/.local/share.
home=$work/home
mkdir -p "$home"
run_and_close env HOME="$home" "$app/Merivan"
cmp -s "$app/StartUp/a.txt" "$home/.local/share/a.txt" || fail "nothing copied into ~/.local/share"
ok "without XDG_DATA_HOME the copy goes to ~/.local/share"

# No StartUp folder: nothing is made.
bare=$work/bare
install "$bare"
run_and_close env XDG_DATA_HOME="$work/bare-data" "$bare/Merivan"
[[ ! -e $work/bare-data ]] || fail "the application-data folder was made without a StartUp folder"
home2=$work/home2
mkdir -p "$home2"
run_and_close env HOME="$home2" "$bare/Merivan"
[[ ! -e $home2/.local/share ]] || fail "~/.local/share was made without a StartUp folder"
ok "without a StartUp folder nothing is created"

# An entry that cannot be copied stops start-up: the run-time error box, no
# window, exit code 217.
broken=$work/broken
install "$broken"
mkdir -p "$broken/StartUp"
mkfifo "$broken/StartUp/pipe"
start_program env XDG_DATA_HOME="$work/broken-data" "$broken/Merivan"
box=$(wait_window '^Error$')
[[ -z $(xdotool search --name '^Talvoren/Calculator$' 2>/dev/null || true) ]] || fail "the main window was made"
xwindow close "$box"
expect_exit 217
ok "a StartUp entry that cannot be copied gives runtime error 217 and no window"

# run_headless NAME COMMAND...: runs to its end; exit code in $code, its
# standard error in $work/NAME.err.
run_headless() {
    local name=$1; shift
    code=0
    timeout 60 "$@" >"$work/$name.out" 2>"$work/$name.err" || code=$?
}
hex16='[0-9A-F]{16}'

# No window system: the reports that cannot be shown go to stderr, and the
# program ends with its path's exit code, never an abort.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM)
run_headless nodisplay "${nodisplay[@]}" XDG_DATA_HOME="$work/bare-data" "$bare/Merivan"
[[ $code -eq 1 ]] || fail "exit code $code without a display, expected 1: $(cat "$work/nodisplay.err")"
grep -Eqx "Exception EWindowSystemError in module Merivan at $hex16\." "$work/nodisplay.err" ||
    fail "no Application Error text on stderr: $(cat "$work/nodisplay.err")"
grep -Fqx "No window system can be reached: no display is set." "$work/nodisplay.err" ||
    fail "stderr does not say why: $(cat "$work/nodisplay.err")"
run_headless gone env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE DISPLAY=:4711 XDG_DATA_HOME="$work/bare-data" "$bare/Merivan"
[[ $code -eq 1 ]] || fail "exit code $code with an unreachable display, expected 1"
grep -Fqx "No window system can be reached at display :4711." "$work/gone.err" ||
    fail "stderr does not name the display: $(cat "$work/gone.err")"
ok "without a window system the Application Error text goes to stderr, exit code 1"

run_headless broken "${nodisplay[@]}" XDG_DATA_HOME="$work/broken-data" "$broken/Merivan"
[[ $code -eq 217 ]] || fail "exit code $code for a failing start-up without a display, expected 217"
grep -Eqx "Runtime error 217 at $hex16" "$work/broken.err" || fail "no runtime error line: $(cat "$work/broken.err")"
ok "a failing start-up without a window system reports runtime error 217 on stderr"

# Memory running out in the table fills: the units filled so far are
# released, then runtime error 217. The sanitizer's own mappings do not fit
# under such a limit.
if [[ -z ${MERIVAN_SANITIZED:-} ]]; then
    run_headless oom bash -c 'ulimit -d 14000 && exec "$@"' - "${nodisplay[@]}" XDG_DATA_HOME="$work/bare-data" "$bare/Merivan"
    [[ $code -eq 217 ]] || fail "exit code $code when memory runs out, expected 217: $(cat "$work/oom.err")"
    grep -Eqx "Runtime error 217 at $hex16" "$work/oom.err" || fail "no runtime error line: $(cat "$work/oom.err")"
    # With a window system too: no thread of Qt's fits either, so no box.
    run_headless oomx bash -c 'ulimit -d 14000 && exec "$@"' - env XDG_DATA_HOME="$work/bare-data" "$bare/Merivan"
    [[ $code -eq 217 ]] || fail "exit code $code when memory runs out with a display, expected 217: $(cat "$work/oomx.err")"
    grep -Eqx "Runtime error 217 at $hex16" "$work/oomx.err" || fail "no runtime error line: $(cat "$work/oomx.err")"
    ok "memory running out at start-up gives runtime error 217 on stderr"
fi

# every_copy_whole SOURCE DATA: each file of SOURCE that stands in DATA is
# the same as its source there. all_copied SOURCE DATA: and every one stands
# there, with no temporary file left anywhere in DATA.
temp_name=.StartUpCopy.partial
every_copy_whole() {
    local f
    while IFS= read -r -d '' f; do
        [[ ! -e $2/$f ]] || cmp -s "$1/$f" "$2/$f" || fail "$f stands in the data folder but is not whole"
    done < <(cd "$1" && find . -type f -print0)
}
all_copied() {
    local f
    while IFS= read -r -d '' f; do
        cmp -s "$1/$f" "$2/$f" || fail "$f is not in the data folder whole"
    done < <(cd "$1" && find . -type f -print0)
    [[ -z $(find "$2" -name "$temp_name") ]] || fail "a temporary file was left: $(find "$2" -name "$temp_name")"
}

# A copy stopped part-way, at a point fixed by the file size limit: the
# program dies of SIGXFSZ while a large file is written. No file stands
# under its name unless whole; the next start finishes the copy.
part=$work/part
install "$part"
mkdir -p "$part/StartUp/sub"
printf 'small\n' >"$part/StartUp/small.txt"
head -c 3000000 /dev/urandom >"$part/StartUp/large.bin"
head -c 3000000 /dev/urandom >"$part/StartUp/sub/large.bin"
run_headless part bash -c 'ulimit -f 1000 && "$@"; exit $?' - "${nodisplay[@]}" XDG_DATA_HOME="$work/part-data" "$part/Merivan"
[[ $code -eq 153 ]] || fail "exit code $code under the file size limit, expected 153 (SIGXFSZ)"
[[ -n $(find "$work/part-data" -name "$temp_name") ]] || fail "the copy was not stopped while writing"
every_copy_whole "$part/StartUp" "$work/part-data"
run_and_close env XDG_DATA_HOME="$work/part-data" "$part/Merivan"
all_copied "$part/StartUp" "$work/part-data"
ok "a copy stopped part-way leaves no half file; the next start completes it"

# The same with SIGKILL at moments of the copy that vary with the delay,
# each followed by a start left to run.
big=$work/big
install "$big"
mkdir -p "$big/StartUp"
head -c 32000000 /dev/urandom >"$big/StartUp/f1"
for i in 2 3 4; do ln "$big/StartUp/f1" "$big/StartUp/f$i"; done
killed=0
for delay in 0 0.03 0.1 0.2; do
    rm -rf "$work/big-data"
    "${nodisplay[@]}" XDG_DATA_HOME="$work/big-data" "$big/Merivan" >/dev/null 2>&1 &
    pid=$!
    # The data folder is made as the copy begins.
    for _ in $(seq 500); do
        [[ -e $work/big-data ]] || ! kill -0 "$pid" 2>/dev/null && break
        sleep 0.01
    done
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null || true
    code=0
    wait "$pid" 2>/dev/null || code=$?
    [[ $code -eq 137 ]] && killed=$((killed + 1))
    every_copy_whole "$big/StartUp" "$work/big-data"
    run_headless big "${nodisplay[@]}" XDG_DATA_HOME="$work/big-data" "$big/Merivan"
    [[ $code -eq 1 ]] || fail "exit code $code after a killed start, expected 1"
    all_copied "$big/StartUp" "$work/big-data"
done
ok "$killed of 4 starts killed during the copy left no half file; the next start completed it each time"

# Closed standard streams are opened on /dev/null before anything else opens
# a descriptor: the program ends as it does with them open. With a display,
# and no XDG_RUNTIME_DIR for Qt to warn about, the X connection would
# otherwise take number 2 and Qt's warning would be written into it.
for closed in "2" "0 1 2"; do
    redirect=
    for fd in $closed; do redirect+=" $fd>&-"; done
    run_headless closed bash -c "exec \"\$@\" $redirect" - "${nodisplay[@]}" XDG_DATA_HOME="$work/bare-data" "$bare/Merivan"
    [[ $code -eq 1 ]] || fail "exit code $code without a display and$redirect, expected 1"
    start_program bash -c "exec \"\$@\" $redirect" - env -u XDG_RUNTIME_DIR XDG_DATA_HOME="$work/bare-data" "$bare/Merivan"
    wid=$(wait_window '^Talvoren/Calculator$')
    for fd in $closed; do
        [[ $(readlink "/proc/$program_pid/fd/$fd") == /dev/null ]] || fail "descriptor $fd is $(readlink "/proc/$program_pid/fd/$fd")"
    done
    xwindow close "$wid"
    expect_exit 0
    ok "started with$redirect, the program ends as without, with and without a display"
done

# An executable whose folder's path is longer than the system takes, made and
# entered one step at a time. Without a folder StartUp it runs on, and the
# Application Error text names its module; with one the copy cannot be made
# and says so: runtime error 217.
step=$(printf 'd%.0s' $(seq 200))
mkdir -p "$work/deep"
(cd "$work/deep" && for _ in $(seq 22); do mkdir "$step" && cd "$step"; done && cp "$exe" Merivan)
in_deep=(bash -c 'cd "$1" && for _ in $(seq 22); do cd "$2"; done && shift 2 && exec "$@"' - "$work/deep" "$step")
run_headless deep "${in_deep[@]}" "${nodisplay[@]}" XDG_DATA_HOME="$work/deep-data" ./Merivan
[[ $code -eq 1 ]] || fail "exit code $code from the deep folder without a display, expected 1: $(cat "$work/deep.err")"
grep -Eqx "Exception EWindowSystemError in module Merivan at $hex16\." "$work/deep.err" ||
    fail "the Application Error text does not name the module: $(cat "$work/deep.err")"
"${in_deep[@]}" bash -c 'mkdir StartUp && echo data >StartUp/a.txt'
run_headless deepcopy "${in_deep[@]}" "${nodisplay[@]}" XDG_DATA_HOME="$work/deep-data" ./Merivan
[[ $code -eq 217 ]] || fail "exit code $code with a StartUp folder in the deep folder, expected 217"
grep -Eqx "Runtime error 217 at $hex16" "$work/deepcopy.err" || fail "no runtime error line: $(cat "$work/deepcopy.err")"
[[ ! -e $work/deep-data ]] || fail "the application-data folder was made"
ok "an executable folder too long for the system: the module is named, and a StartUp folder there gives 217"
