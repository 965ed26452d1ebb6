// The peer of the keystroke and start-up benchmarks: a plain ncurses program
// that draws the program's main menu screen and, on each key, erases and
// redraws its whole window, leaving the difference to ncurses. Down moves
// the bar, q ends. With a SQLite database named on the command line it
// first counts the jobs and the marked jobs in it, as the program does.
#include <curses.h>
#include <sqlite3.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

// Both tables are indexed by the bar, 0 to 7, so a message must stand at the same index as its
// prompt; the loop in draw() and the modulo in main() count on 8 entries.
const char* const PROMPTS[8] = {"View Database",           "Select specific jobs",     "Print Options",
                                "Create the jobs Database", "Dial into remote system", "Edit/view modem setup",
                                "Unzip the downloaded file", "Quit to DOS"};
const char* const MESSAGES[8] = {
    "Scroll thru the available jobs",
    "Creates, save and/or load a subset of the jobs database",
    "Print call-lists, labels, and database dumps",
    "Import the wao.txt file into the database",
    "Download the Registry from a Bulletin Board - requires a HAYES-compatible MODEM",
    "",
    "",
    ""};

// These values are shown when no database is named; count() replaces them only once its query has
// given a row.
long jobs = 300, marked = 0;

void box(int top, int left, int bottom, int right) {
    mvaddstr(top, left, "\u2554");
    mvaddstr(top, right, "\u2557");
    mvaddstr(bottom, left, "\u255a");
    mvaddstr(bottom, right, "\u255d");
    for (int c = left + 1; c < right; ++c) {
        mvaddstr(top, c, "\u2550");
        mvaddstr(bottom, c, "\u2550");
    }
    for (int r = top + 1; r < bottom; ++r) {
        mvaddstr(r, left, "\u2551");
        mvaddstr(r, right, "\u2551");
    }
}

void draw(int bar) {
    erase();
    attrset(COLOR_PAIR(1));
    mvaddstr(0, 0, "PLAVIK  -  Job Opportunity Registry Database                  Version 0.1");
    mvaddstr(1, 0, "Copyright (c) 2026 The PLAVIK developers.  Free software under the MIT licence.");
    box(3, 18, 15, 50);
    // The title overwrites part of the top border, so it comes after box().
    mvaddstr(3, 27, "\u2563 MAIN MENU \u2560");
    for (int i = 0; i < 8; ++i) {
        attrset(COLOR_PAIR(i == bar ? 2 : 1));
        mvaddstr(5 + i, 20, PROMPTS[i]);
    }
    attrset(COLOR_PAIR(1));
    char n[16];
    mvaddstr(4, 66, "Job count:");
    std::snprintf(n, sizeof n, "%4ld", jobs);
    mvaddstr(4, 76, n);
    mvaddstr(6, 64, "Marked jobs:");
    std::snprintf(n, sizeof n, "%4ld", marked);
    mvaddstr(6, 76, n);
    mvaddstr(8, 62, "Registry:");
    mvaddstr(8, 72, "12/18/26");
    mvaddstr(10, 63, "Created:");
    mvaddstr(10, 72, "12/23/26");
    const std::string m = MESSAGES[bar];
    // Centred on 80 columns: a message of 30 characters starts at (80 - 30) / 2 = 25. One longer
    // than 80 would give no usable column.
    mvaddstr(16, int(80 - m.size()) / 2, m.c_str());
    for (int c = 0; c < 80; ++c) mvaddstr(18, c, "\u2591");
    mvaddstr(19, 0, "No job selection criterion has been set.");
    refresh();
}

void count(const char* path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // Each step runs only if the one before it succeeded. total() gives a floating-point 0.0 for
    // an empty table, where sum() would give NULL, so it is read as a double.
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*), total(marked) FROM jobs", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        jobs = sqlite3_column_int64(st, 0);
        marked = long(sqlite3_column_double(st, 1));
    }
    // Runs on failure too: SQLite takes a null statement or handle here as a no-op, and a failed
    // open can still leave a handle to close.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before initscr(), so that ncurses handles the multibyte box characters by the
    // environment's locale.
    std::setlocale(LC_ALL, "");
    if (argc > 1) count(argv[1]);
    initscr();
    raw();
    noecho();
    // Without this the Down key would arrive as the separate bytes of an escape sequence, never as
    // KEY_DOWN.
    keypad(stdscr, TRUE);
    curs_set(0);
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLACK);
    init_pair(2, COLOR_BLACK, COLOR_WHITE);
    int bar = 0;
    draw(bar);
    for (;;) {
        const int k = getch();
        // ERR ends the loop as well, or a closed input would keep it redrawing without end.
        if (k == 'q' || k == ERR) break;
        if (k == KEY_DOWN) bar = (bar + 1) % 8;
        draw(bar);
    }
    endwin();
    return 0;
}
