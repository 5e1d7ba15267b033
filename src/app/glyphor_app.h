#pragma once

#include <string>

namespace glyphor {

class DialogHost;

// The application: runs the one main dialog modally on the given host; the program ends when
// it closes.
class CGlyphorApp {
  public:
    virtual ~CGlyphorApp() = default;

    // Returns false, so that the application ends once the dialog has closed.
    virtual bool InitInstance(DialogHost& host);

    // Set as in the original program; no value is ever read or written under it.
    const std::string& registryKey() const { return registryKey_; }

  private:
    std::string registryKey_;
};

}  // namespace glyphor
