#pragma once

// The program's standard output, whose failure (a full disk, a closed pipe)
// ends the command, and its standard error, whose does not: there is nowhere
// left to say it.

#include <cstdio>
#include <string_view>

namespace house_tool {

class Output {
public:
    explicit Output(std::FILE* stream) noexcept : m_stream(stream) {}

    // Writes the bytes. Throws ClosedOutput when the stream's reader has
    // gone, OutputFailure when the stream cannot take them otherwise.
    void Write(std::string_view bytes);

    // Flushes what is buffered; throws as Write does.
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

    // Writes a failure's line: "house: " and what failed.
    void Failed(std::string_view what) const noexcept;

private:
    std::FILE* m_stream;
};

} // namespace house_tool
