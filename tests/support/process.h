#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace glyphor::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs argv[0] (a path, no shell) with the given standard input; collects both outputs.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {});

// Runs argv[0] with standard output, standard error or both on a pseudo-terminal (in raw
// mode: what the program writes arrives unchanged), the other on a pipe; standard input is
// empty. What the terminal got is in out when standard output is on it, else in err.
ProcessResult runOnTerminal(const std::vector<std::string>& argv, bool outputOnTerminal,
                            bool errorOnTerminal);

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Runs action with writes past the first bytes of a file failing, as on a full disk (the
// signal such writes raise is ignored meanwhile). False, without running it, when the limit
// cannot be set.
bool withFileSizeLimit(std::size_t bytes, const std::function<void()>& action);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

}  // namespace glyphor::test
