// Builds the help table PLVHLP.DBF / PLVHLP.DBT from the text sources
// help/01.txt .. help/10.txt: record n holds topic n. Lines of a source are
// joined with CR LF, as the memo editor keeps them.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/table/table.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plvhlp_build HELP-SOURCE-DIR OUTPUT-DIR\n");
        return 2;
    }
    const std::string src = argv[1], out = argv[2];
    try {
        rt::Table::create(out + "/PLVHLP.DBF", {{"TEXT", 'M', 10, 0}});
        auto t = rt::Table::open(out + "/PLVHLP.DBF");
        for (int n = 1; n <= 10; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "/%02d.txt", n);
            std::ifstream f(src + name, std::ios::binary);
            std::string text, line;
            bool first = true;
            while (std::getline(f, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!first) text += "\r\n";
                text += line;
                first = false;
            }
            t->append_blank();
            t->set(0, rt::Value(text));
        }
        t->flush();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plvhlp_build: %s\n", e.what());
        return 1;
    }
    return 0;
}
