#pragma once

// What every command works with: the standard streams, the progress line,
// the threads, and the reading of a file's records in order.

#include "app/house/ChunkReader.h"
#include "app/house/Failure.h"
#include "app/house/InputFile.h"
#include "app/house/OrderedRecords.h"
#include "app/house/Output.h"
#include "app/house/Progress.h"
#include "app/house/RecordFormat.h"
#include "app/house/Request.h"
#include "app/house/Status.h"
#include "app/house/WorkerPool.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace house_tool {

struct Session {
    Output& output;
    const Messages& messages;
    // The line of the command's long reads.
    Progress& progress;
    // The threads of every read, made once for the whole command.
    WorkerPool& pool;
};

// The form of the file at `path`: `named` where the command line names one,
// else the one its extension names. Throws Failure where neither does.
[[nodiscard]] Form FormOf(const std::string& path, std::optional<Form> named);

// Runs `read` on each of `files`, in order. A file that cannot be opened or
// read, or whose form is not known, is reported as a failure, and the files
// after it are read all the same; a failure of standard output ends it all.
// Gives Status::failed where a file failed, else Status::accepted.
[[nodiscard]] Status ForEachFile(const Session& session, const std::vector<std::string>& files,
                                 const std::function<void(const std::string& path)>& read);

// Reads the records of `input`, as OrderedRecords.h says, the reader
// refusing every class but `only`, with its progress line.
template <typename Digest>
void ReadRecords(const Session& session, InputFile& input, Form form,
                 std::optional<ObjectClass> only, const DigestMaker<Digest>& digest,
                 const OutcomeTaker<Digest>& take)
{
    const std::unique_ptr<RecordFormat> format = MakeFormat(form, only);
    session.progress.Begin(input.Path(), input.Size());
    ChunkReader chunks(input, *format, session.progress);
    ReadInOrder(chunks, *format, session.pool, digest, take);
    session.progress.End();
}

// The same, of the file at `path`.
template <typename Digest>
void ReadRecords(const Session& session, const std::string& path, Form form,
                 std::optional<ObjectClass> only, const DigestMaker<Digest>& digest,
                 const OutcomeTaker<Digest>& take)
{
    InputFile input(path);
    ReadRecords(session, input, form, only, digest, take);
}

} // namespace house_tool
