// The key table: names, run-time codes and BIOS words of the PC keyboard.
#include "platform/term/keys.h"
#include "platform/core/text.h"

#include <cctype>
#include <stdexcept>

namespace rt {

namespace {

// Scan codes of the PC keyboard for the ASCII characters (0: none).
int scan_of_char(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z') return scan_code_of_letter(static_cast<char>(ch));
    if (ch >= 'A' && ch <= 'Z') return scan_code_of_letter(static_cast<char>(ch));
    // Control characters 1-26 take the scan code of their letter: 3 maps to 'C' and gives 0x2E.
    // Backspace, Tab and Enter also lie in this range, so key_char handles them before calling
    // here.
    if (ch >= 1 && ch <= 26) return scan_code_of_letter(static_cast<char>('A' + ch - 1));
    // A character and its shifted partner sit on the same key and share a scan code, as on the US
    // layout.
    switch (ch) {
        case '1': case '!': return 0x02;
        case '2': case '@': case 0: return 0x03;
        case '3': case '#': return 0x04;
        case '4': case '$': return 0x05;
        case '5': case '%': return 0x06;
        case '6': case '^': case 30: return 0x07;
        case '7': case '&': return 0x08;
        case '8': case '*': return 0x09;
        case '9': case '(': return 0x0A;
        case '0': case ')': return 0x0B;
        case '-': case '_': case 31: return 0x0C;
        case '=': case '+': return 0x0D;
        case '[': case '{': case 27: return 0x1A;
        case ']': case '}': case 29: return 0x1B;
        case ';': case ':': return 0x27;
        case '\'': case '"': return 0x28;
        case '`': case '~': return 0x29;
        case '\\': case '|': case 28: return 0x2B;
        case ',': case '<': return 0x33;
        case '.': case '>': return 0x34;
        case '/': case '?': return 0x35;
        case ' ': return 0x39;
        case 127: return 0x0E;
        default: return 0;
    }
}

// Packs the scan code into the high byte and the character into the low byte, so ch must fit in 8
// bits. Enter gives 0x1C0D = 7181; scan codes from 0x80 up make the signed word negative, as F11's
// 0x8500 becomes -31488.
KeyEvent ev(int code, int scan, int ch = 0) {
    return KeyEvent{code, static_cast<int16_t>(static_cast<uint16_t>((scan << 8) | ch))};
}

// The keys that have a name and no character, without modifier.
struct Plain {
    // Lower case, because key_named compares it with the lowered name.
    const char* name;
    int code;
    int scan;
    int ch;
};
// Synonyms such as "pgup" and "pageup" have a row each and must carry equal values.
constexpr Plain PLAIN[] = {
    // name         code                 scan  char
    {"enter",     K::ENTER,            0x1C, 13},
    {"return",    K::ENTER,            0x1C, 13},
    {"esc",       K::ESC,              0x01, 27},
    {"escape",    K::ESC,              0x01, 27},
    {"backspace", K::BS,               0x0E, 8},
    {"bspace",    K::BS,               0x0E, 8},
    {"tab",       K::TAB,              0x0F, 9},
    {"space",     ' ',                 0x39, ' '},
    {"up",        K::UP,               0x48, 0},
    {"down",      K::DOWN,             0x50, 0},
    {"left",      K::LEFT,             0x4B, 0},
    {"right",     K::RIGHT,            0x4D, 0},
    {"home",      K::HOME,             0x47, 0},
    {"end",       K::END,              0x4F, 0},
    {"pgup",      K::PGUP,             0x49, 0},
    {"pageup",    K::PGUP,             0x49, 0},
    {"pgdn",      K::PGDN,             0x51, 0},
    {"pagedown",  K::PGDN,             0x51, 0},
    {"ins",       K::INS,              0x52, 0},
    {"insert",    K::INS,              0x52, 0},
    {"del",       K::DEL,              0x53, 0},
    {"delete",    K::DEL,              0x53, 0},
    {"btab",      271,                 0x0F, 0},
};

// Ctrl with a named key.
constexpr Plain CTRL[] = {
    // name         code                 scan  char
    {"left",      26,                  0x73, 0},
    {"right",     2,                   0x74, 0},
    {"home",      29,                  0x77, 0},
    {"end",       23,                  0x75, 0},
    {"pgup",      31,                  0x84, 0},
    {"pageup",    31,                  0x84, 0},
    {"pgdn",      30,                  0x76, 0},
    {"pagedown",  30,                  0x76, 0},
    {"up",        397,                 0x8D, 0},
    {"down",      401,                 0x91, 0},
    {"ins",       402,                 0x92, 0},
    {"insert",    402,                 0x92, 0},
    {"del",       403,                 0x93, 0},
    {"delete",    403,                 0x93, 0},
    {"enter",     10,                  0x1C, 10},
    {"return",    10,                  0x1C, 10},
    {"backspace", 127,                 0x0E, 127},
    {"tab",       404,                 0x94, 0},
};

// Alt with a named key.
constexpr Plain ALT[] = {
    // name         code                 scan  char
    {"up",        256 + 0x98,          0x98, 0},
    {"down",      256 + 0xA0,          0xA0, 0},
    {"left",      256 + 0x9B,          0x9B, 0},
    {"right",     256 + 0x9D,          0x9D, 0},
    {"home",      256 + 0x97,          0x97, 0},
    {"end",       256 + 0x9F,          0x9F, 0},
    {"pgup",      256 + 0x99,          0x99, 0},
    {"pageup",    256 + 0x99,          0x99, 0},
    {"pgdn",      256 + 0xA1,          0xA1, 0},
    {"pagedown",  256 + 0xA1,          0xA1, 0},
    {"ins",       256 + 0xA2,          0xA2, 0},
    {"insert",    256 + 0xA2,          0xA2, 0},
    {"del",       256 + 0xA3,          0xA3, 0},
    {"delete",    256 + 0xA3,          0xA3, 0},
    {"backspace", 256 + 0x0E,          0x0E, 0},
    {"enter",     256 + 0x1C,          0x1C, 0},
    {"esc",       256 + 0x01,          0x01, 0},
    {"tab",       256 + 0xA5,          0xA5, 0},
};

// Function key n (1-12) with a modifier: 0 none, 1 Shift, 2 Ctrl, 3 Alt.
KeyEvent function_key(int n, int mod) {
    // F1 to F10 have consecutive scan codes in each modifier group. Ctrl-F3 gives code -(20 + 2) =
    // -22 and scan 0x5E + 2 = 0x60. Plain F1 needs its own code, as the formula would give 0,
    // which reads as no key.
    if (n <= 10) {
        static constexpr int first_scan[4] = {0x3B, 0x54, 0x5E, 0x68};
        const int code = (n == 1 && mod == 0) ? K::F1 : (mod == 0 ? -(n - 1) : -(mod * 10 + n - 1));
        return ev(code, first_scan[mod] + n - 1);
    }
    // F11 and F12 continue neither run, so each modifier has its own start; F12 is one code lower
    // and one scan higher. Alt-F12 gives -47 and 0x8C.
    static constexpr int scan11[4] = {0x85, 0x87, 0x89, 0x8B};
    static constexpr int code11[4] = {K::F11, -42, -44, -46};
    return ev(code11[mod] - (n - 11), scan11[mod] + n - 11);
}

// "F7" -> 7, else 0.
int function_number(const std::string& s) {
    // Expects a name already in lower case. Since 0 means "not a function key", callers can test
    // the result directly; "f13" gives 0 as well.
    if (s.size() < 2 || s.size() > 3 || s[0] != 'f') return 0;
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
        n = n * 10 + (s[i] - '0');
    }
    return n >= 1 && n <= 12 ? n : 0;
}

// Being noreturn, it lets key_named go on after a failed check as if the check had passed, and end
// without a return value.
[[noreturn]] void unknown(const std::string& name) { throw std::invalid_argument("unknown key name \"" + name + "\""); }

}  // namespace

