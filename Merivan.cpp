// The main program. The command line is ignored.
#include "MerivanIcon.h"
#include "MerivanMain.h"
#include "MerivanVersion.h"
#include "rtl/StandardStreams.h"
#include "ui/Application.h"
#include "ui/Identity.h"

#ifdef __ELF__
namespace {
// Run by the loader before every static initialiser, the libraries' too: a
// closed standard stream is mended before any of them can open a descriptor
// in its place.
void MendStandardStreams(int, char**, char**) { rtl::OpenClosedStandardStreams(); }
[[gnu::section(".preinit_array"), gnu::used]] void (*const MendStandardStreamsFirst)(int, char**,
                                                                                     char**) = MendStandardStreams;
}  // namespace
#endif

int main() {
    // What the resources give the Windows build: the application's name,
    // version and icon, which every window without its own shows.
    ui::SetApplicationIdentity(u"" MERIVAN_NAME, u"" MERIVAN_VERSION_TEXT);
    const merivan::IconImage icon = merivan::DecodeIcon(merivan::MainIconFile());
    if (!icon.Argb.empty()) ui::SetApplicationIcon(icon.Width, icon.Height, icon.Argb.data());

    rtl::UnitTable units(merivan::ProgramUnits());
    return merivan::RunProgram(units, merivan::MainBody, ui::DoneApplication);
}
