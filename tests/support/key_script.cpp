// The key script reader: characters, {Name}, {Name*n} and {{.
#include "support/key_script.h"

#include <algorithm>
#include <cctype>

namespace plavik::test {

namespace {

// col counts from 0 as the string does; the message counts from 1.
[[noreturn]] void malformed(const std::string& script, size_t col, const std::string& why) {
    throw KeyScriptError("key script \"" + script + "\", column " + std::to_string(col + 1) + ": " + why);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The key table's name for a name written in a script.
std::string table_name(const std::string& name) {
    const std::string n = lower(name);
    if (n == "bksp") return "Backspace";
    // The modifier is kept as written: "Alt-Bksp" gives its first 4 characters, "Alt-", and then
    // "Backspace".
    for (const char* mod : {"ctrl-", "alt-"})
        if (n == std::string(mod) + "bksp") return name.substr(0, std::string(mod).size()) + "Backspace";
    return name;
}

// "Down*3" -> name "Down", count 3; col is where the name starts.
void read_braced(const std::string& script, size_t col, const std::string& inside, std::vector<KeyStep>& out) {
    std::string name = inside;
    int count = 1;
    const size_t star = inside.rfind('*');
    // A star in first place is part of the name, not a count: "{*}" asks for the key "*", and
    // "{**3}" splits at the last star into "*" and 3.
    if (star != std::string::npos && star > 0) {
        const std::string digits = inside.substr(star + 1);
        // Two digits at most keep the count to 99 and stoi in range; "0" and "00" pass here and
        // are refused below.
        if (digits.empty() || digits.size() > 2 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            malformed(script, col + star, "the count after '*' in {" + inside + "} is not a number from 1 to 99");
        count = std::stoi(digits);
        if (count < 1) malformed(script, col + star, "the count in {" + inside + "} is 0");
        name = inside.substr(0, star);
    }
    if (name.empty()) malformed(script, col, "an empty key name {}");
    const std::string key = table_name(name);
    // Looked up only to check the name, so that an unknown key is reported with its column here
    // and not later, when the events are made.
    try {
        (void)rt::key_named(key);
    } catch (const std::invalid_argument&) {
        malformed(script, col, "no key is named \"" + name + "\" (write {{ for a '{')");
    }
    for (int i = 0; i < count; ++i) out.push_back(KeyStep{"", key});
}

}  // namespace

// One pass, left to right: "G5{Down*2}x" gives four steps, the text "G5", Down, Down and the text
// "x".
std::vector<KeyStep> read_key_script(const std::string& script) {
    std::vector<KeyStep> out;
    auto type = [&out](char c) {
        // Text joins the last step unless that step is a key or there is none yet.
        if (out.empty() || out.back().named()) out.push_back(KeyStep{});
        out.back().text += c;
    };
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            type(script[i]);
            continue;
        }
        if (i + 1 < script.size() && script[i + 1] == '{') {
            type('{');
            ++i;
            continue;
        }
        const size_t close = script.find('}', i + 1);
        const size_t open = script.find('{', i + 1);
        // "{{" was taken above, so a further '{' before the '}' means that this one was left open:
        // in "{Down{Up}" the second '{' is at 5 and the '}' at 8.
        if (close == std::string::npos || (open != std::string::npos && open < close))
            malformed(script, i, "the '{' is never closed by a '}' (write {{ for a '{')");
        read_braced(script, i + 1, script.substr(i + 1, close - i - 1), out);
        // Left on the '}', which the loop's own step then passes.
        i = close;
    }
    return out;
}

std::vector<rt::KeyEvent> key_script_events(const std::string& script) {
    std::vector<rt::KeyEvent> events;
    for (const KeyStep& s : read_key_script(script)) {
        // A step holds either a key or text, so just one of these two lines adds events for it.
        if (s.named()) events.push_back(rt::key_named(s.key));
        for (unsigned char c : s.text) events.push_back(rt::key_char(c));
    }
    return events;
}

}  // namespace plavik::test
