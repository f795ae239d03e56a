#!/usr/bin/env bash
# The built program end to end, as a user meets it: its window, a few lookups
# typed and clicked, a refused number, and closing the window; then, under a
# window manager, the error box that keeps the keyboard.
# usage: window-test.sh PATH/TO/Merivan
source "$(dirname "$0")/x11-session.sh"
exe=$1

start_xserver
export XDG_DATA_HOME=$work/data
# The program has no command line: not even the window system's own options
# may take effect (these would send the window elsewhere).
start_program "$exe" -platform offscreen --help -geometry 10x10
wid=$(wait_window '^Talvoren/Calculator$')
ok "the window \"Talvoren/Calculator\" is shown, the arguments ignored"

info=$(xwininfo -id "$wid")
width=$(sed -n 's/^ *Width: *//p' <<<"$info")
height=$(sed -n 's/^ *Height: *//p' <<<"$info")
[[ "$width x $height" == "334 x 485" ]] || fail "client size $width x $height, expected 334 x 485"
ok "client size 334 x 485"

hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
grep -q "minimum size: 334 by 485" <<<"$hints" && grep -q "maximum size: 334 by 485" <<<"$hints" ||
    fail "the window can be resized: $hints"
read -r _ functions decorations _ < <(xprop -id "$wid" -notype 32c _MOTIF_WM_HINTS | tr -d ',' | cut -d= -f2)
(( (functions & 0x10) == 0 && (decorations & 0x40) == 0 )) || fail "the window offers to maximise"
ok "fixed size, no maximise"

xprop -id "$wid" -notype 32c _NET_WM_ICON | xwindow same-icon "$here/../../Merivan.ico" || fail "wrong window icon"
ok "the window's icon is the program's main icon"

[[ $(memo_ink) -eq 0 ]] || fail "the text area is not empty at start"
ok "the text area starts empty"

lookup 1
until_memo '[[ $(memo_ink) -gt 200 ]]' "no verse shown for 1"
verse1=$(memo_digest)
ok "a verse is shown for 1"

lookup 2
until_memo '[[ $(memo_digest) != "$verse1" ]]' "2 shows the same as 1"
ok "2 shows another verse"

lookup 31103
until_memo '[[ $(memo_digest) == "$verse1" ]]' "31103 does not show the verse of 1"
ok "31103 shows the verse of 1 again"

# The same number in both modes: the pi lookup must show something else.
lookup 43
until_memo '[[ $(memo_digest) != "$verse1" ]]' "43 shows the same as 1"
verse43=$(memo_digest)
xdotool mousemove --window "$wid" "${pi_position[@]}" click 1
lookup 43
until_memo '[[ $(memo_digest) != "$verse43" && $(memo_ink) -gt 200 ]]' \
    "\"Pi Position\" with 43 shows no other text than \"Verse\" with 43"
ok "\"Pi Position\" with 43 lists digits and a verse of its own"

# A number of ten million digits through the real X clipboard: pasted into
# the box, a key typed at its end, and the lookups of both.
lookup 75
until_memo '[[ $(memo_digest) != "$verse43" ]]' "75 shows the verse of 43"
verse75=$(memo_digest)
lookup 7
until_memo '[[ $(memo_digest) != "$verse75" ]]' "7 shows the verse of 75"
verse7=$(memo_digest)
python3 -c 'import sys; sys.stdout.write("0" * 10000000 + "7")' | xclip -selection clipboard -i
xdotool mousemove --window "$wid" "${edit[@]}" click 1
xdotool key --clearmodifiers ctrl+a BackSpace ctrl+v
sleep 1
xdotool key 5
xdotool mousemove --window "$wid" "${button[@]}" click 1
until_memo '[[ $(memo_digest) == "$verse75" ]]' "ten million zeros, a 7 and a typed 5 do not show the verse of 75"
xdotool mousemove --window "$wid" "${edit[@]}" click 1
xdotool key --clearmodifiers End BackSpace
xdotool mousemove --window "$wid" "${button[@]}" click 1
until_memo '[[ $(memo_digest) == "$verse7" ]]' "ten million zeros and a 7 pasted do not show the verse of 7"
ok "ten million zeros and a 7 pasted from the X clipboard, a key at the end: their verses are shown"

# The X primary selection: what the mouse selects in the box is offered to
# other programs, and the middle button pastes what they offer.
xdotool mousemove --window "$wid" "${edit[@]}" click 1
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 20 "4242"
xdotool mousemove --window "$wid" "${edit[@]}" click --repeat 2 --delay 80 1
for _ in $(seq 50); do
    [[ $(xclip -o -selection primary 2>/dev/null || true) == 4242 ]] && break
    sleep 0.1
done
[[ $(xclip -o -selection primary 2>/dev/null || true) == 4242 ]] ||
    fail "a double click on 4242 offers \"$(xclip -o -selection primary 2>/dev/null || true)\" as the primary selection"
# Ctrl+A would offer the box's text: it goes before xclip offers the 7.
xdotool key --clearmodifiers ctrl+a BackSpace
printf 7 | xclip -selection primary -i
xdotool mousemove --window "$wid" "${edit[@]}" click 2
xdotool mousemove --window "$wid" "${button[@]}" click 1
until_memo '[[ $(memo_digest) == "$verse7" ]]' "a 7 pasted with the middle button does not show the verse of 7"
ok "the mouse's selection is the primary selection, and the middle button pastes it"

lookup abc
box=$(wait_window '^Error$' 30)
ok "abc is refused with the error box"
xwindow close "$box"
for _ in $(seq 100); do
    [[ -z $(xdotool search --onlyvisible --name '^Error$' 2>/dev/null || true) ]] && break
    sleep 0.2
done
until_memo '[[ $(memo_ink) -eq 0 ]]' "the text area is not empty after a refused number"
[[ -n $(xdotool search --onlyvisible --name '^Talvoren/Calculator$' 2>/dev/null || true) ]] ||
    fail "the window went with the error box"
ok "after the box the window goes on with an empty text area"

xwindow close "$wid"
expect_exit 0
ok "closing the window ends the program with exit code 0"

# Under a window manager a click on the main window makes it active, even
# while the error box blocks it: the box must take the keyboard back, so that
# Return closes it.
start_window_manager
start_program "$exe"
wid=$(wait_window '^Talvoren/Calculator$')
lookup abc
box=$(wait_window '^Error$' 30)
wait_active "$box" || fail "the error box does not have the keyboard"
xdotool mousemove --window "$wid" "${memo[@]:0:2}" click 1
sleep 0.5
wait_active "$box" || fail "after a click on the main window the error box has no keyboard"
xdotool key Return
for _ in $(seq 50); do
    [[ -z $(xdotool search --onlyvisible --name '^Error$' 2>/dev/null || true) ]] && break
    sleep 0.1
done
[[ -z $(xdotool search --onlyvisible --name '^Error$' 2>/dev/null || true) ]] ||
    fail "Return after a click on the main window does not close the error box"
ok "under openbox the error box keeps the keyboard: a click on the window, then Return closes the box"

xwindow close "$wid"
expect_exit 0
ok "the program ends with exit code 0"
