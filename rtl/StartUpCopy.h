// The start-up copy: a folder "StartUp" beside the executable is copied into
// the user's roaming application-data folder at every start.
#pragma once

#include <filesystem>

namespace rtl {

// Copies the files and sub-folders of `source` recursively into `target`,
// creating missing folders and leaving existing files alone. Nothing happens
// when `source` does not exist. Raises an rtl::Exception when a file cannot be copied.
void CopyStartUpFolder(const std::filesystem::path& source, const std::filesystem::path& target);

// The folder of the running executable, and the roaming application-data
// folder ($XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path ExecutableFolder();
std::filesystem::path RoamingAppDataFolder();

// The unit's initialisation: copies ExecutableFolder()/"StartUp" into RoamingAppDataFolder().
void StartUpCopyInitialization();

}  // namespace rtl
