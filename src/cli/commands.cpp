// The frame every command-line form runs in.
#include "cli/commands.h"

#include <cstdio>
#include <exception>

#include "base/globals.h"
#include "platform/core/errors.h"
#include "platform/runtime/runtime.h"
#include "platform/io/leftovers.h"
#include "platform/table/table.h"
#include "platform/table/workareas.h"
#include "platform/term/batch.h"

namespace plavik::cli {

void tell(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "plavik: %s\n", text.c_str());
    std::fflush(stderr);
}

int run_command(const Command& c) {
    rt::runtime().install(rt::make_batch_backend());
    reset_globals();
    // The directory held as every run holds it, so that a start beside this
    // run takes nothing of ours for a killed run's leftovers; nothing swept.
    rt::sweep_leftovers({});
    int code = EXIT_FAILED;
    try {
        switch (c.form) {
        case Form::Import: code = run_import(c); break;
        case Form::Export: code = run_export(c); break;
        case Form::Check: code = run_check(c); break;
        default: code = EXIT_USAGE; break;
        }
    } catch (const CommandFailure& f) {
        tell(f.message);
        code = f.code;
    } catch (const rt::ProgramEnd& e) {
        code = e.code == 0 ? EXIT_FAILED : e.code;
    } catch (const std::exception& e) {
        tell(e.what());
        code = EXIT_FAILED;
    }
    try {
        rt::runtime().areas.close_all();
    } catch (const std::exception& e) {
        tell(e.what());
        if (code == EXIT_OK) code = EXIT_FAILED;
    }
    return code;
}

}  // namespace plavik::cli
