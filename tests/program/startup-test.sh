#!/usr/bin/env bash
# The start-up copy of a folder "StartUp" beside the built program, and a
# start-up that fails in it, through the real executable.
# usage: startup-test.sh PATH/TO/Merivan
source "$(dirname "$0")/x11-session.sh"
exe=$1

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
