#include "glyphor_app.h"

#include <memory>

#include "dialog_host.h"
#include "glyphor_dlg.h"

namespace glyphor {

bool CGlyphorApp::InitInstance(DialogHost& host) {
    registryKey_ = "Local AppWizard-Generated Applications";
    // The dialog holds a whole module matrix by value; it lives for the modal run only.
    auto dlg = std::make_unique<CGlyphorDlg>(host);
    dlg->m_strStartupFile = fileName_;
    host.DoModal(*dlg);
    return false;
}

void CGlyphorApp::ParseCommandLine(const std::vector<std::string>& arguments) {
    fileName_ = arguments.empty() ? std::string() : arguments.front();
}

}  // namespace glyphor
