// Memo texts: word wrap to a width, and the memo viewer and editor in a
// window. Hard line ends (CR LF, or CR or LF alone) end paragraphs; the soft
// line break (141 followed by a blank or a LF) reads as a word space. Soft
// wraps are layout only: the editor never writes them into the text.
#include <algorithm>
#include <cctype>

#include "platform/term/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/memo.h"

namespace rt {

namespace {

// Text bytes are cast to unsigned char before they meet this value; where char is signed, a raw
// 141 byte would read as -115 and never match.
constexpr unsigned char SOFT = 141;
using K::CTRL_LEFT, K::CTRL_RIGHT, K::CTRL_PGUP, K::CTRL_PGDN;
constexpr int TAB_SIZE = 4;

// The paragraphs of a text to `fn`, one at a time in `cur`; true when the
// text ends with a line end (then it has no empty paragraph after it, and
// the empty text has none at all).
template <class Fn>
bool each_paragraph(const std::string& text, std::string& cur, Fn&& fn) {
    cur.clear();
    bool broke = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Reset for each piece of text, so the result is true only when the very last piece was a
        // line end.
        broke = false;
        if (c == SOFT) {
            cur += ' ';
            // The byte after a soft break is swallowed with it; otherwise the pair would give two
            // blanks, or the LF would end the paragraph.
            if (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\n')) ++i;
        } else if (c == '\r' || c == '\n') {
            fn(cur);
            // The callback may have moved the string out, as paragraphs() does; clear() makes it
            // empty and usable again.
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            broke = true;
        } else if (c == '\t') {
            cur += ' ';
        } else {
            // The plain bytes up to the next one of the four above, at once.
            size_t j = i + 1;
            while (j < text.size()) {
                const unsigned char x = static_cast<unsigned char>(text[j]);
                if (x == SOFT || x == '\r' || x == '\n' || x == '\t') break;
                ++j;
            }
            cur.append(text, i, j - i);
            // One short of the stopping byte, because the loop's own ++i then lands on it.
            i = j - 1;
        }
    }
    // Text left after the last line end is a paragraph too. "a\r\nb" gives "a" and "b"; "a\r\n"
    // gives only "a", with true returned.
    if (!cur.empty()) fn(cur);
    return broke;
}

std::vector<std::string> paragraphs(const std::string& text, bool* ends_with_break = nullptr) {
    std::vector<std::string> out;
    std::string cur;
    const bool broke = each_paragraph(text, cur, [&](std::string& p) { out.push_back(std::move(p)); });
    if (ends_with_break) *ends_with_break = broke;
    return out;
}

// One wrapped line of a paragraph: characters [start, start + len) are shown;
// the next line starts at `next` (the blanks of the break between).
struct Seg {
    size_t start, len, next;
};

// The wrapped lines of a paragraph to `fn`, from the first.
template <class Fn>
void each_segment(const std::string& p, int width, Fn&& fn) {
    const size_t w = size_t(std::max(width, 1));
    size_t pos = 0;
    // An empty paragraph still takes one line, so blank lines show and every paragraph has a line
    // for the cursor.
    if (p.empty()) {
        fn(Seg{0, 0, 0});
        return;
    }
    while (pos < p.size()) {
        if (p.size() - pos <= w) {
            fn(Seg{pos, p.size() - pos, p.size()});
            break;
        }
        size_t k = std::string::npos;
        // The search starts one past the width, so a word that exactly fills the line stays on it.
        // At width 9, "the quick fox" breaks at the blank at 9: the first line is {0, 9, 10}, the
        // second {10, 3, 13}. Stopping above pos keeps each of these lines at least one character
        // long, so the loop always advances.
        for (size_t j = pos + w; j > pos; --j)
            if (p[j] == ' ') {
                k = j;
                break;
            }
        if (k == std::string::npos) {   // a word longer than the line is cut
            fn(Seg{pos, w, pos + w});
            pos += w;
            continue;
        }
        // The whole run of blanks goes to the break, so the next line starts on a word. If the run
        // reaches the paragraph's end, no further line follows and those blanks lie outside `len`.
        size_t next = k;
        while (next < p.size() && p[next] == ' ') ++next;
        fn(Seg{pos, k - pos, next});
        pos = next;
    }
}

std::vector<Seg> wrap_paragraph(const std::string& p, int width) {
    std::vector<Seg> segs;
    each_segment(p, width, [&](const Seg& s) { segs.push_back(s); });
    return segs;
}

std::string fit(const std::string& s, int width) {
    std::string t = s.substr(0, size_t(std::max(width, 0)));
    t.resize(size_t(std::max(width, 0)), ' ');
    return t;
}

// A visual line of the window: paragraph and segment.
struct Line {
    size_t para;
    Seg seg;
    bool last;   // the paragraph's last line
};

// Holds the text as paragraphs and a cursor as paragraph index and offset, so rewrapping never has
// to move the cursor. Three rules hold between keys: paras_ has at least one entry, po_ is at most
// the length of paragraph pi_, and lines_ matches paras_. Any change to a paragraph must therefore
// end in changed(); cursor moves need no new layout.
class Editor {
public:
    Editor(const std::string& text, int top, int left, int bottom, int right)
        : top_(top), left_(left), width_(right - left + 1), height_(bottom - top + 1) {
        paras_ = paragraphs(text, &trailing_break_);
        // Empty text gets one empty paragraph, since edit_key() and cursor_row() index without
        // checking.
        if (paras_.empty()) paras_.push_back("");
        layout();
    }

