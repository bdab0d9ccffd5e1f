#pragma once

// Whole files, saved so that nothing is lost when a save is cut short, at
// once or as they are written, and read back within a limit. The document
// functions (SaveJsonFile, LoadCborFile and the rest) are built on these;
// they work for any contents.

#include "model/Export.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace house_files {

// A file saved as it is written, in the manner of ReplaceContents: the bytes
// that Write() is given go to a new file in the same folder, which Commit()
// syncs and renames over the old one, so that whenever the program dies or
// the disk fills, the path holds either the old contents or the new ones,
// whole. Until Commit() nothing at the path changes, however much is
// written, and the bytes are gathered into blocks, so that many small writes
// cost few system calls and a file of any length takes no more memory than a
// block:
//   house_files::CPendingFile file("houses.jsonl");
//   for (const CHouse& house : houses) {
//       WriteJsonLine(file, house);
//   }
//   file.Commit();                  // without it, the old file stays as it was
//
// What is at `path` decides what a save does there:
// - a regular file, or nothing, is replaced whole. The new file has no name
//   until it is whole where the file system has unnamed files (O_TMPFILE), so
//   that a save cut short, by a failure or by a kill, leaves nothing behind
//   and no other process can open it; elsewhere it has a hidden name,
//   readable by its owner alone. It keeps the old file's permissions,
//   extended attributes (its ACL among them), and owner and group where the
//   process may set them, and grants no one more where something cannot be
//   kept. A new path gets 0666 less the umask. A hidden file that a save
//   killed before its rename left is removed by the next save of the path,
//   where it is the saving user's own (owned by the process's effective
//   user).
// - a character device or a FIFO (/dev/null, a terminal, a named pipe) is
//   written into, as cp writes into one, and never replaced. ReplacesWhole()
//   is false: there nothing is whole, and what Write() has passed on stays
//   written whatever follows, an abandoned save's too. A FIFO is opened as cp
//   opens it, waiting for a reader.
// - a symbolic link is replaced by the file, not followed, so that a link
//   planted in a shared folder cannot lead a privileged program to overwrite
//   the file it names; but for one that is the saving user's own or root's
//   and leads to a character device or a FIFO (/dev/stdout, which leads to
//   /proc/self/fd/1, a user's link to a terminal), which is written into. It
//   is opened without being created and checked once open, so that a link
//   changed meanwhile leads nowhere else. Such a link that names one of the
//   process's own descriptors (/dev/stdout, /dev/stderr: /proc/self/fd/N) is
//   written through that descriptor, whatever it leads to, as a write to
//   standard output would be: a file that the shell opened with > or >>, a
//   pipe, a socket.
// - a folder, a block device and a socket are refused, the last two as "not
//   a regular file"; so are a file that the process may not write and a
//   folder that it may not read, which could not be synced once the new file
//   is in place. Every refusal comes from the constructor, before anything
//   changes.
// Any failure throws std::filesystem::filesystem_error naming the path and
// leaves the old file as it was, the pending file abandoned; a folder that
// cannot be synced after the rename is reported too, with the new contents in
// place. Once committed, abandoned, failed or moved from, a pending file is
// done: Write() and Commit() throw std::logic_error, and Abandon() does
// nothing.
class HOUSE_MODEL_EXPORT CPendingFile {
public:
    // Opens the save of `path`: the new file, or the device or FIFO that is
    // written into. Throws std::filesystem::filesystem_error for a path that
    // cannot be saved, having changed nothing.
    explicit CPendingFile(const std::filesystem::path& path);

    // The save goes with the object, which a function may give back; the one
    // moved from is done. A pending file assigned over is abandoned first.
    CPendingFile(CPendingFile&& other) noexcept;
    CPendingFile& operator=(CPendingFile&& other) noexcept;
    CPendingFile(const CPendingFile&) = delete;
    CPendingFile& operator=(const CPendingFile&) = delete;

    // Abandons the save unless it was committed.
    ~CPendingFile();

    // Appends the bytes to what is written: gathered into a block of 64 KiB,
    // written once the block is full; as many bytes as a block, where none
    // are gathered, are written as they are.
    void Write(std::string_view bytes);
    void Write(const std::vector<std::uint8_t>& bytes);

    // Writes what is left, syncs the new file to the disk, gives it what it
    // keeps of the old one, renames it over the old one and syncs the folder.
    // A device or a FIFO gets what is left and is closed.
    void Commit();

    // Leaves the path as it was and nothing beside it: the new file is
    // removed. A device or a FIFO is closed, keeping what it was given.
    void Abandon() noexcept;

    // Whether Commit() replaces the file whole: false for a device or a FIFO
    // written into, and for a pending file moved from.
    [[nodiscard]] bool ReplacesWhole() const noexcept;

private:
    class State;
    State& Pending();

    std::unique_ptr<State> m_pState;
};

// Replaces the file at `path` with `contents`, as a CPendingFile given them
// all and committed does: whenever the program dies or the disk fills, the
// path holds either the old contents or the new ones, whole (but for a
// character device or a FIFO, which is written into). Throws
// std::filesystem::filesystem_error naming `path` for any failure (no such
// folder, no permission, a full disk, a folder at `path`, a block device or a
// socket), having left the old file as it was; a folder that cannot be synced
// after the rename is reported too, with the new contents in place.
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
