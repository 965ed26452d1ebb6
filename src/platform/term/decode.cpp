// Terminal input decoded into key events.
#include "platform/term/decode.h"

#include <vector>

#include "platform/screen/cp437.h"

namespace rt::term {

namespace {

// Turns three kinds of terminal input into KeyEvents: key names reported by curses, the characters
// that followed an ESC, and single typed characters. The first two are mostly reduced to a key
// name plus a set of modifier bits, which with_mod spells as names such as "Ctrl-Up" and looks up
// through key_named; plain characters go through decode_char to key_char. A reader of escape
// sequences collects characters until escape_complete says stop, or until input pauses, and then
// hands them to decode_escape. No state is kept between calls, and input that matches no key gives
// an empty optional.
enum Mod { NONE = 0, SHIFT = 1, ALT = 2, CTRL = 4 };

// xterm's modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4).
int mod_of_param(int p) { return p >= 2 && p <= 16 ? (p - 1) & 7 : NONE; }

// Turns key_named's exception for an unknown name into an empty optional, so that with_mod can try
// one spelling after another.
std::optional<KeyEvent> named(const std::string& n) {
    try {
        return key_named(n);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A named key ("Up", "PgDn", "F3") with modifiers as the PC knows them:
// Ctrl before Alt before Shift; Shift on a cursor key is the key itself.
std::optional<KeyEvent> with_mod(const std::string& key, int mod) {
    // Matches "F1" to "F12" but not a bare "F"; only these names are tried with "Shift-".
    const bool fkey = key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9';
    // Each modifier that yields no known name falls through to the next, and finally to the bare
    // key. With Ctrl and Shift both set, F3 becomes Ctrl-F3 and the Shift is dropped.
    if (mod & CTRL)
        if (auto k = named("Ctrl-" + key)) return k;
    if (mod & ALT)
        if (auto k = named("Alt-" + key)) return k;
    if ((mod & SHIFT) && fkey)
        if (auto k = named("Shift-" + key)) return k;
    return named(key);
}

// Function key n of the terminal: F13-F24 are the shifted F1-F12, F25-F36
// with Ctrl, F37-F48 with Ctrl and Shift, F49-F60 with Alt, F61-F63 with Alt and Shift.
std::optional<KeyEvent> function_key(int n) {
    if (n < 1 || n > 63) return std::nullopt;
    static const int mods[6] = {NONE, SHIFT, CTRL, CTRL | SHIFT, ALT, ALT | SHIFT};
    // Twelve keys to a group: n = 25 gives group 2 and F1, hence Ctrl-F1; n = 63 gives group 5 and
    // F3, which with_mod resolves to Alt-F3. The limit of 63 keeps group within the six entries of
    // mods.
    const int group = (n - 1) / 12;
    return with_mod("F" + std::to_string((n - 1) % 12 + 1), mods[group]);
}

struct Name {
    const char* curses;
    const char* key;
    int mod;
};
// Names are matched whole. The rows with SHIFT on cursor keys end as the plain key, because
// with_mod applies Shift to function keys only.
constexpr Name CURSES[] = {
    {"KEY_UP", "Up", NONE},          {"KEY_DOWN", "Down", NONE},      {"KEY_LEFT", "Left", NONE},
    {"KEY_RIGHT", "Right", NONE},    {"KEY_HOME", "Home", NONE},      {"KEY_END", "End", NONE},
    {"KEY_PPAGE", "PgUp", NONE},     {"KEY_NPAGE", "PgDn", NONE},     {"KEY_IC", "Ins", NONE},
    {"KEY_DC", "Del", NONE},         {"KEY_BACKSPACE", "Backspace", NONE},
    {"KEY_ENTER", "Enter", NONE},    {"KEY_BTAB", "BTab", NONE},      {"KEY_A1", "Home", NONE},
    {"KEY_A3", "PgUp", NONE},        {"KEY_C1", "End", NONE},         {"KEY_C3", "PgDn", NONE},
    {"KEY_SLEFT", "Left", SHIFT},    {"KEY_SRIGHT", "Right", SHIFT},  {"KEY_SR", "Up", SHIFT},
    {"KEY_SF", "Down", SHIFT},       {"KEY_SHOME", "Home", SHIFT},    {"KEY_SEND", "End", SHIFT},
    {"KEY_SPREVIOUS", "PgUp", SHIFT}, {"KEY_SNEXT", "PgDn", SHIFT},   {"KEY_SIC", "Ins", SHIFT},
    {"KEY_SDC", "Del", SHIFT},
};

// The extended names of modified keys: "kUP5" is Ctrl-Up.
constexpr Name EXTENDED[] = {
    {"kUP", "Up", 0},   {"kDN", "Down", 0}, {"kLFT", "Left", 0}, {"kRIT", "Right", 0},
    {"kHOM", "Home", 0}, {"kEND", "End", 0}, {"kPRV", "PgUp", 0}, {"kNXT", "PgDn", 0},
    {"kIC", "Ins", 0},  {"kDC", "Del", 0},
};

// Splits the numbers at semicolons; an omitted number counts as 1, so "" gives {1} and ";5" gives
// {1, 5}. The result has at least one element, which lets decode_csi read p[0] unchecked. Other
// characters are skipped.
std::vector<int> params_of(const std::u32string& s) {
    std::vector<int> p;
    int cur = -1;
    for (char32_t c : s) {
        if (c >= '0' && c <= '9') {
            cur = (cur < 0 ? 0 : cur) * 10 + static_cast<int>(c - '0');
            // Clamping at every digit keeps a long run of digits from overflowing int.
            if (cur > 10000) cur = 10000;
        } else if (c == ';') {
            p.push_back(cur < 0 ? 1 : cur);
            cur = -1;
        }
    }
    p.push_back(cur < 0 ? 1 : cur);
    return p;
}

// "\x1b[" params final.
std::optional<KeyEvent> decode_csi(const std::u32string& body) {
    if (body.empty()) return std::nullopt;
    // The caller has already removed the first '[', so ESC [ [ B arrives here as "[B" and gives
    // F2.
    if (body[0] == '[') {   // the Linux console's F1-F5: ESC [ [ A .. E
        if (body.size() == 2 && body[1] >= 'A' && body[1] <= 'E') return function_key(static_cast<int>(body[1] - 'A') + 1);
        return std::nullopt;
    }
    const char32_t fin = body.back();
    const std::vector<int> p = params_of(body.substr(0, body.size() - 1));
    // The second number carries the modifiers: "1;5A" has p[1] = 5, which is Ctrl, so the key is
    // Ctrl-Up.
    const int mod = p.size() >= 2 ? mod_of_param(p[1]) : NONE;
    switch (fin) {
        case 'A': return with_mod("Up", mod);
        case 'B': return with_mod("Down", mod);
        case 'C': return with_mod("Right", mod);
        case 'D': return with_mod("Left", mod);
        case 'H': return with_mod("Home", mod);
        case 'F': return with_mod("End", mod);
        case 'P': return with_mod("F1", mod);
        case 'Q': return with_mod("F2", mod);
        case 'R': return with_mod("F3", mod);
        case 'S': return with_mod("F4", mod);
        case 'Z': return named("BTab");
        case '~': break;
        default: return std::nullopt;
    }
    // Sequences ending in '~' name the key by their first number: "3;5~" is Ctrl-Del.
    switch (p[0]) {
        case 1: case 7: return with_mod("Home", mod);
        case 2: return with_mod("Ins", mod);
        case 3: return with_mod("Del", mod);
        case 4: case 8: return with_mod("End", mod);
        case 5: return with_mod("PgUp", mod);
        case 6: return with_mod("PgDn", mod);
        default: break;
    }
    // F1-F12 as the VT220 numbers them: 11-15, 17-21, 23, 24.
    static const int fnum[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    // The position in fnum gives the key, which absorbs the gaps in the numbering: 17 stands at
    // index 5 and is F6.
    for (int i = 0; i < 12; ++i)
        if (p[0] == fnum[i]) return with_mod("F" + std::to_string(i + 1), mod);
    return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> decode_curses_key(const std::string& name) {
    for (const Name& n : CURSES)
        if (name == n.curses) return with_mod(n.key, n.mod);
    // The length test demands at least one character between the parentheses. "KEY_F(13)" yields
    // 13, which function_key turns into Shift-F1.
    if (name.rfind("KEY_F(", 0) == 0 && name.size() > 7 && name.back() == ')') {
        int n = 0;
        for (size_t i = 6; i + 1 < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return std::nullopt;
            n = n * 10 + (name[i] - '0');
        }
        return function_key(n);
    }
    // One digit must follow the base name, and it is read like xterm's modifier parameter: "kUP5"
    // gives 5, hence Ctrl. The mod field of these rows plays no part.
    for (const Name& n : EXTENDED) {
        const std::string base = n.curses;
        if (name.size() == base.size() + 1 && name.compare(0, base.size(), base) == 0 &&
            name.back() >= '2' && name.back() <= '8')
            return with_mod(n.key, mod_of_param(name.back() - '0'));
    }
    return std::nullopt;
}

bool escape_complete(const std::u32string& s) {
    if (s.empty()) return false;
    // Bounds the reading when no final character ever arrives.
    if (s.size() >= 16) return true;
    if (s[0] == '[') {
        if (s.size() == 1) return false;
        // Must come before the range test below: '[' itself lies between 0x40 and 0x7E, so "[["
        // would otherwise count as finished before its letter.
        if (s[1] == '[') return s.size() >= 3;
        return s.back() >= 0x40 && s.back() <= 0x7E;
    }
    // Waits for one more character. If none follows, decode_escape gets "O" alone and reads it as
    // Alt-O.
    if (s[0] == 'O') return s.size() >= 2;
    return true;
}

std::optional<KeyEvent> decode_escape(const std::u32string& s) {
    // A second ESC right after the first is folded into one Esc key.
    if (s.empty() || s == U"\x1b") return key_esc();
    if (s.size() >= 2 && s[0] == '[') return decode_csi(s.substr(1));
    if (s.size() == 2 && s[0] == 'O') {
        // The ESC O form carries no modifiers here, so the names are looked up directly.
        switch (s[1]) {
            case 'P': return named("F1");
            case 'Q': return named("F2");
            case 'R': return named("F3");
            case 'S': return named("F4");
            case 'A': return named("Up");
            case 'B': return named("Down");
            case 'C': return named("Right");
            case 'D': return named("Left");
            case 'H': return named("Home");
            case 'F': return named("End");
            case 'M': return key_enter();
            default: return std::nullopt;
        }
    }
    if (s.size() != 1) return std::nullopt;
    // ESC and one character: the Alt key with it.
    const char32_t c = s[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '=')
        return named(std::string("Alt-") + static_cast<char>(c));
    if (c == 127 || c == 8) return named("Alt-Backspace");
    if (c == 13) return named("Alt-Enter");
    if (c == 9) return named("Alt-Tab");
    // Other characters lose the Alt and count as typed alone; so does a '[' after which nothing
    // more came.
    return decode_char(c);
}

std::optional<KeyEvent> decode_char(char32_t c) {
    // DEL has to be mapped first: key_char(127) would give code 127, which the key table uses for
    // Ctrl-Backspace.
    if (c == 127) return key_char(8);
    if (c < 128) return key_char(static_cast<uint8_t>(c));
    const int b = unicode_to_cp437(c);
    if (b < 0) return std::nullopt;
    return key_char(static_cast<uint8_t>(b));
}

}  // namespace rt::term
