// The command line: the interactive form `plavik [REGISTRY-FILE]` and the
// forms for scripts, `import`, `export` and `check`, with their options.
#pragma once
#include <string>
#include <vector>

namespace plavik::cli {

// Exit statuses of every form.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;   // no registry, a file that cannot be read, damage found
constexpr int EXIT_USAGE = 2;    // the command line is wrong
constexpr int EXIT_IN_USE = 3;   // the tables are held by another PLAVIK

enum class Form { Interactive, Import, Export, Check, Help, Version };
// Which jobs an export writes.
enum class Scope { All, Marked, Selected, Subset };
enum class Format { Csv, Json };

struct Command {
    Form form = Form::Interactive;
    std::string directory;               // -C: the data directory ("" the current one)
    std::vector<std::string> operands;   // the registry file of the interactive form and of import
    Scope scope = Scope::All;
    std::string subset;                  // --subset FILE.SUB
    Format format = Format::Csv;
    std::string output;                  // -o FILE ("" standard output)
};

// The command line read: the command, or the one line that says what is
// wrong with it (error non-empty; the form is then of no account).
struct Parsed {
    Command command;
    std::string error;
};
Parsed parse_command_line(const std::vector<std::string>& args);

// What --help prints.
extern const char* const HELP_TEXT;
// What --version prints.
extern const char* const VERSION_TEXT;

}  // namespace plavik::cli
