// The helpers of the fuzz targets: a working directory and a run time.
#include "fuzz/support/fuzz_target.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/globals.h"
#include "platform/runtime/runtime.h"
#include "platform/table/workareas.h"
#include "support/headless_backend.h"

namespace plavik::fuzz {

void fresh_dir() {
    static std::string dir;
    if (dir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "plavik-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so tmpl holds the real name afterwards.
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        // dir is constructed before this handler is registered, so at exit the handler runs before
        // the string is destroyed.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
    }
    // Done on every call, because put() and the targets open their files by relative name.
    if (chdir(dir.c_str()) != 0) std::abort();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
}

void fresh_runtime() {
    // Tables the previous input left open must not carry over into this one.
    rt::runtime().areas.close_all();
    auto b = std::make_unique<rt::HeadlessBackend>();
    b->set_today(rt::Date::from_ymd(2026, 12, 23));
    rt::runtime().install(std::move(b));
    reset_globals();
}

void put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a target opens the file.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace plavik::fuzz
