// The program's entry point: the command line read, then the program on
// the terminal (plavik [REGISTRY-FILE]) or a command-line form for scripts.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/startup.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "platform/term/terminal.h"
#include "platform/core/errors.h"
#include "platform/overlay/error_line.h"
#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/io/printer.h"
#include "platform/table/workareas.h"
#include "platform/table/table.h"

namespace {

// Runs the program; an error nothing else handled (a damaged table, for
// one) goes to the run time's error line, which ends the program. Opening
// failures are asked "Retry? (Y/N)" where the tables are opened.
int run(const std::vector<std::string>& args) {
    try {
        try {
            plavik::PLAVIK(args);
        } catch (const rt::ProgramEnd&) {
            throw;
        } catch (const std::exception& e) {
            rt::fatal_error(e.what());
        }
    } catch (const rt::ProgramEnd& e) {
        return e.code;
    } catch (...) {
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace cli = plavik::cli;
    const cli::Parsed parsed = cli::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return cli::EXIT_USAGE;
    }
    const cli::Command& c = parsed.command;
    if (c.form == cli::Form::Help) {
        std::fputs(cli::HELP_TEXT, stdout);
        return 0;
    }
    if (c.form == cli::Form::Version) {
        std::puts(cli::VERSION_TEXT);
        return 0;
    }
    if (!c.directory.empty()) {
        if (const std::string why = rt::change_directory(c.directory); !why.empty()) {
            std::fprintf(stderr, "plavik: cannot use the directory %s: %s\n", c.directory.c_str(), why.c_str());
            return cli::EXIT_FAILED;
        }
    }
    if (c.form != cli::Form::Interactive) return cli::run_command(c);

    rt::runtime().install(rt::make_terminal_backend());
    const int code = run(c.operands);
    try {
        rt::printer_close();
        rt::runtime().areas.close_all();
    } catch (...) {
        // Closing must not keep the terminal raw.
    }
    rt::runtime().backend().shutdown();
    return code;
}