    // Rebuilds the text from the paragraphs, so every line end comes out as CR LF, and tabs and
    // soft breaks come out as the blanks they were read as.
    std::string text() const {
        std::string out;
        for (size_t i = 0; i < paras_.size(); ++i) {
            if (i) out += "\r\n";
            out += paras_[i];
        }
        if (trailing_break_) out += "\r\n";
        return out;
    }
    bool modified() const { return modified_; }

    void draw(bool with_cursor) {
        Screen& s = runtime().screen;
        // While editing, the window follows the cursor by the fewest rows that bring it into view;
        // in the other modes view_ is left to scroll_key().
        if (with_cursor) {
            const int vr = cursor_row();
            if (vr < view_) view_ = vr;
            if (vr >= view_ + height_) view_ = vr - height_ + 1;
        }
        // Needed even after the cursor test: page keys move view_ without a limit, and a deletion
        // can leave fewer lines than before.
        view_ = std::clamp(view_, 0, max_view());
        const Attr a = s.colors().standard;
        for (int r = 0; r < height_; ++r) {
            const int vr = view_ + r;
            std::string t;
            if (vr < int(lines_.size())) {
                const Line& l = lines_[size_t(vr)];
                t = paras_[l.para].substr(l.seg.start, l.seg.len);
            }
            // Padding to the full width also overwrites what the row showed before, including rows
            // below the last line.
            s.say(top_ + r, left_, fit(t, width_), a);
        }
        if (with_cursor) {
            const int vr = cursor_row();
            const int col = int(po_ - lines_[size_t(vr)].seg.start);
            // The cursor can stand just after a full line or among the blanks of a break, past the
            // window's edge; it is then shown in the last column.
            s.set_cursor(top_ + vr - view_, left_ + std::min(col, width_ - 1));
        } else {
            s.set_cursor(top_, left_);
        }
    }

    // Browse: the window scrolls; the text is not touched.
    void scroll_key(int key) {
        switch (key) {
            case K::UP: --view_; break;
            case K::DOWN: ++view_; break;
            case K::PGUP: view_ -= height_; break;
            case K::PGDN: view_ += height_; break;
            case K::HOME:
            case CTRL_PGUP: view_ = 0; break;
            case K::END:
            case CTRL_PGDN: view_ = max_view(); break;
            default: break;
        }
        view_ = std::clamp(view_, 0, max_view());
    }