// The table runs in alphabetical order, and both cases of a letter share an entry. Anything but
// A-Z gives 0, meaning no scan code.
int scan_code_of_letter(char letter) {
    static constexpr int scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    const int u = static_cast<unsigned char>(upper_char(letter));
    return u >= 'A' && u <= 'Z' ? scans[u - 'A'] : 0;
}

// The special cases must precede the default: character 13 would otherwise get the scan code of
// the letter M, 0x32, instead of Enter's 0x1C.
KeyEvent key_char(uint8_t ch) {
    switch (ch) {
        case 13: return key_enter();
        case 27: return key_esc();
        case 8: return ev(K::BS, 0x0E, 8);
        case 9: return ev(K::TAB, 0x0F, 9);
        case 0: return ev(259, 0x03, 0);   // Ctrl-@: code 0 would read as no key
        // Characters from 128 up have no key of their own, so their BIOS word holds the character
        // alone.
        default: return ev(ch, ch >= 128 ? 0 : scan_of_char(ch), ch);
    }
}

KeyEvent key_enter() { return ev(K::ENTER, 0x1C, 13); }
KeyEvent key_esc() { return ev(K::ESC, 0x01, 27); }

// Tries a single character, then the unmodified names, then the function keys, and only then
// splits off a modifier. Throws std::invalid_argument when nothing matches, which the terminal
// decoder relies on when it probes for names.
KeyEvent key_named(const std::string& name) {
    // Comes before lowering, so "a" and "A" stay different keys, and "-" is the minus key rather
    // than a modifier separator.
    if (name.size() == 1) return key_char(static_cast<uint8_t>(name[0]));
    const std::string n = lower(name);
    for (const Plain& p : PLAIN)
        if (n == p.name) return ev(p.code, p.scan, p.ch);
    if (int f = function_number(n)) return function_key(f, 0);

    const size_t dash = n.find('-');
    // The split is at the first dash and something must follow it: "Alt--" is Alt with the minus
    // key, while "Alt-" is rejected.
    if (dash == std::string::npos || dash + 1 >= n.size()) unknown(name);
    const std::string mod = n.substr(0, dash), rest = n.substr(dash + 1);
    const std::string key = name.substr(dash + 1);
    const int f = function_number(rest);
    if (mod == "shift" || mod == "s") {
        if (f) return function_key(f, 1);
        // The same event as "btab".
        if (rest == "tab") return ev(271, 0x0F, 0);
        if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
            return key_char(static_cast<uint8_t>(upper_char(key[0])));
    } else if (mod == "ctrl" || mod == "c") {
        if (f) return function_key(f, 2);
        for (const Plain& p : CTRL)
            if (rest == p.name) return ev(p.code, p.scan, p.ch);
        // The results are ASCII control characters and go through key_char, so Ctrl-M becomes
        // Enter, Ctrl-H Backspace and Ctrl-I Tab. Ctrl-C gets code 3, which PgDn also has; only
        // the BIOS words, 0x2E03 and 0x5100, tell them apart.
        if (rest.size() == 1) {
            const char c = rest[0];
            if (c >= 'a' && c <= 'z') return key_char(static_cast<uint8_t>(c - 'a' + 1));
            // Code 28 is also F1's; the scan codes 0x2B and 0x3B distinguish the two.
            if (c == '\\') return key_char(28);
            if (c == ']') return key_char(29);
            // The digit is accepted beside the sign because both are on one key; the same holds
            // for '-' and '2' below.
            if (c == '^' || c == '6') return key_char(30);
            if (c == '_' || c == '-') return key_char(31);
            if (c == '@' || c == '2') return key_char(0);
            if (c == '[') return key_esc();
        }
    } else if (mod == "alt" || mod == "m") {
        if (f) return function_key(f, 3);
        if (rest.size() == 1) {
            const char c = rest[0];
            if (c >= 'a' && c <= 'z') {
                const int scan = scan_code_of_letter(c);
                // Alt-E has scan code 18, so its code is 256 + 18 = 274 and its BIOS word 0x1200,
                // with no character.
                return ev(K::ALT_BASE + scan, scan, 0);
            }
            // With Alt, the digit row reports scan codes of its own instead of those in
            // scan_of_char: '1' gives 0x78 and code 376, '9' gives 0x80. A scan left at 0 means no
            // match, and the search goes on.
            int scan = 0;
            if (c >= '1' && c <= '9') scan = 0x78 + (c - '1');
            else if (c == '0') scan = 0x81;
            else if (c == '-') scan = 0x82;
            else if (c == '=') scan = 0x83;
            if (scan) return ev(K::ALT_BASE + scan, scan, 0);
        }
        for (const Plain& p : ALT)
            if (rest == p.name) return ev(p.code, p.scan, p.ch);
    }
    // Every modifier branch that found nothing ends here, as does an unknown modifier. "Shift-Up"
    // is one such name.
    unknown(name);
}

}  // namespace rt
