#pragma once

// A file read from its start to its end in blocks, or standard input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace house_tool {

class InputFile {
public:
    // Opens the file at `path`, or takes standard input for "-". Throws
    // Failure naming the path where it cannot be opened.
    explicit InputFile(std::string path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&&) = delete;
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile();

    // Appends up to `most` bytes to `bytes`, as many as come before the end;
    // none at the end. Throws Failure naming the path where it cannot read.
    std::size_t ReadInto(std::string& bytes, std::size_t most);

    // The size of a regular file; empty for a pipe or a device.
    [[nodiscard]] std::optional<std::uint64_t> Size() const noexcept { return m_size; }

    // The open file, for what else reads it or watches it.
    [[nodiscard]] int Descriptor() const noexcept { return m_descriptor; }

    // The path as given, "-" for standard input.
    [[nodiscard]] const std::string& Path() const noexcept { return m_path; }

private:
    std::string m_path;
    int m_descriptor = -1;
    std::optional<std::uint64_t> m_size;
};

} // namespace house_tool
