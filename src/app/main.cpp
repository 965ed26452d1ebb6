// plavik [REGISTRY-FILE]: the program's entry point on a terminal.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/plavik.h"
#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/runtime.h"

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
    int code = 0;
    rt::R().install(rt::make_terminal_backend());
    try {
        plavik::PLAVIK(args);
    } catch (const rt::ProgramEnd& e) {
        code = e.code;
    }
    rt::R().areas.close_all();
    rt::R().backend().shutdown();
    return code;
}
