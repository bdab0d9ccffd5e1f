#pragma once

// Other processes' writes to a file that is read and then replaced: a writer
// holding it open, appending to it, or replacing it meanwhile would lose what
// it writes to the file replaced. On Linux a read lease sees every writer:
// it can be had only while no process holds the file open for writing, and a
// process that opens it for writing later breaks it, and waits until the
// lease is let go. Where no lease can be had (a file of another owner, a file
// system without leases), the file's identity, size and modification time
// still show a writer that wrote, or a file replaced, before the last look.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace house_tool {

class CFileWatch {
public:
    // Watches the file at `path`, named `name` in messages and open for
    // reading at `descriptor` (which stays the caller's to close, after the
    // watch ends), from now on. Throws Failure where another process holds
    // it open for writing.
    CFileWatch(std::string name, std::filesystem::path path, int descriptor);
    CFileWatch(const CFileWatch&) = delete;
    CFileWatch& operator=(const CFileWatch&) = delete;
    CFileWatch(CFileWatch&&) = delete;
    CFileWatch& operator=(CFileWatch&&) = delete;
    // Lets the lease go: a writer that waits for it goes on.
    ~CFileWatch();

    // Whether a process has opened the file for writing since the watch
    // began; false where there is no lease to tell it. One system call.
    [[nodiscard]] bool WriterCame() const noexcept;

    // What has changed since the watch began, in words; empty where nothing
    // did: a writer came, the path names another file, or the file is no
    // longer `size` bytes long or was written. Flushes the file system's
    // writes first, so that a save's own sync after it is short.
    [[nodiscard]] std::optional<std::string> Changed(std::uint64_t size) const;

    // Whether a lease watches the file.
    [[nodiscard]] bool Leased() const noexcept { return m_bLeased; }

private:
    std::string m_sName;
    std::filesystem::path m_path;
    int m_nDescriptor = -1;
    bool m_bLeased = false;
    // The signal a broken lease sends, ignored while the lease is held: its
    // default action ends the process.
    void (*m_pPreviousSigio)(int) = nullptr;
    struct stat m_start {};
};

} // namespace house_tool
