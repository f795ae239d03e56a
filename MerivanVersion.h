// Name and version of the program, shared by the Windows resource script and
// the program itself. Plain macros only: the resource compiler reads this too.
#pragma once

#define MERIVAN_NAME "Merivan"
#define MERIVAN_VERSION_MAJOR 1
#define MERIVAN_VERSION_MINOR 0
#define MERIVAN_VERSION_RELEASE 0
#define MERIVAN_VERSION_BUILD 0
#define MERIVAN_VERSION_TEXT "1.0.0.0"
#define MERIVAN_PROGRAM_ID "Talvoren.Merivan"
