#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace glyphor::test {

// The moments at which a write is interrupted, as seen from outside: in the folder of the
// file being written.
enum class WriteMoment {
    AtOnce,          // as soon as the writer runs, before anything is written
    TemporaryMade,   // the new file beside the target has appeared
    HalfWritten,     // it holds half of the new bytes
    Written,         // it holds all of them (being flushed or put in place)
    WritingInPlace,  // the target itself has started to change size
};

const char* momentName(WriteMoment moment);

struct InterruptedWrite {
    int status = 0;           // as waitpid gives it
    bool momentSeen = false;  // false when the writer ended before the moment came
};

// Runs write in a child process that ends when it returns, waits for the moment in folder
// (the target's size before the write is targetSize; the new bytes are newSize), sends the
// signal and waits for the child.
InterruptedWrite interruptWrite(const std::function<void()>& write, const std::string& folder,
                                const std::string& target, std::size_t targetSize,
                                std::size_t newSize, int signal, WriteMoment moment);

// The names in the folder, sorted.
std::vector<std::string> folderEntries(const std::string& folder);

}  // namespace glyphor::test
