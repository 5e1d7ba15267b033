/*
 * Walks a command line once from left to right and sorts each argument into operand, bundle of
 * short options or long option. Options are looked up in the caller's table and handed to its
 * callbacks, which alone know what they mean. The first error text ends the walk; callbacks
 * already made are not undone.
 */
#include "cli/option_scanner.h"

namespace glyphor::cli {

std::string scanCommandLine(
    int argc, char** argv, std::span<const OptionEntry> options,
    const std::function<std::string(const OptionEntry&, std::string_view value)>& onOption,
    const std::function<std::string(std::string_view operand)>& onOperand) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The size test comes before arg[0] and also guarantees that arg[1], read further down,
        // exists.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (std::string error = onOperand(arg); !error.empty()) {
                return error;
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] != '-') {
            // Short options, bundled as getopt has them: "-lH" is "-l H", "-s8" is "-s 8",
            // "-0r" is "-0 -r"; a short option with a value takes the rest of the argument.
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const OptionEntry* option = nullptr;
                for (const OptionEntry& entry : options) {
                    // A null short name is skipped. The name must be a dash and exactly one
                    // character. The search does not stop at a match, so of two equal names the
                    // later entry wins.
                    if (entry.shortName && entry.shortName[1] == arg[k] &&
                        entry.shortName[2] == '\0') {
                        option = &entry;
                    }
                }
                if (!option) {
                    return "unknown option '-" + std::string(1, arg[k]) + "'";
                }
                std::string_view value;
                if (option->takesValue) {
                    // With "-s8" the value is "8", cut from the same argument. With "-s" alone the
                    // next argument is taken, even one that starts with '-', and the advanced i
                    // keeps it from being scanned again.
                    if (k + 1 < arg.size()) {
                        value = arg.substr(k + 1);
                    } else if (i + 1 < argc) {
                        value = argv[++i];
                    } else {
                        return "option " + std::string(option->shortName) + " needs a value";
                    }
                    // Ends the bundle, since what followed the letter was its value and not more
                    // options.
                    k = arg.size();
                }
                if (std::string error = onOption(*option, value); !error.empty()) {
                    return error;
                }
            }
            continue;
        }
        const std::size_t equals = arg.find('=');
        // Without '=' equals is npos, and the whole argument is the name.
        const std::string_view name = arg.substr(0, equals);
        const OptionEntry* option = nullptr;
        for (const OptionEntry& entry : options) {
            if (name == entry.longName) {
                option = &entry;
            }
        }
        if (!option) {
            return "unknown option '" + std::string(name) + "'";
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            if (!option->takesValue) {
                return "option " + std::string(option->longName) + " takes no value";
            }
            // "--name=" gives an empty value and no error here; whether that is acceptable is up
            // to the callback.
            value = arg.substr(equals + 1);
        } else if (option->takesValue) {
            if (i + 1 >= argc) {
                return "option " + std::string(arg) + " needs a value";
            }
            value = argv[++i];
        }
        if (std::string error = onOption(*option, value); !error.empty()) {
            return error;
        }
    }
    return {};
}

}  // namespace glyphor::cli
