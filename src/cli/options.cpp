// Reading the command line. Options may stand anywhere before "--"; those
// of export come after the word export. The first operand before "--"
// names the form when it is import, export or check.
#include "cli/options.h"

#include <optional>

namespace plavik::cli {

// The options listed here are matched by hand in Reader::word() and the forms in
// Reader::operand(), so a change there needs one here too.
const char* const HELP_TEXT =
    "usage: plavik [OPTIONS] [REGISTRY-FILE]\n"
    "       plavik [OPTIONS] import REGISTRY-FILE\n"
    "       plavik [OPTIONS] export [--all | --marked | --selected | --subset FILE.SUB]\n"
    "                               [--format csv|json] [-o FILE]\n"
    "       plavik [OPTIONS] check\n"
    "\n"
    "Imports, browses, selects and prints the job-opportunity registry. Without\n"
    "a command it runs on the terminal, importing REGISTRY-FILE when one is given.\n"
    "\n"
    "Commands:\n"
    "  import FILE      replace the jobs with a registry file's, then apply autoexec.sub\n"
    "  export           write jobs as CSV (RFC 4180) or JSON, in UTF-8\n"
    "  check            report what a start would repair, keep aside or refuse\n"
    "\n"
    "Options:\n"
    "  -C, --directory DIR  the data directory (default: the current one); names\n"
    "                       on the command line are read from there too\n"
    "  -h, --help           this text\n"
    "  --version            the program's version\n"
    "  --                   the end of the options: what follows are file names\n"
    "\n"
    "Export options:\n"
    "  --all                every job (the default)\n"
    "  --marked             the marked jobs\n"
    "  --selected           the jobs autoexec.sub's criterion selects\n"
    "  --subset FILE.SUB    the jobs a subset file's criterion selects\n"
    "  --format csv|json    CSV by default\n"
    "  -o, --output FILE    write FILE whole or not at all (default: standard output)\n"
    "\n"
    "Exit status: 0 done, 1 failed or damage found, 2 a wrong command line,\n"
    "3 the tables are in use by another PLAVIK.\n";

const char* const VERSION_TEXT = "plavik 0.1";

namespace {

// The text already has "plavik: " in front; tell() would put it there a second time.
std::string usage(const std::string& what) { return "plavik: " + what + " (see plavik --help)"; }

// Reads the command line one word at a time.
class Reader {
public:
    explicit Reader(const std::vector<std::string>& args) : args_(args) {}

    // Stops at the first error. The index moves on before word() runs, so value() finds the word
    // after the option at args_[i_]. The operands are counted only when every word has been read
    // without error. An error goes before --help and --version, and --help before --version.
    Parsed run() {
        while (i_ < args_.size() && out_.error.empty()) word(args_[i_++]);
        if (out_.error.empty()) finish();
        if (help_ && out_.error.empty()) out_.command.form = Form::Help;
        else if (version_ && out_.error.empty()) out_.command.form = Form::Version;
        return out_;
    }

private:
    Command& cmd() { return out_.command; }
    void fail(const std::string& what) {
        // The first error is kept, and later ones are dropped.
        if (out_.error.empty()) out_.error = usage(what);
    }

    // The value of an option: after "=" in "--name=value", the rest of
    // "-Xvalue", or the next word.
    std::optional<std::string> value(const std::string& name, std::optional<std::string> inline_value) {
        // A joined value counts even when it is empty: "--format=" gives an empty text and does
        // not take the next word.
        if (inline_value) return inline_value;
        // The next word is taken whatever it looks like: "-o --all" names a file "--all".
        if (i_ < args_.size()) return args_[i_++];
        fail("option '" + name + "' needs a value");
        return std::nullopt;
    }

    void set_scope(Scope s, const std::string& name) {
        // The same option given twice is refused too, while for --format, --output and --directory
        // the last one given holds.
        if (scope_set_) return fail("only one of --all, --marked, --selected, --subset may be given (" + name + ")");
        scope_set_ = true;
        cmd().scope = s;
    }

