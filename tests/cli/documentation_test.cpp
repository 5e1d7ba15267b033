// The manual page and the bash completion know every option --help shows, and the completion
// takes names with spaces whole without extglob.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"

namespace glyphor {
namespace {

// The manual pages and the completion script are taken from the source tree, so installed copies
// play no part.
const std::string kData = std::string(GLYPHOR_SOURCE_DIR) + "/data";

// Options as --help lists them: words starting with '-' at the start of an option line.
std::set<std::string> optionsInHelp(const std::string& command) {
    const test::ProcessResult help = test::runProcess({GLYPHOR_CLI, command, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    std::set<std::string> options;
    const std::regex line(R"(^\s+(-[^ ]+(, --[^ ]+)?))");
    // Takes the bare name out of the matched words and stops at the first character that cannot
    // belong to it: "--mask=N" would give "--mask".
    const std::regex name(R"(--?[A-Za-z0-9][a-z0-9-]*)");
    std::size_t at = 0;
    while (at < help.out.size()) {
        // If the last line has no line feed, end is npos: substr then takes all that is left, and
        // the step at the bottom moves to the end of the text and stops the loop.
        const std::size_t end = help.out.find('\n', at);
        const std::string text = help.out.substr(at, end - at);
        std::smatch m;
        if (std::regex_search(text, m, line)) {
            const std::string names = m[1];
            for (auto it = std::sregex_iterator(names.begin(), names.end(), name);
                 it != std::sregex_iterator(); ++it) {
                options.insert(it->str());
            }
        }
        at = end == std::string::npos ? help.out.size() : end + 1;
    }
    return options;
}

// What the completion offers for the words given, the last being completed.
std::vector<std::string> completions(const std::vector<std::string>& words) {
    // Sets the variables that bash itself would set and calls the completion function directly.
    // Words go in single quotes, so spaces are kept, but a word must not contain a single quote.
    std::string script = "source '" + kData + "/glyphor-cli.bash'; COMP_WORDS=(";
    for (const std::string& w : words) {
        script += "'" + w + "' ";
    }
    // COMP_CWORD is the index of the last word, so the list must not be empty. If the function
    // leaves extglob on, an extra line EXTGLOB is printed and breaks the exact lists below. With
    // no completions, printf still writes one empty line, which gives one empty string.
    script +=
        "); COMP_CWORD=" + std::to_string(words.size() - 1) +
        "; _glyphor_cli; shopt -q extglob && echo EXTGLOB; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const test::ProcessResult r = test::runProcess({"/bin/bash", "-c", script});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> out;
    std::size_t at = 0;
    // Relies on each line ending with a line feed, as the printf above writes it.
    while (at < r.out.size()) {
        const std::size_t end = r.out.find('\n', at);
        out.push_back(r.out.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

TEST(Documentation, ManualAndCompletionKnowEveryOptionOfTheHelp) {
    const std::string manual = test::readFileBytes(kData + "/glyphor-cli.1");
    for (const std::string command : {"encode", "decode"}) {
        const std::set<std::string> options = optionsInHelp(command);
        // Guards against passing without checking anything: if the layout of the help changed and
        // the patterns matched little, the loop below would have next to nothing to compare.
        EXPECT_GE(options.size(), 10u) << command;
        const std::vector<std::string> offered = completions({"glyphor-cli", command, "-"});
        for (const std::string& option : options) {
            SCOPED_TRACE(command + " " + option);
            std::string roff;
            for (const char c : option) {
                // In the manual's source a hyphen of an option is written as \-, so "--fast" is
                // searched for as \-\-fast.
                roff += c == '-' ? std::string("\\-") : std::string(1, c);
            }
            EXPECT_THAT(manual, testing::HasSubstr(roff));
            // For the completion, only long options are required; the manual must have the short
            // ones too.
            if (option.starts_with("--")) {
                EXPECT_THAT(offered, testing::Contains(option));
            }
        }
    }
}

TEST(Documentation, CompletionTakesNamesWithSpacesWholeWithoutExtglob) {
    test::TempDir dir;
    test::writeFileBytes(dir.file("my picture.png"), "");
    test::writeFileBytes(dir.file("scan two.TIFF"), "");
    test::writeFileBytes(dir.file("notes.txt"), "");
    const std::vector<std::string> offered =
        completions({"glyphor-cli", "decode", dir.path().string() + "/"});
    // For decode, pictures alone are offered, with the case of the ending ignored, so notes.txt is
    // missing. The order is left open.
    EXPECT_THAT(offered, testing::UnorderedElementsAre(dir.file("my picture.png"),
                                                       dir.file("scan two.TIFF")));
    // After -o any file name may be completed, so here the text file is offered.
    EXPECT_THAT(completions({"glyphor-cli", "encode", "-o", dir.file("no")}),
                testing::ElementsAre(dir.file("notes.txt")));
    EXPECT_THAT(completions({"glyphor-cli", "decode", "--f"}), testing::ElementsAre("--fast"));
}

// The dialog's program answers --help and --version itself: no display is needed, no window
// opens.
TEST(Documentation, DialogProgramPrintsHelpAndVersionWithoutAWindow) {
    const std::string program = std::string(GLYPHOR_BINARY_DIR) + "/glyphor";
    for (const std::string option : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(option);
        // With both display variables removed, and no Qt platform chosen that could do without
        // them, the program cannot open a window. It has to answer before it would need one.
        const test::ProcessResult r =
            test::runProcess({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                              "QT_QPA_PLATFORM", program, option});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        if (option == "--version" || option == "-V") {
            // The pattern must match the whole output: the name, two numbers with a dot, and one
            // line feed.
            EXPECT_THAT(r.out, testing::MatchesRegex("glyphor [0-9]+\\.[0-9]+\n"));
        } else {
            EXPECT_THAT(r.out, testing::StartsWith("usage: glyphor [FILE]\n"));
        }
    }
    const std::string manual = test::readFileBytes(kData + "/glyphor.1");
    EXPECT_THAT(manual, testing::HasSubstr("\\-\\-help"));
    EXPECT_THAT(manual, testing::HasSubstr("\\-\\-version"));
}

}  // namespace
}  // namespace glyphor
