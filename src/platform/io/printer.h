// Printer output: a byte stream positioned by rows and columns.
#pragma once
#include <string>
#include <string_view>

namespace rt {

// The byte stream the program names with set_printer() ("file", "|command";
// none until it does). Output is buffered until print_flush(), which ends a
// print job (a command is run once per job). A stream that cannot be opened
// or written asks "Retry? (Y/N)" on row 0.
void set_printer(const std::string& device);                 // taken when the next job starts
void print_at(int row, int col, std::string_view text);      // CR LF to the row, spaces to the column; text bytes as stored
void print_out(const std::string& text);                    // at the printer's position
void print_eject();                                          // form feed, then the job ends; row and column 0
void print_flush();                                          // everything out; the job ends
int prow();
int pcol();
void printer_close();                                        // flushed; the next output starts at row and column 0

}  // namespace rt