    void word(const std::string& w) {
        // A single "-" and an empty word are operands, as is every word after "--".
        if (ended_ || w.size() < 2 || w[0] != '-') return operand(w);
        if (w == "--") {
            ended_ = true;
            return;
        }
        // The name and any value joined to it.
        std::string name = w;
        std::optional<std::string> joined;
        if (w.rfind("--", 0) == 0) {
            // Split at the first "=", so "--output=a=b" has the value "a=b".
            if (const size_t eq = w.find('='); eq != std::string::npos) {
                name = w.substr(0, eq);
                joined = w.substr(eq + 1);
            }
        } else if (w.size() > 2) {
            // The name of a short option is two characters and the rest is its value: "-ojobs.csv"
            // gives "-o" and "jobs.csv". An "=" is not dropped here, so "-o=x" names the file
            // "=x".
            name = w.substr(0, 2);
            joined = w.substr(2);
        }
        // Looked up anew for each word, so the options of export are known only once the word
        // export has been read: "export --all" is accepted, "--all export" ends as an unknown
        // option.
        const bool export_form = cmd().form == Form::Export;
        if (name == "-C" || name == "--directory") {
            if (auto v = value(name, joined)) {
                if (v->empty()) return fail("option '" + name + "' needs a directory");
                cmd().directory = *v;
            }
        } else if ((name == "-h" || name == "--help") && !joined) {
            help_ = true;
        } else if (name == "--version" && !joined) {
            version_ = true;
        } else if (export_form && !joined && (name == "--all" || name == "--marked" || name == "--selected")) {
            set_scope(name == "--all" ? Scope::All : name == "--marked" ? Scope::Marked : Scope::Selected, name);
        } else if (export_form && name == "--subset") {
            if (auto v = value(name, joined)) {
                if (v->empty()) return fail("option '--subset' needs a subset file");
                set_scope(Scope::Subset, name);
                cmd().subset = *v;
            }
        } else if (export_form && name == "--format") {
            if (auto v = value(name, joined)) {
                if (*v == "csv") cmd().format = Format::Csv;
                else if (*v == "json") cmd().format = Format::Json;
                else fail("unknown format '" + *v + "' (csv or json)");
            }
        } else if (export_form && (name == "-o" || name == "--output")) {
            if (auto v = value(name, joined)) {
                if (v->empty()) return fail("option '" + name + "' needs a file name");
                cmd().output = *v;
            }
        } else {
            // Shows the whole word as typed, with any value joined to it, and not the name split
            // off.
            fail("unknown option '" + w + "'");
        }
    }

    void operand(const std::string& w) {
        // A form is named only by the first operand. In "import export" the second word is the
        // registry file, and "-- import" means a file called import. The cast to void lets the
        // assignment stand in a return.
        if (!ended_ && cmd().form == Form::Interactive && cmd().operands.empty()) {
            if (w == "import") return void(cmd().form = Form::Import);
            if (w == "export") return void(cmd().form = Form::Export);
            if (w == "check") return void(cmd().form = Form::Check);
        }
        cmd().operands.push_back(w);
    }

    // Checks the number of operands, which is known only at the end: at most one without a
    // command, exactly one for import, none for export and check. run_import() takes
    // operands.at(0) on the strength of this.
    void finish() {
        const std::vector<std::string>& ops = cmd().operands;
        switch (cmd().form) {
        case Form::Interactive:
            if (ops.size() > 1) fail("unexpected argument '" + ops[1] + "'");
            break;
        case Form::Import:
            if (ops.empty()) fail("import needs a registry file");
            else if (ops.size() > 1) fail("unexpected argument '" + ops[1] + "'");
            break;
        case Form::Export:
        case Form::Check:
            if (!ops.empty()) fail("unexpected argument '" + ops[0] + "'");
            break;
        default:
            break;
        }
    }

    // Held by reference, so the caller's words must outlive the Reader. In parse_command_line() it
    // lives for one expression only.
    const std::vector<std::string>& args_;
    size_t i_ = 0;
    bool ended_ = false, help_ = false, version_ = false, scope_set_ = false;
    Parsed out_;
};

}  // namespace

// A new Reader for each command line, since run() uses up its index and flags.
Parsed parse_command_line(const std::vector<std::string>& args) { return Reader(args).run(); }

}  // namespace plavik::cli
