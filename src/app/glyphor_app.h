#pragma once

#include <string>
#include <vector>

namespace glyphor {

class DialogHost;

// The application: runs the one main dialog modally on the given host; the program ends when
// it closes.
class CGlyphorApp {
  public:
    virtual ~CGlyphorApp() = default;

    // Returns false, so that the application ends once the dialog has closed.
    virtual bool InitInstance(DialogHost& host);

    // The program's arguments after its name: the first one is a picture to load at start,
    // as a file manager's "Open with" passes it. Paths are in the file system's own encoding.
    void ParseCommandLine(const std::vector<std::string>& arguments);
    const std::string& fileName() const { return fileName_; }

    // Set as in the original program; no value is ever read or written under it.
    const std::string& registryKey() const { return registryKey_; }

  private:
    std::string registryKey_;
    std::string fileName_;
};

}  // namespace glyphor
