#pragma once

// Whole files, saved so that nothing is lost when a save is cut short, and
// read back within a limit. The document functions (SaveJsonFile,
// LoadCborFile and the rest) are built on these; they work for any contents.

#include "model/Export.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace house_files {

// Replaces the file at `path` with `contents`, so that whenever the program
// dies or the disk fills, the path holds either the old contents or the new
// ones, whole: writes a new file in the same folder, with no name where the
// file system has unnamed files (so that a save cut short leaves nothing
// behind), syncs it to the disk, renames it over the old one and syncs the
// folder. The new file keeps the old one's permissions, extended attributes
// (its ACL among them), and owner and group where the process may set them,
// and grants no one more where something cannot be kept; no other user can
// open it before it takes the old one's place. A new path gets 0666 less the
// umask; a symbolic link at `path` is replaced by the file, not followed. A
// hidden file that a save killed before its rename left is removed by the
// next save of the path where it is the saving user's own.
// Throws std::filesystem::filesystem_error naming `path` for any failure (no
// such folder, no permission, a full disk, a folder at `path`); a file the
// process may not write and a folder it may not read are refused before
// anything changes. Until the rename, a failure leaves the old file as it
// was and removes the new one; a folder that cannot be synced after it is
// reported too, with the new contents in place.
HOUSE_MODEL_EXPORT void ReplaceContents(const std::filesystem::path& path,
                                        std::string_view contents);
HOUSE_MODEL_EXPORT void ReplaceContents(const std::filesystem::path& path,
                                        const std::vector<std::uint8_t>& contents);

// Whether the first bytes of a document already settle its refusal: a reader
// refuses every document that begins so exactly as it refuses these bytes
// alone.
using RefusedFromStart = bool (*)(std::string_view firstBytes);

// Reads the whole file at `path` into `contents` and gives true, or gives
// false, having read no more than `limit` bytes and changed nothing, when the
// file holds more than `limit` bytes. A file that does not say its size (a
// pipe, a device) is read only up to where `refused`, if given, says that its
// first bytes settle its refusal: /dev/zero is not read to the limit. Throws
// std::filesystem::filesystem_error naming `path` for a file that cannot be
// read (no such file, no permission, a folder).
HOUSE_MODEL_EXPORT bool ReadContents(const std::filesystem::path& path, std::size_t limit,
                                     std::string& contents, RefusedFromStart refused = nullptr);
HOUSE_MODEL_EXPORT bool ReadContents(const std::filesystem::path& path, std::size_t limit,
                                     std::vector<std::uint8_t>& contents,
                                     RefusedFromStart refused = nullptr);

} // namespace house_files
