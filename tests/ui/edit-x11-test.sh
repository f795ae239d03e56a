#!/usr/bin/env bash
# The edit box against Qt's line edit on a virtual X server, for what only X11
# has: its key bindings for the clipboards and the line, and the primary
# selection with the middle button.
# usage: edit-x11-test.sh PATH/TO/ui_tests
source "$(dirname "$0")/../program/x11-session.sh"
tests=$1

start_xserver
QT_QPA_PLATFORM=xcb "$tests" \
    --gtest_filter='EditKeys.ClipboardAndLineKeysOfThePlatformFromEveryStart:EditMouse.ThePrimarySelectionAndTheMiddleButton'