    void edit_key(int key) {
        std::string& p = paras_[pi_];
        // Characters are tested before the switch, so a key code in this range never reaches the
        // cases below.
        if (key >= 32 && key <= 255 && key != 127) {
            // With insert off, typing at the paragraph's end still appends, so overtyping never
            // eats into the next paragraph.
            if (runtime().set.insert || po_ >= p.size()) p.insert(po_, 1, char(key));
            else p[po_] = char(key);
            ++po_;
            return changed();
        }
        switch (key) {
            case K::ENTER:
                paras_.insert(paras_.begin() + long(pi_) + 1, p.substr(po_));
                // Goes through paras_ again because the insert may have moved the vector's
                // storage, leaving `p` dangling.
                paras_[pi_].resize(po_);
                ++pi_;
                po_ = 0;
                return changed();
            case K::BS:
                if (po_ > 0) {
                    p.erase(--po_, 1);
                } else if (pi_ > 0) {
                    // The join point is taken before appending: "ab" and "cd" become "abcd" with
                    // the cursor at 2.
                    po_ = paras_[pi_ - 1].size();
                    paras_[pi_ - 1] += p;
                    paras_.erase(paras_.begin() + long(pi_));
                    --pi_;
                } else {
                    // Nothing was deleted, so modified_ stays as it was and Ctrl-W can still
                    // return the original text.
                    return;
                }
                return changed();
            case K::DEL:
                if (po_ < p.size()) {
                    p.erase(po_, 1);
                } else if (pi_ + 1 < paras_.size()) {
                    p += paras_[pi_ + 1];
                    paras_.erase(paras_.begin() + long(pi_) + 1);
                } else {
                    return;
                }
                return changed();
            case K::TAB: {
                const int col = int(po_ - lines_[size_t(cursor_row())].seg.start);
                // Blanks up to the next multiple of 4 on the wrapped line: column 5 gets 3, column
                // 8 gets 4. They are inserted even when insert is off.
                const int n = TAB_SIZE - col % TAB_SIZE;
                p.insert(po_, size_t(n), ' ');
                po_ += size_t(n);
                return changed();
            }
            case K::CTRL_Y: return delete_line();
            case K::INS: runtime().set.insert = !runtime().set.insert; return;
            case K::LEFT:
                if (po_ > 0) --po_;
                else if (pi_ > 0) po_ = paras_[--pi_].size();
                return;
            case K::RIGHT:
                if (po_ < p.size()) ++po_;
                else if (pi_ + 1 < paras_.size()) ++pi_, po_ = 0;
                return;
            case CTRL_LEFT:
                while (po_ > 0 && p[po_ - 1] == ' ') --po_;
                while (po_ > 0 && p[po_ - 1] != ' ') --po_;
                return;
            case CTRL_RIGHT:
                while (po_ < p.size() && p[po_] != ' ') ++po_;
                while (po_ < p.size() && p[po_] == ' ') ++po_;
                return;
            case K::UP: return to_row(cursor_row() - 1);
            case K::DOWN: return to_row(cursor_row() + 1);
            // The window moves by the same page as the cursor, so the cursor keeps its screen row
            // where the text allows; draw() brings view_ back into range.
            case K::PGUP: view_ -= height_; return to_row(cursor_row() - height_);
            case K::PGDN: view_ += height_; return to_row(cursor_row() + height_);
            case K::HOME: po_ = lines_[size_t(cursor_row())].seg.start; return;
            case K::END: {
                const Line& l = lines_[size_t(cursor_row())];
                // A last line ends at the paragraph's end, which takes in trailing blanks that
                // `len` leaves out.
                po_ = l.last ? paras_[l.para].size() : l.seg.start + l.seg.len;
                return;
            }
            case CTRL_PGUP: pi_ = 0; po_ = 0; return;
            case CTRL_PGDN: pi_ = paras_.size() - 1; po_ = paras_[pi_].size(); return;
            default: return;
        }
    }

private:
    void changed() {
        modified_ = true;
        layout();
    }

    // Rewraps all paragraphs, so the cost of each edit grows with the whole text. References into
    // lines_ do not survive it.
    void layout() {
        lines_.clear();
        for (size_t i = 0; i < paras_.size(); ++i) {
            const std::vector<Seg> segs = wrap_paragraph(paras_[i], width_);
            for (size_t j = 0; j < segs.size(); ++j) lines_.push_back(Line{i, segs[j], j + 1 == segs.size()});
        }
    }

    int max_view() const { return std::max(0, int(lines_.size()) - height_); }

