#pragma once

// A pipe whose writer pauses, for the tests of readers that must answer with
// what has come so far: a thread writes its parts in turn, each once the
// reader has taken all the bytes before it, or once the test has had its
// answer, then closes its end.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <istream>
#include <mutex>
#include <streambuf>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace pausing_pipe {

class PausingPipe {
public:
    // Bytes written once the reader has taken all those before them or,
    // after a pause, once the test has had its answer.
    struct Part {
        std::string bytes;
        bool afterAnswer;
    };

    // A pipe read through Stream(), as a program reads its standard input:
    // each read takes what read(2) gives, and nothing is ever said to be
    // ready.
    explicit PausingPipe(std::vector<Part> parts) : m_parts(std::move(parts))
    {
        std::array<int, 2> ends{};
        if (pipe(ends.data()) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe");
        }
        m_nReadEnd = ends[0];
        m_nWriteEnd = ends[1];
        m_writer = std::thread([this] { Write(); });
    }

    // A FIFO made at `path`, which a reader opens by its name as any file.
    // The writer holds it open for reading too, so that it may write before
    // the reader comes and after the reader has gone.
    PausingPipe(const std::filesystem::path& path, std::vector<Part> parts)
        : m_parts(std::move(parts))
    {
        if (mkfifo(path.c_str(), 0600) != 0) {
            throw std::system_error(errno, std::generic_category(), "mkfifo");
        }
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
        m_nWriteEnd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (m_nWriteEnd < 0) {
            throw std::system_error(errno, std::generic_category(), "open");
        }
        m_writer = std::thread([this] { Write(); });
    }

    PausingPipe(const PausingPipe&) = delete;
    PausingPipe& operator=(const PausingPipe&) = delete;
    ~PausingPipe()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopped = true;
        }
        m_changed.notify_all();
        m_writer.join();
        if (m_nReadEnd >= 0) {
            close(m_nReadEnd);
        }
    }

    std::istream& Stream() noexcept { return m_stream; }

    // Ends the writer's pause, the test having its answer: whether the
    // writer was still in it, and had not gone on when its patience ran out.
    bool Answered()
    {
        bool waiting = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            waiting = m_nPausesEnded == m_nAnswers;
            ++m_nAnswers;
        }
        m_changed.notify_all();
        return waiting;
    }

private:
    // Far longer than any reader takes, so that only a reader that waits for
    // the writer's next part sees it run out.
    static constexpr std::chrono::seconds patience{20};
    // How often the writer looks whether the reader has taken what it wrote.
    static constexpr std::chrono::milliseconds glance{1};

    class Buffer : public std::streambuf {
    public:
        explicit Buffer(PausingPipe& pipe) noexcept : m_pipe(pipe) {}

    protected:
        int_type underflow() override
        {
            ssize_t got = 0;
            do {
                got = read(m_pipe.m_nReadEnd, m_block.data(), m_block.size());
            } while (got < 0 && errno == EINTR);
            if (got <= 0) {
                return traits_type::eof();
            }
            setg(m_block.data(), m_block.data(), std::next(m_block.data(), got));
            return traits_type::to_int_type(m_block.front());
        }
        std::streamsize showmanyc() override { return 0; }

    private:
        PausingPipe& m_pipe;
        std::array<char, 4096> m_block{};
    };

    // Whether the reader has taken every byte written: the pipe holds none.
    [[nodiscard]] bool Drained() const
    {
        int held = 0;
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): ioctl's request
        return ioctl(m_nWriteEnd, FIONREAD, &held) == 0 && held == 0;
    }

    void Write()
    {
        std::size_t pauses = 0;
        for (const Part& part : m_parts) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                const std::size_t pause = pauses + 1;
                const auto givenUp = std::chrono::steady_clock::now() + patience;
                while (!m_bStopped && std::chrono::steady_clock::now() < givenUp &&
                       !(part.afterAnswer ? m_nAnswers >= pause : Drained())) {
                    m_changed.wait_for(lock, glance);
                }
                if (m_bStopped) {
                    break;
                }
                if (part.afterAnswer) {
                    m_nPausesEnded = pauses = pause;
                }
            }
            // Each part is far less than a pipe holds: written at once, and
            // whole before the reader sees any of it.
            std::size_t at = 0;
            while (at < part.bytes.size()) {
                const ssize_t put = write(m_nWriteEnd, &part.bytes.at(at), part.bytes.size() - at);
                if (put < 0 && errno != EINTR) {
                    break;
                }
                at += put < 0 ? 0 : static_cast<std::size_t>(put);
            }
        }
        close(m_nWriteEnd);
    }

    std::vector<Part> m_parts;
    int m_nReadEnd = -1;
    int m_nWriteEnd = -1;
    Buffer m_buffer{*this};
    std::istream m_stream{&m_buffer};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_nAnswers = 0;
    std::size_t m_nPausesEnded = 0;
    bool m_bStopped = false;
    std::thread m_writer;
};

} // namespace pausing_pipe
