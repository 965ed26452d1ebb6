// The run time: one virtual screen, the keyboard, the work areas and the
// settings that every service reads. All routines reach the machine through it.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/screen.h"
#include "platform/table.h"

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

class Runtime {
public:
    Screen screen;
    WorkAreas areas;
    Settings set;

    Backend& backend() { return *backend_; }
    void install(std::unique_ptr<Backend> b);   // replaces the backend and resets all state
    HeadlessBackend* headless();                // nullptr on the terminal

    // The keyboard. The queue is the PC's keyboard buffer.
    std::deque<KeyEvent> queue;                 // keys decoded but not yet read
    std::deque<KeyEvent> stuffed;               // keys queued for the next wait (KEYBOARD)
    KeyEvent last;                              // the last key read
    std::map<int, HotKey> hot_keys;

private:
    std::unique_ptr<Backend> backend_;
};

Runtime& R();

// Paint the virtual screen now (the waits do it before they block).
void refresh();

// --- keys -----------------------------------------------------------------
int inkey();                        // poll: the next key's code, or 0; runs nothing
int inkey_wait(double seconds);     // wait up to seconds (0: for ever); 0 when none; runs nothing
int lastkey();
KeyEvent last_event();
void set_typeahead(int n);          // 0 empties the buffer
void keyboard(const std::string& text);   // queue keys for the next wait
void keyboard(const KeyEvent& k);
int cget();                         // BIOS word of the first waiting key, not removed; 0 none
void set_key(int code, HotKey proc);
void clear_key(int code);
HotKey get_key(int code);           // empty when unbound
// A wait state: waits for a key, runs hot keys bound to it (then waits on)
// and returns the first unbound key. timeout_seconds 0 waits for ever; a
// time-out returns 0. Menus, entry fields, pick lists, the memo viewer and
// the wait command read their keys through it.
int wait_key(double timeout_seconds = 0);

// --- time and sound -------------------------------------------------------
void tone(double hz, double ticks);     // ticks of 1/18.2 s
void delay_ticks(double ticks);         // 0 returns at once
double seconds();
Date today();
std::string clock_time();

}  // namespace rt
