#include "cli/option_scanner.h"

namespace glyphor::cli {

std::string scanCommandLine(
    int argc, char** argv, std::span<const OptionEntry> options,
    const std::function<std::string(const OptionEntry&, std::string_view value)>& onOption,
    const std::function<std::string(std::string_view operand)>& onOperand) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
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
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        const OptionEntry* option = nullptr;
        for (const OptionEntry& entry : options) {
            if ((entry.shortName && name == entry.shortName) || name == entry.longName) {
                option = &entry;
            }
        }
        if (!option) {
            return "unknown option '" + std::string(arg) + "'";
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            if (!option->takesValue) {
                return "option " + std::string(option->longName) + " takes no value";
            }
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
