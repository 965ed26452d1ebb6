// The run time's hub: one virtual screen, the backend, the keyboard, the
// settings that every service reads, and each service's state. All routines
// reach the machine through it; install() gives a fresh one. It stands on
// the virtual screen and the terminal and names the services above it
// only, so that a service's header is not in every file of the tree.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/screen/screen.h"
#include "platform/term/backend.h"

namespace rt {

struct Settings {
    bool confirm = false;        // a full entry field is left only by Enter or a cursor key
    bool wrap = false;           // menus wrap from the last prompt to the first
    bool scoreboard = true;      // entry messages on row 0
    bool insert = false;         // entry fields and the memo editor insert (Ins toggles)
    int message_row = -1;        // menu message row (-1: none)
    bool message_center = false;
    bool console = true;         // console output reaches the screen
    int typeahead = 50;          // run time's type-ahead buffer size
};

using HotKey = std::function<void()>;

// One service's state, made on first use and dropped by Runtime::install().
// The type is defined in the service's own file; the deleter is kept with the
// object so that the run time needs only its name.
template <class T>
class ServiceState {
public:
    T& get() {
        if (!p_) p_ = Owner(new T(), [](T* t) { delete t; });
        return *p_;
    }
    bool made() const { return p_ != nullptr; }
    void reset() { p_.reset(); }

private:
    using Owner = std::unique_ptr<T, void (*)(T*)>;
    Owner p_{nullptr, nullptr};
};

struct FileTable;        // io/files.cpp: open handles and the last error
struct PrinterStream;    // io/printer.cpp: the printer's stream, row and column
struct AlternateFile;    // io/console.cpp: the copy of console output
struct AnsiDriver;       // io/ansi.cpp: the console device's interpreter
struct PendingFields;    // ui/entry.cpp: entry fields placed, not yet read
struct PendingPrompts;   // ui/menu.cpp: menu prompts placed, not yet run
struct DirectoryHold;    // io/leftovers.cpp: this run's lock on the data directory
class WorkAreas;         // table/workareas.h: the open tables
namespace serial {
struct SerialPorts;      // serial/port.cpp: the open ports of the kit
}

class Runtime {
public:
    Screen screen;
    // The work areas: the table engine stands above the hub, so they are
    // held beside the run time's one instance (runtime().areas reads them)
    // and made at the top of the run time (platform/install.cpp); use them
    // through table/workareas.h.
    static WorkAreas areas;
    Settings set;

    Backend& backend() { return *backend_; }
    bool has_backend() const { return backend_ != nullptr; }
    // Replaces the backend and resets all state, the work areas first. It
    // knows every service, so it is built at the top of the run time
    // (platform/install.cpp).
    void install(std::unique_ptr<Backend> b);

    // The keyboard. The queue is the PC's keyboard buffer.
    std::deque<KeyEvent> queue;                 // keys decoded but not yet read
    std::deque<KeyEvent> stuffed;               // keys queued for the next wait (KEYBOARD)
    KeyEvent last;                              // the last key read
    std::map<int, HotKey> hot_keys;
    std::set<int> running_hot_keys;             // pressed again inside their procedure: plain keys
    double last_paint = -1;                     // when a key poll last painted the screen
    int empty_peeks = 0;                        // key peeks in a row that found nothing
    std::map<int, std::function<void()>> idle_hooks;
    int next_idle_hook = 1;
    double tone_end = -1;                       // when the last tone is over

    // The services' own state.
    ServiceState<FileTable> files;
    ServiceState<PrinterStream> printer;
    ServiceState<AlternateFile> alternate;
    ServiceState<AnsiDriver> ansi;
    ServiceState<PendingFields> fields;
    ServiceState<PendingPrompts> prompts;
    ServiceState<serial::SerialPorts> serial_ports;
    ServiceState<DirectoryHold> directory_hold;
    // One-text tests that the program adds to the expression language.
    std::map<std::string, std::function<bool(const std::string&)>> defined_tests;

private:
    std::unique_ptr<Backend> backend_;
};

inline Runtime& runtime() {
    static Runtime r;
    return r;
}

// Paint the virtual screen now (the waits do it before they block); nothing
// to paint on without a terminal (a command run, a test without a backend).
void refresh();

// --- keys -----------------------------------------------------------------
int inkey();                        // poll: the next key's code, or 0; runs nothing
bool paint_due();                   // the next poll paints: a long loop draws its progress then
int inkey_wait(double seconds);     // wait up to seconds (0: for ever); 0 when none; runs nothing
int lastkey();
KeyEvent last_event();
void set_typeahead(int n);          // 0 empties the buffer
void keyboard(const std::string& text);   // queue keys for the next wait
void keyboard(const KeyEvent& k);
int cget();                         // BIOS word of the first waiting key, not removed; 0 none
int cget_wait();                    // waits for a key, then as cget(); runs nothing
void peeked_after_work();            // the loop peeking did work since its last peek: no rest
void set_key(int code, HotKey proc);
void clear_key(int code);
HotKey get_key(int code);           // empty when unbound
// A wait state: waits for a key, runs hot keys bound to it (then waits on)
// and returns the first unbound key. timeout_seconds 0 waits for ever; a
// time-out returns 0. Menus, entry fields, pick lists, the memo viewer and
// the wait command read their keys through it.
int wait_key(double timeout_seconds = 0);

// Idle hooks run on every slice of a key wait and on every key poll, so
// that work in the background (an open serial port) goes on while the
// program waits for the user. While any is set, waits block at most 10 ms
// at a time.
int add_idle_hook(std::function<void()> hook);
void remove_idle_hook(int id);

// --- time and sound -------------------------------------------------------
void tone(double hz, double ticks);     // ticks of 1/18.2 s
bool tone_sounding();                   // the last tone is not over yet
void delay_ticks(double ticks);         // 0 returns at once
double seconds();
// The run's one clock (Backend::clock()), the system's before a backend is
// installed: what the serial ports and the transfers time and wait by.
Clock& clock();
Date today();
std::string clock_time();

}  // namespace rt
