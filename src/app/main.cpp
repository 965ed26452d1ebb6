// plavik [REGISTRY-FILE]: the program's entry point on a terminal.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/term/terminal.h"
#include "platform/core/errors.h"
#include "platform/core/runtime.h"
#include "platform/platform.h"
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
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::puts("usage: plavik [REGISTRY-FILE]\n"
                  "Imports, browses, selects and prints the job-opportunity registry.\n"
                  "Works in the current directory, which holds its tables and files.");
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::puts("plavik 0.1");
        return 0;
    }
    rt::R().install(rt::make_terminal_backend());
    const int code = run(args);
    try {
        rt::printer_close();
        rt::R().areas.close_all();
    } catch (...) {
        // Closing must not keep the terminal raw.
    }
    rt::R().backend().shutdown();
    return code;
}