    // The visual line the cursor is on.
    int cursor_row() const {
        int found = 0;
        for (int i = 0; i < int(lines_.size()); ++i) {
            const Line& l = lines_[size_t(i)];
            if (l.para != pi_) continue;
            if (l.seg.start <= po_) found = i;
            // The blanks of a break belong to the line before them, and an offset equal to `next`
            // to the line after. At the paragraph's end no line follows, so the last one found
            // stands.
            if (po_ < l.seg.next) break;
        }
        return found;
    }

    // The cursor to a visual line, keeping its column where the line allows.
    void to_row(int vr) {
        if (lines_.empty()) return;
        const int col = int(po_ - lines_[size_t(cursor_row())].seg.start);
        vr = std::clamp(vr, 0, int(lines_.size()) - 1);
        const Line& l = lines_[size_t(vr)];
        const size_t room = l.last ? paras_[l.para].size() - l.seg.start : l.seg.len;
        pi_ = l.para;
        // The column is not remembered: going from column 12 to a line of 5 characters puts the
        // cursor at 5, and the next move starts from there.
        po_ = l.seg.start + std::min(size_t(col), room);
    }

    void delete_line() {
        const Line l = lines_[size_t(cursor_row())];
        std::string& p = paras_[l.para];
        if (l.seg.start == 0 && l.last) {   // a paragraph of one line goes whole
            if (paras_.size() > 1) {
                paras_.erase(paras_.begin() + long(l.para));
                // When the last paragraph was the one removed, the cursor falls back to the new
                // last one.
                pi_ = std::min(pi_, paras_.size() - 1);
            } else {
                p.clear();
            }
            po_ = 0;
        } else {
            // The blanks of the break go with the line. With "the quick fox" at width 9, deleting
            // the first line removes [0, 10) and leaves "fox".
            p.erase(l.seg.start, (l.last ? p.size() : l.seg.next) - l.seg.start);
            po_ = std::min(l.seg.start, p.size());
        }
        changed();
    }

    int top_, left_, width_, height_;
    std::vector<std::string> paras_;
    std::vector<Line> lines_;
    bool trailing_break_ = false, modified_ = false;
    size_t pi_ = 0, po_ = 0;
    int view_ = 0;
};

}  // namespace

void wrap_each(const std::string& text, int width, const std::function<void(std::string_view)>& line) {
    std::string cur;
    cur.reserve(text.size());
    // The lambda takes the paragraph by reference without moving it, so the buffer reserved above
    // serves the whole text. Each view points into that buffer, which the next paragraph
    // overwrites.
    each_paragraph(text, cur, [&](const std::string& p) {
        each_segment(p, width, [&](const Seg& s) { line(std::string_view(p).substr(s.start, s.len)); });
    });
}

std::vector<std::string> wrap_text(const std::string& text, int width) {
    std::vector<std::string> out;
    wrap_each(text, width, [&](std::string_view s) { out.emplace_back(s); });
    return out;
}

// Empty text counts 0 lines, and a final line end adds none: "a\r\n" counts 1.
int mlcount(const std::string& text, int width) { return int(wrap_text(text, width).size()); }

std::string memoline(const std::string& text, int width, int n) {
    // Wraps the whole text on every call; to go through all lines, wrap_each() does the work once.
    const std::vector<std::string> lines = wrap_text(text, width);
    if (n < 1 || n > int(lines.size())) return fit("", width);
    return fit(lines[size_t(n - 1)], width);
}

std::string memoedit(const std::string& text, int top, int left, int bottom, int right, MemoMode mode) {
    // The bounds are inclusive, so past this test the editor has at least one row and one column.
    if (bottom < top || right < left) return text;
    Editor ed(text, top, left, bottom, right);
    if (mode == MemoMode::Display) {
        ed.draw(false);
        return text;
    }
    for (;;) {
        ed.draw(mode == MemoMode::Edit);
        const int key = wait_key();
        if (key == K::ESC) return text;
        // Without a change the caller's own string comes back, keeping its tabs, soft breaks and
        // line ends, which ed.text() would rewrite.
        if (key == K::CTRL_W) return mode == MemoMode::Edit && ed.modified() ? ed.text() : text;
        if (mode == MemoMode::Browse) ed.scroll_key(key);
        else ed.edit_key(key);
    }
}

}  // namespace rt
