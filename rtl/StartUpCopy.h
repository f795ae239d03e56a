// The start-up copy: a folder "StartUp" beside the executable is copied into
// the user's roaming application-data folder at every start.
#pragma once

#include <filesystem>

namespace rtl {

// Copies the files and sub-folders of the folder `source` recursively into
// `target`, creating missing folders and leaving every existing entry alone,
// even a file whose content differs. Nothing happens, and nothing is created,
// when `source` is not a folder. Raises an rtl::Exception when an entry cannot
// be copied; a file whose copy failed half-way is removed again.
void CopyStartUpFolder(const std::filesystem::path& source, const std::filesystem::path& target);

// The folder of the running executable; empty when it cannot be found.
std::filesystem::path ExecutableFolder();
// The roaming application-data folder: $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share (the home folder of the user's account when
// HOME is unset or empty); empty when neither is known.
std::filesystem::path RoamingAppDataFolder();

// The unit's initialisation: copies ExecutableFolder()/"StartUp" into RoamingAppDataFolder().
void StartUpCopyInitialization();

}  // namespace rtl
