/*
 * Sets the about box's strings; OnInitDialog then replaces the first caption.
 */
#include "about_dlg.h"

namespace glyphor {

CAboutDlg::CAboutDlg() : caption("About Glyphor"), text("Glyphor v1.0"), okText("OK") {}

bool CAboutDlg::OnInitDialog() {
    caption = "Glyphor v1.0";
    return true;
}

}  // namespace glyphor
