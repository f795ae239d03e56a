// The start-up copy: a folder "StartUp" beside the executable is copied into
// the user's roaming application-data folder at every start.
#pragma once

#include <filesystem>

namespace rtl {

// The name under which a file is written until it is whole; a source entry
// of that name is not copied.
inline constexpr char StartUpCopyTemporaryName[] = ".StartUpCopy.partial";

// Copies the files and sub-folders of the folder `source` recursively into
// `target`, creating missing folders and leaving every existing entry alone,
// even a file whose content differs. Nothing happens, and nothing is created,
// when `source` is not a folder. A file appears under its name only once it
// is whole: it is written under a temporary name in its folder, flushed and
// renamed into place; a temporary file that an interrupted copy left is
// removed. Raises an rtl::Exception when an entry cannot be copied or its
// path is too long for the system; a file whose copy failed half-way is
// removed again.
void CopyStartUpFolder(const std::filesystem::path& source, const std::filesystem::path& target);

// The folder of the running executable; empty when it cannot be found.
std::filesystem::path ExecutableFolder();
// The roaming application-data folder: $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share (the home folder of the user's account when
// HOME is unset or empty); empty when neither is known.
std::filesystem::path RoamingAppDataFolder();

// The unit's initialisation: copies ExecutableFolder()/"StartUp" into
// RoamingAppDataFolder(). Raises when such a folder is there, or may be, but
// the path of the executable's folder is too long for the system.
void StartUpCopyInitialization();

}  // namespace rtl
