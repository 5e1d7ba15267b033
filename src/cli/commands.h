#pragma once

namespace glyphor::cli {

// Each returns the process exit status: 0 success, 1 the work failed, 2 bad usage.
// argv[0] is the command's own name ("encode", "decode", "scan").
int runEncode(int argc, char** argv);
int runDecode(int argc, char** argv);
int runScan(int argc, char** argv);

}  // namespace glyphor::cli
