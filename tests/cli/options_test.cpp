// The command line read into a form and its options, and the one line that
// refuses a wrong one.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/options.h"

namespace plavik::cli {
namespace {

// Runs command lines through parse_command_line and compares the outcome with tables of literals.
// words() cuts a line at white space and knows no quotes, so an argument with a blank in it cannot
// be written here, and the empty line gives an empty vector; the program's own name is not among
// the words. shown() flattens the parsed command into one string for the accepted lines, while
// refused lines are compared by their error text alone.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A command in a few words, for comparing: form, directory, operands,
// scope, subset, format, output.
std::string shown(const Command& c) {
    // Indexed by the enum's number, so the words must stand in the order of Form's values, and a
    // form added there needs its word here before it can be shown.
    static const char* const FORMS[] = {"interactive", "import", "export", "check", "help", "version"};
    static const char* const SCOPES[] = {"all", "marked", "selected", "subset"};
    std::string s = FORMS[int(c.form)];
    if (!c.directory.empty()) s += " dir=" + c.directory;
    for (const std::string& o : c.operands) s += " [" + o + "]";
    // Export's settings are added for that form alone: "import ./wao.txt" ends at its operand,
    // while a bare "export" still shows its defaults, "all csv".
    if (c.form == Form::Export) {
        s += std::string(" ") + SCOPES[int(c.scope)];
        if (!c.subset.empty()) s += "=" + c.subset;
        s += c.format == Format::Json ? " json" : " csv";
        if (!c.output.empty()) s += " out=" + c.output;
    }
    return s;
}

TEST(CommandLine, TheFormsAndTheirOptions) {
    struct Case {
        const char* line;
        const char* command;
    };
    // After "--" a word is an operand even if it looks like an option or names a form, so "--
    // import" stays interactive with the operand import. A lone "-" is an operand too. The "~"
    // comes back as written, since no shell has expanded it. Help wins over the form named before
    // it but keeps the operand already read.
    const Case cases[] = {
        {"", "interactive"},
        {"wao.txt", "interactive [wao.txt]"},
        {"-C /srv/jobs wao.txt", "interactive dir=/srv/jobs [wao.txt]"},
        {"--directory=/srv/jobs", "interactive dir=/srv/jobs"},
        {"-C/srv/jobs", "interactive dir=/srv/jobs"},
        {"-- -x.txt", "interactive [-x.txt]"},
        {"-- import", "interactive [import]"},
        {"- ", "interactive [-]"},
        {"import ./wao.txt", "import [./wao.txt]"},
        {"-C ~/jobs import /srv/bbs/wao.txt", "import dir=~/jobs [/srv/bbs/wao.txt]"},
        {"import -C d wao.txt", "import dir=d [wao.txt]"},
        {"import -- -x.txt", "import [-x.txt]"},
        {"import -- export", "import [export]"},
        {"export", "export all csv"},
        {"export --marked --format json", "export marked json"},
        {"export --selected -o jobs.csv", "export selected csv out=jobs.csv"},
        {"export --subset CLERKS.SUB --format=csv --output=x.csv", "export subset=CLERKS.SUB csv out=x.csv"},
        {"export --subset=A.SUB -ox.json --format json", "export subset=A.SUB json out=x.json"},
        {"export --all", "export all csv"},
        {"-C d check", "check dir=d"},
        {"check", "check"},
        {"--help", "help"},
        {"-h", "help"},
        {"import wao.txt --help", "help [wao.txt]"},
        {"--version", "version"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse_command_line(words(c.line));
        EXPECT_EQ(p.error, "") << c.line;
        EXPECT_EQ(shown(p.command), c.command) << c.line;
    }
}

TEST(CommandLine, AWrongOneIsRefusedInOneLineNamingWhatIsWrong) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Without export, "--marked" is as unknown as "--bogus", and so is "--format" after import. A
    // missing value and an empty one get different texts: "-C" at the end needs a value,
    // "--directory=" a directory. Of two scopes the second is the one named in brackets. A later
    // "--help" does not rescue a wrong option before it.
    const Case cases[] = {
        {"--bogus", "plavik: unknown option '--bogus' (see plavik --help)"},
        {"-x.txt", "plavik: unknown option '-x.txt' (see plavik --help)"},
        {"wao.txt --bogus", "plavik: unknown option '--bogus' (see plavik --help)"},
        {"--marked", "plavik: unknown option '--marked' (see plavik --help)"},
        {"import --format json wao.txt", "plavik: unknown option '--format' (see plavik --help)"},
        {"--help=x", "plavik: unknown option '--help=x' (see plavik --help)"},
        {"-C", "plavik: option '-C' needs a value (see plavik --help)"},
        {"--directory=", "plavik: option '--directory' needs a directory (see plavik --help)"},
        {"import", "plavik: import needs a registry file (see plavik --help)"},
        {"import a.txt b.txt", "plavik: unexpected argument 'b.txt' (see plavik --help)"},
        {"a.txt b.txt", "plavik: unexpected argument 'b.txt' (see plavik --help)"},
        {"export jobs.csv", "plavik: unexpected argument 'jobs.csv' (see plavik --help)"},
        {"check now", "plavik: unexpected argument 'now' (see plavik --help)"},
        {"export --format xml", "plavik: unknown format 'xml' (csv or json) (see plavik --help)"},
        {"export --marked --selected",
         "plavik: only one of --all, --marked, --selected, --subset may be given (--selected) (see plavik --help)"},
        {"export --subset", "plavik: option '--subset' needs a value (see plavik --help)"},
        {"export -o", "plavik: option '-o' needs a value (see plavik --help)"},
        {"--bogus --help", "plavik: unknown option '--bogus' (see plavik --help)"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_command_line(words(c.line)).error, c.error) << c.line;
}

}  // namespace
}  // namespace plavik::cli
