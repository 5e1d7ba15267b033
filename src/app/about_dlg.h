#pragma once

#include <string>

namespace glyphor {

// The about box: what it shows, in code page 936. The host draws it.
class CAboutDlg {
  public:
    static constexpr int kTemplateId = 100;
    static constexpr int kWidth = 248;  // dialog units
    static constexpr int kHeight = 72;

    CAboutDlg();
    virtual ~CAboutDlg() = default;

    // Replaces the template caption by the program's.
    virtual bool OnInitDialog();

    std::string caption;  // "About Glyphor" until OnInitDialog
    std::string text;
    std::string okText;
};

}  // namespace glyphor
