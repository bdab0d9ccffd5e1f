#pragma once

// The program's standard output, whose failure (a full disk, a closed pipe)
// is the command's failure, and its standard error, whose is not: there is
// nowhere left to say it.

#include <cstdio>
#include <string_view>

namespace house_tool {

class Output {
public:
    explicit Output(std::FILE* stream) noexcept : m_stream(stream) {}

    // Writes the bytes. Throws Failure when the stream cannot take them.
    void Write(std::string_view bytes);

    // Flushes what is buffered. Throws Failure when the stream cannot take it.
    void Finish();

private:
    std::FILE* m_stream;
};

// Writes to standard error and flushes it, whatever comes of it: there is no
// one left to tell.
void WriteUnchecked(std::FILE* stream, std::string_view bytes) noexcept;

// Lines of standard error: refusals, summaries, failures.
class Messages {
public:
    explicit Messages(std::FILE* stream) noexcept : m_stream(stream) {}

    // Writes the line and a line feed, wiping the progress line first.
    void Line(std::string_view line) const noexcept;

    // The stream, for the progress line.
    [[nodiscard]] std::FILE* Stream() const noexcept { return m_stream; }

private:
    std::FILE* m_stream;
};

} // namespace house_tool
