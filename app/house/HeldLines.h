#pragma once

// Lines of standard error held back until a command may say them (what repair
// drops, said once the save has succeeded): in memory up to a small bound,
// and past it in an unnamed temporary file, so that however many there are
// they take no more memory than the bound.

#include "app/house/Output.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace house_tool {

class CHeldLines {
public:
    // Holds the line and a line feed after it. Throws Failure where the
    // temporary file cannot be made or written.
    void Add(std::string_view line);

    // Says every line held, in order, and holds none after. Throws Failure
    // where the temporary file cannot be read back.
    void SayTo(const Messages& messages);

private:
    struct CloseFile {
        void operator()(std::FILE* file) const noexcept
        {
            // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the deleter owns what tmpfile gave
            (void)std::fclose(file);
        }
    };

    void Spill();
    // Says the whole lines held, keeping what is left of a line.
    void SayWhole(const Messages& messages);

    std::string m_sHeld;
    std::unique_ptr<std::FILE, CloseFile> m_pSpilled;
};

} // namespace house_tool
