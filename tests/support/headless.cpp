// The headless screen-test fixture: a fresh run time in a fresh data directory.
#include "support/headless.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/globals.h"
#include "platform/table/workareas.h"
#include "support/file_bytes.h"

namespace plavik::test {

std::string make_temp_dir(const std::string& tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("plavik-" + tag + "-XXXXXX")).string();
    // mkdtemp fills in the X's in tmpl's own buffer and returns a pointer into it; the return
    // below copies the path out before tmpl goes.
    char* d = mkdtemp(tmpl.data());
    if (!d) throw std::runtime_error("mkdtemp failed");
    return d;
}

void remove_tree(const std::string& dir) {
    // With an error code passed, a removal that fails does not throw; the result is dropped.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void Headless::SetUp() {
    char buf[4096];
    old_cwd_ = getcwd(buf, sizeof buf) ? buf : ".";
    dir_ = make_temp_dir("t");
    if (chdir(dir_.c_str()) != 0) FAIL() << "chdir " << dir_;
    auto b = std::make_unique<rt::HeadlessBackend>();
    // Taken before the move below hands ownership over: hb_ only borrows the backend, and keys()
    // relies on it staying installed.
    hb_ = b.get();
    hb_->set_today(rt::Date::from_ymd(2026, 12, 23));
    rt::runtime().install(std::move(b));
    reset_globals();
}

void Headless::TearDown() {
    // The work areas are closed while their files still exist, and the process leaves the
    // directory before it is removed.
    rt::runtime().areas.close_all();
    if (chdir(old_cwd_.c_str()) != 0) { /* nothing more to do */ }
    remove_tree(dir_);
}

std::string Headless::row(int r) const { return rt::runtime().screen.text(r); }
std::string Headless::at(int r, int c, int len) const { return rt::runtime().screen.text(r, c, len); }
rt::Attr Headless::attr(int r, int c) const { return rt::runtime().screen.at(r, c).attr; }

std::string Headless::dump() const {
    std::ostringstream o;
    // Rows below 10 get a leading blank, so that the bars of " 9|" and "10|" line up.
    for (int r = 0; r < rt::ROWS; ++r) o << (r < 10 ? " " : "") << r << "|" << row(r) << "|\n";
    return o.str();
}

void Headless::write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream f(dir_ + "/" + name, std::ios::binary);
    f << bytes;
}

std::string Headless::read_file(const std::string& name) const { return file_bytes(dir_ + "/" + name); }

}  // namespace plavik::test
