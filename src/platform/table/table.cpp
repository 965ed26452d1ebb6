// One open dBASE III table: the record pointer, the record buffer with a
// small read-ahead cache, field access, filters and the bulk commands.
//
// Inside, from top to bottom: file-name helpers; TableContext, through which
// a filter reads the current record's fields; Table::Impl, which owns the
// file, the header, the record buffer, the cache, the memo file and the
// mapped tail that appends go through; then Table's public operations in the
// order of the header: create and open, movement, field access, append,
// zap, filters, the bulk commands and flush.
#include "platform/table/table.h"
#include "platform/core/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/table/dbf_format.h"
#include "platform/expr/expr.h"
#include "platform/io/files.h"
#include "platform/table/mapped_tail.h"
#include "platform/table/memo_file.h"
#include "platform/os/posix_io.h"
#include "platform/os/unique_fd.h"

namespace rt {

namespace {

constexpr size_t CACHE_BYTES = 16384;
constexpr size_t SURVEY_BYTES = size_t(256) << 10;   // the records read at once by the check on opening

// The position of the extension's dot in the last name of a path, npos when none.
size_t extension_dot(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
    return dot;
}

std::string with_dbf(const std::string& name) {
    return extension_dot(name) == std::string::npos ? name + ".DBF" : name;
}

// The memo file beside a data file: its name with the extension .DBT
// (lower case when the data file's extension is lower case).
std::string memo_path(const std::string& dbf) {
    size_t dot = extension_dot(dbf);
    std::string stem = dot == std::string::npos ? dbf : dbf.substr(0, dot);
    bool lower = dot != std::string::npos && dot + 1 < dbf.size() &&
                 std::all_of(dbf.begin() + long(dot) + 1, dbf.end(), [](char c) { return !(c >= 'A' && c <= 'Z'); });
    return resolve_name(stem + (lower ? ".dbt" : ".DBT"));
}

}  // namespace

// The expression scope of a table: its field names and the fields of the
// current record, decoded from the record bytes when asked.
class TableContext : public ExprScope {
public:
    explicit TableContext(const Table::Impl& t) : t_(t) {}
    int field_index(const std::string& name, char& type) const override;
    Value field_value(int index) const override;
    bool field_text(int index, std::string_view& out) const override;
    // The memo text kept for the conditions of one record goes (a memo was
    // assigned, or the table emptied).
    void forget_memo() const { memo_rec_ = -1; }

private:
    const Table::Impl& t_;
    mutable std::string_view memo_;   // into the memo file's read map
    mutable long memo_rec_ = -1;
    mutable int memo_field_ = -1;
    mutable unsigned memo_gen_ = 0;
};

struct Table::Impl {
    std::string path;
    posix::UniqueFd fd;
    bool writable = true;
    mutable bool exclusive = true;   // the files are held by this open alone (else shared)
    bool share_after_write = false;  // held shared but while written
    dbf::Layout lay;
    std::unique_ptr<MemoFile> memo;
    std::unique_ptr<MappedTail> tail;   // when writable: header and appends in place

    long recno = 1;
    bool bof = false;
    // The current record's bytes: in `own` (followed by an end-of-file
    // byte), or, for a record appended through the mapped tail, in its
    // place in the file.
    std::vector<char> own;
    char* rec = nullptr;
    size_t rec_len = 0;
    long loaded = 0;             // record held in rec; 0 for the blank phantom
    bool dirty = false;          // rec differs from the file
    bool appended = false;       // rec is a new record the header does not count yet
    bool modified = false;       // the header's date wants renewing

    std::vector<char> cache;     // read-ahead: records cache_first .. cache_first+cache_n-1
    long cache_first = 0, cache_n = 0, cache_cap = 1;
    // By field, the records whose logical field holds true, as the check on
    // open counted them; empty when unknown (a record was written since).
    std::vector<long> true_counts;

    std::unique_ptr<Expr> filter;
    std::string filter_text;
    TableContext ctx{*this};
    TableRepairs repairs;
    // The end of bytes past the records that are not this engine's (never
    // cut: the file stays at least this long); 0 when there are none.
    uint64_t keep_end = 0;

    long count() const { return lay.count; }
    uint64_t offset_of(long n) const { return uint64_t(lay.header_len) + uint64_t(n - 1) * uint64_t(lay.record_len); }
    // The header, the records and the end-of-file byte.
    uint64_t logical_size() const { return offset_of(count() + 1) + 1; }
    // What the file is cut back to after appends: its contents, and what
    // followed them when it was opened if that was not this engine's.
    uint64_t kept_size() const { return std::max(logical_size(), keep_end); }

    TableError write_error() const { return TableError("Cannot write " + path + ": " + posix::error_text()); }

    TableError damaged(const std::string& why) const { return TableError(path + " is damaged: " + why); }
    void need_writable() const {
        if (!writable || !exclusive) [[unlikely]]
            hold_for_writing();
    }
    // A table held shared until it is written takes its files for itself
    // (the locks converted at once, or TableError in_use() when another
    // open holds them).
    [[gnu::noinline, gnu::cold]] void hold_for_writing() const {
        if (!writable) read_only();
        if (int err = posix::lock_whole_file(fd.get(), true)) throw lock_refused(path, err);
        if (memo) {
            if (int err = memo->relock(true)) {
                posix::lock_whole_file(fd.get(), false);
                throw lock_refused(memo->path(), err);
            }
        }
        exclusive = true;
    }
    // The record held, the header and the data file's length out to the
    // file (the memo file's are its own).
    void write_out() {
        write_record();
        if (modified) {
            write_counts();
            modified = false;
        }
        hold_own();   // the cut drops the window a new record lies in
        if (tail && !tail->trim(kept_size())) throw write_error();
    }
    // Written out: shared again, when it is held so until written.
    void share_again() {
        if (!exclusive || !share_after_write) return;
        if (memo) memo->relock(false);
        posix::lock_whole_file(fd.get(), false);
        exclusive = false;
    }
    [[noreturn, gnu::noinline, gnu::cold]] void read_only() const {
        throw TableError("Cannot write " + path + ": the file is read-only");
    }

    bool in_place() const { return rec != own.data(); }
    // The record held into `own`, before the mapping it lies in goes.
    void hold_own() {
        if (!in_place()) return;
        std::memcpy(own.data(), rec, rec_len);
        rec = own.data();
    }

    // The record held to the file.
    void write_record() {
        if (!dirty && !appended) return;
        need_writable();
        true_counts.clear();
        if (appended) {
            finish_append();
        } else {
            if (!in_place() && !tail->write(offset_of(loaded), rec, rec_len)) throw write_error();
            modified = true;
        }
        if (loaded >= cache_first && loaded < cache_first + cache_n)
            std::memcpy(cache.data() + size_t(loaded - cache_first) * rec_len, rec, rec_len);
        dirty = false;
    }

    // A new record becomes part of the table only once it is whole: its
    // fields and the end mark after them are in the file first, then its
    // deletion flag goes over the old end mark, then the header counts it.
    // A reader at any moment (one that stops at the end mark, or one that
    // believes the count) sees whole records only.
    void finish_append() {
        const uint64_t at = offset_of(loaded);
        if (in_place()) {
            std::atomic_thread_fence(std::memory_order_release);
            rec[0] = ' ';
        } else {
            const char flag = ' ';
            if (!tail->write(at + 1, rec + 1, rec_len, true) || !tail->write(at, &flag, 1)) throw write_error();
        }
        appended = false;
        write_counts();
        modified = false;
    }

    void write_counts() {
        need_writable();
        char h[8];
        dbf::encode_counts(lay, h);
        if (!tail->store_head(0, h, sizeof h)) throw write_error();
    }

    void fill_cache(long n, bool backwards) {
        long first = backwards ? std::max(1L, n - cache_cap + 1) : n;
        long k = std::min(cache_cap, count() - first + 1);
        if (!posix::read_at(fd.get(), cache.data(), size_t(k) * rec_len, offset_of(first))) {
            cache_n = 0;
            throw damaged("cannot read record " + std::to_string(n) + " (the file is truncated)");
        }
        cache_first = first;
        cache_n = k;
    }

    // Makes record n (or the phantom for any n outside the table) the one in rec.
    void load(long n) {
        if (n < 1 || n > count()) n = 0;
        if (n == loaded) return;
        write_record();
        rec = own.data();
        if (n == 0) {
            std::memset(rec, ' ', rec_len);
        } else {
            if (n < cache_first || n >= cache_first + cache_n) fill_cache(n, n < cache_first);
            std::memcpy(rec, cache.data() + size_t(n - cache_first) * rec_len, rec_len);
        }
        loaded = n;
    }

    void move_to(long n) {
        if (n < 1 || n > count()) n = count() + 1;
        load(n);
        recno = n;
    }

    bool test_current() const {
        if (!filter) return true;
        try {
            return filter->test(ctx);
        } catch (const ExprError& e) {
            throw TableError(std::string("Filter: ") + e.what());
        }
    }
    bool passes_at(long n) {
        load(n);
        return test_current();
    }

    // The next record from n on (step +1 or -1) that passes the filter; 0 when none.
    long seek_passing(long n, int step) {
        for (; n >= 1 && n <= count(); n += step)
            if (passes_at(n)) return n;
        return 0;
    }

    const char* field_bytes(int i) const { return rec + lay.offsets[size_t(i)]; }

    void check_index(int i) const {
        if (i < 0 || size_t(i) >= lay.fields.size()) [[unlikely]]
            no_field(i);
    }
    [[noreturn, gnu::noinline, gnu::cold]] void no_field(int i) const {
        throw TableError(path + ": no field number " + std::to_string(i + 1));
    }
    [[noreturn, gnu::noinline, gnu::cold]] void type_mismatch(const FieldDef& f) const {
        throw TableError("Data type mismatch: field " + f.name + " of " + path);
    }

    Value get(int i) const {
        check_index(i);
        const FieldDef& f = lay.fields[size_t(i)];
        const char* p = field_bytes(i);
        switch (f.type) {
            case 'N': return Value(dbf::decode_number(p, f.len));
            case 'L': return Value(dbf::decode_logical(*p));
            case 'D': return Value(Date::from_dtos(std::string(p, 8)));
            case 'M': return Value(memo_text(i));
            default: return Value(std::string(p, size_t(f.len)));
        }
    }

    // A memo reference the memo file cannot hold (not a block number, or a
    // block beyond its end) is a text lost to damage: it reads as empty.
    bool lost_memo(long block) const { return block < 0 || (memo && block >= memo->size_in_blocks()); }

    std::string memo_text(int i) const { return std::string(memo_view(i)); }
    // The memo's text in the memo file's read map (valid until the memo
    // file is read, written or emptied again).
    std::string_view memo_view(int i) const {
        const FieldDef& f = lay.fields[size_t(i)];
        long block = dbf::decode_block(field_bytes(i), f.len);
        if (block == 0 || !memo || lost_memo(block)) return {};
        return memo->view(block);
    }

    // The field to be assigned, checked against the type of what comes;
    // null on the phantom record, where nothing is assigned.
    const FieldDef* assignable(int i, char type) const {
        check_index(i);
        if (recno > count()) return nullptr;
        need_writable();
        const FieldDef& f = lay.fields[size_t(i)];
        if (f.type != type && !(type == 'C' && f.type == 'M')) [[unlikely]]
            type_mismatch(f);
        return &f;
    }

    // The field's new bytes, encoded by fill; a value the field already
    // holds writes nothing: the record stays clean, its page untouched.
    // A new record is filled in place, without comparing.
    template <class Fill>
    void store(int i, const FieldDef& f, Fill fill) {
        char* p = rec + lay.offsets[size_t(i)];
        char encoded[256];
        if (appended || size_t(f.len) > sizeof encoded) {
            fill(p);
            filled(i);
        } else {
            fill(encoded);
            if (std::memcmp(encoded, p, size_t(f.len)) == 0) return;
            std::memcpy(p, encoded, size_t(f.len));
        }
        dirty = true;
    }

    std::vector<dbf::DateEncoder> date_encoders;   // by field: the dates of a field mostly share a few months
    // Of the new record, the fields (of the first 64) still blank as it was
    // added: a text stored into one needs no blanks after it.
    uint64_t blank_fields = 0;
    bool still_blank(int i) const { return i < 64 && (blank_fields >> i & 1); }   // of the new record
    void filled(int i) {
        if (i < 64) blank_fields &= ~(uint64_t(1) << i);
    }

    // The field i of the new record when it is of this type: filled in
    // place without the checks of an assignment (the record is the
    // current one, and the table is held for writing since it was
    // added). Null otherwise: assignable() then decides.
    const FieldDef* new_field(int i, char type) const {
        if (!appended || unsigned(i) >= lay.fields.size()) return nullptr;
        const FieldDef& f = lay.fields[size_t(i)];
        return f.type == type ? &f : nullptr;
    }
    template <class Fill>
    void fill_new(int i, Fill fill) {
        fill(rec + lay.offsets[size_t(i)]);
        filled(i);
        dirty = true;
    }

    void set_text(int i, std::string_view text) {
        if (const FieldDef* f = new_field(i, 'C')) {
            return fill_new(i, [&](char* out) {
                const size_t n = std::min(text.size(), size_t(f->len));
                if (n > 0) std::memcpy(out, text.data(), n);   // an empty view may have no data at all
                if (!still_blank(i)) std::memset(out + n, ' ', size_t(f->len) - n);
            });
        }
        assign_text(i, text);
    }
    // A text to any other record, or to a memo field.
    [[gnu::noinline]] void assign_text(int i, std::string_view text) {
        const FieldDef* f = assignable(i, 'C');
        if (!f) return;
        if (f->type == 'C') return store(i, *f, [&](char* out) { dbf::encode_text(text, out, f->len); });
        ctx.forget_memo();
        char* out = rec + lay.offsets[size_t(i)];
        if (text.empty()) {
            dbf::encode_text({}, out, f->len);
        } else {
            if (!memo) throw TableError(path + ": the memo file is not open");
            // The block number right-aligned, as a whole number is stored.
            dbf::encode_whole(uint32_t(memo->write(text)), out, f->len, !(appended && still_blank(i)));
        }
        filled(i);
        dirty = true;
    }
    void set_number(int i, double n) {
        const FieldDef* f = new_field(i, 'N');
        const bool fresh = f != nullptr;
        if (!f && !(f = assignable(i, 'N'))) return;
        auto fill = [&](char* out) {
            if (f->dec != 0 || !dbf::encode_if_whole(n, out, f->len, !(fresh && still_blank(i))))
                dbf::encode_number(n, out, f->len, f->dec);
        };
        if (fresh) return fill_new(i, fill);
        store(i, *f, fill);
    }
    void set_logical(int i, bool b) {
        auto fill = [&](char* out) { *out = b ? 'T' : 'F'; };
        if (new_field(i, 'L')) return fill_new(i, fill);
        if (const FieldDef* f = assignable(i, 'L')) store(i, *f, fill);
    }
    void set_date(int i, const Date& d) {
        auto fill = [&](char* out) { date_encoders[size_t(i)].encode(d, out); };
        if (new_field(i, 'D')) return fill_new(i, fill);
        if (const FieldDef* f = assignable(i, 'D')) store(i, *f, fill);
    }

    void set(int i, const Value& v) {
        check_index(i);
        switch (v.is_text() ? 'C' : v.is_number() ? 'N' : v.is_logical() ? 'L' : v.is_date() ? 'D' : '?') {
            case 'C': return set_text(i, v.text());
            case 'N': return set_number(i, v.number());
            case 'L': return set_logical(i, v.logical());
            case 'D': return set_date(i, v.date());
            default: assignable(i, '?');
        }
    }

    // Calls fn(n, bytes) for every record n in turn, read in blocks of the
    // cache's size straight from the file (the record held is written first).
    template <class Fn>
    void each_record(Fn fn) {
        write_record();
        for (long n = 1; n <= count(); n += cache_n) {
            fill_cache(n, false);
            for (long k = 0; k < cache_n; ++k) fn(n + k, cache.data() + size_t(k) * rec_len);
        }
    }

    // Reads the records from the first on, as far as they go, and makes
    // them the table: whole records whose deletion flag is a blank or an
    // asterisk, however many the header counts (records past a count too
    // low are records). An end mark, a zero byte or the end of the file
    // ends them; any other flag among the records the header counts means
    // that they do not lie where the header says. The same pass counts the
    // memo references that cannot be followed (they read as empty) and the
    // true values of the logical fields, so that counting them later needs
    // no reading of its own.
    void survey(uint64_t size) {
        const long stated = lay.stated_count >= 0 ? lay.stated_count : lay.count;
        std::vector<int> memo_fields, logical_fields;
        for (size_t i = 0; i < lay.fields.size(); ++i) {
            if (lay.fields[i].type == 'M' && memo) memo_fields.push_back(int(i));
            if (lay.fields[i].type == 'L') logical_fields.push_back(int(i));
        }
        std::vector<long> trues(lay.fields.size(), 0);
        const uint64_t room = size > uint64_t(lay.header_len) ? size - uint64_t(lay.header_len) : 0;
        const long fit = long(std::min<uint64_t>(room / rec_len, uint64_t(0x7FFFFFFF)));
        long n = 0;
        cache_n = 0;
        // Read in blocks larger than the cache's: the whole file goes by.
        const long per_read = std::min(std::max(cache_cap, long(SURVEY_BYTES / rec_len)), std::max(fit, 1L));
        const std::unique_ptr<char[]> block(new char[size_t(per_read) * rec_len]);   // read into, never cleared
        for (bool end = false; !end && n < fit;) {
            const long k = std::min(per_read, fit - n);
            if (!posix::read_at(fd.get(), block.get(), size_t(k) * rec_len, offset_of(n + 1)))
                throw damaged("cannot read record " + std::to_string(n + 1));
            for (long i = 0; i < k; ++i) {
                const char* r = block.get() + size_t(i) * rec_len;
                if (r[0] != ' ' && r[0] != '*') {
                    if (r[0] != dbf::END_OF_FILE && r[0] != '\0' && n < stated)
                        throw damaged("record " + std::to_string(n + 1) +
                                      " does not begin where the header says (its header or record length is wrong)");
                    end = true;
                    break;
                }
                ++n;
                for (int f : memo_fields)
                    if (lost_memo(dbf::decode_block(r + lay.offsets[size_t(f)], lay.fields[size_t(f)].len)))
                        ++repairs.lost_memos;
                for (int f : logical_fields) trues[size_t(f)] += dbf::decode_logical(r[lay.offsets[size_t(f)]]);
            }
        }
        lay.count = n;
        lay.stated_count = n == stated ? -1 : stated;
        repairs.stated_count = lay.stated_count;
        true_counts = std::move(trues);
    }

    // What follows the last record: nothing, its end mark, or more. Only
    // room this engine grew ahead is ever given back (and only by an open
    // that holds the table alone): the end mark followed by zeros, or by
    // one record appended but never made part of the table (its flag still
    // the end mark) and zeros, no longer than the mapped tail's room
    // (a writer killed while it grew the file leaves it at any length).
    // Anything else stays as it is, and no later cut reaches it.
    void settle_tail(uint64_t size, TableInspection& notes) {
        const uint64_t end = offset_of(count() + 1);
        if (size <= end) return;
        const uint64_t extra = size - end;
        bool ours = false;
        char first = 0;
        if (!posix::read_at(fd.get(), &first, 1, end)) throw damaged("the file cannot be read");
        if (extra == 1 && first == dbf::END_OF_FILE) return;   // the end mark alone
        if (extra <= MappedTail::ROOM + rec_len + 1) {
            std::string t(size_t(extra), '\0');
            if (!posix::read_at(fd.get(), t.data(), t.size(), end)) throw damaged("the file cannot be read");
            ours = first == dbf::END_OF_FILE &&
                   (t.find_first_not_of('\0', 1) == std::string::npos ||
                    (t.size() > rec_len && t[rec_len] == dbf::END_OF_FILE &&
                     t.find_first_not_of('\0', rec_len + 1) == std::string::npos));
        }
        if (!ours) {
            notes.kept_after_end = extra - (first == dbf::END_OF_FILE ? 1 : 0);
            keep_end = size;
            return;
        }
        notes.room = extra - 1;
        if (writable && exclusive && !tail->truncate(end + 1)) throw write_error();
    }

    std::unique_ptr<Expr> compile_logical(const std::string& text, const char* what) const {
        std::unique_ptr<Expr> e;
        try {
            e = Expr::compile(text, ctx);
        } catch (const ExprError& err) {
            throw TableError(std::string(what) + ": " + err.what());
        }
        if (!e || e->type() != 'L') throw TableError(std::string(what) + ": not a logical expression: " + text);
        return e;
    }
};

int TableContext::field_index(const std::string& name, char& type) const {
    std::string n = name;
    size_t arrow = n.find("->");
    if (arrow != std::string::npos) n = n.substr(arrow + 2);
    const auto& fs = t_.lay.fields;
    for (size_t i = 0; i < fs.size(); ++i) {
        if (iequals(fs[i].name, n)) {
            type = fs[i].type;
            return int(i);
        }
    }
    return -1;
}

Value TableContext::field_value(int index) const { return t_.get(index); }

// Text fields straight from the record bytes, without a copy; a memo read
// once per record however many conditions ask for it.
bool TableContext::field_text(int index, std::string_view& out) const {
    if (index < 0 || size_t(index) >= t_.lay.fields.size()) return false;
    const FieldDef& f = t_.lay.fields[size_t(index)];
    if (f.type == 'C') {
        out = std::string_view(t_.field_bytes(index), size_t(f.len));
        return true;
    }
    if (f.type != 'M') return false;
    if (memo_rec_ != t_.loaded || memo_field_ != index || !t_.memo || memo_gen_ != t_.memo->view_generation()) {
        memo_rec_ = -1;
        memo_ = t_.memo_view(index);
        memo_rec_ = t_.loaded;
        memo_field_ = index;
        if (t_.memo) memo_gen_ = t_.memo->view_generation();
    }
    out = memo_;
    return true;
}

Table::Table() : p_(std::make_unique<Impl>()) {}

Table::~Table() {
    try {
        flush();
    } catch (const TableError&) {
        // Nothing more can be saved here; the file keeps its last good header.
    }
}

void Table::create(const std::string& name, const std::vector<FieldDef>& fields) {
    dbf::check_fields(fields);
    dbf::Layout l = dbf::make_layout(fields);
    std::string path = resolve_name(with_dbf(name));
    std::string bytes = dbf::encode_header(l);
    bytes.push_back(dbf::END_OF_FILE);
    // The memo file first: the data file, which appears whole or not at
    // all, is the last step, and a table never lacks its memo file.
    const std::string memo = l.has_memo() ? memo_path(path) : std::string();
    if (!memo.empty()) MemoFile::create(memo);
    if (int err = posix::create_file(path, bytes)) {
        if (!memo.empty()) ::unlink(memo.c_str());
        throw TableError("Cannot create " + path + ": " + std::strerror(err), true);
    }
}

TableError lock_refused(const std::string& path, int err) {
    if (err == EAGAIN) return TableError(path + " is in use by another program.", true, true);
    return TableError("Cannot lock " + path + ": " + std::strerror(err), true);
}

std::unique_ptr<Table> Table::open(const std::string& name, Hold hold) {
    TableInspection notes;
    return open_as(name, false, notes, hold);
}

std::unique_ptr<Table> Table::open_as(const std::string& name, bool inspecting, TableInspection& notes, Hold hold) {
    std::unique_ptr<Table> t(new Table());
    Impl& p = *t->p_;
    p.share_after_write = hold == Hold::SharedUntilWritten;
    p.path = resolve_name(with_dbf(name));
    // Without waiting: a FIFO or a device in the table's place is no table.
    const int flags = O_CLOEXEC | O_NONBLOCK;
    p.fd.reset(inspecting ? -1 : posix::open_regular(p.path.c_str(), O_RDWR | flags));
    if (inspecting || (!p.fd && (errno == EACCES || errno == EROFS || errno == EPERM))) {
        p.fd.reset(posix::open_regular(p.path.c_str(), O_RDONLY | flags));
        p.writable = false;
    }
    if (!p.fd) throw TableError("Cannot open " + p.path + ": " + posix::not_a_file_or_error(), true);

    struct stat st;
    if (fstat(p.fd.get(), &st) != 0) throw TableError("Cannot open " + p.path + ": " + posix::error_text(), true);
    if (!S_ISREG(st.st_mode)) throw TableError("Cannot open " + p.path + ": not a file", true);
    // Held before anything is read: what is decided below holds while the
    // table stays open, and nothing is written to a table not held.
    p.exclusive = p.writable && !p.share_after_write;
    if (int err = posix::lock_whole_file(p.fd.get(), p.exclusive)) throw lock_refused(p.path, err);
    if (p.writable) p.tail = std::make_unique<MappedTail>(p.fd.get());

    const uint64_t size = uint64_t(st.st_size);
    std::string head(dbf::HEADER_SIZE, '\0');
    if (size < uint64_t(dbf::HEADER_SIZE) || !posix::read_at(p.fd.get(), head.data(), head.size(), 0))
        throw p.damaged("the file is truncated");
    size_t need = size_t(dbf::header_bytes_needed(head.data()));
    if (need > head.size()) {
        head.resize(size_t(std::min<uint64_t>(need, size)));
        if (!posix::read_at(p.fd.get(), head.data(), head.size(), 0)) throw p.damaged("the file is truncated");
    }
    p.lay = dbf::decode_header(p.path, head, size);
    p.date_encoders.resize(p.lay.fields.size());

    p.rec_len = size_t(p.lay.record_len);
    p.own.assign(p.rec_len + 1, ' ');
    p.own[p.rec_len] = dbf::END_OF_FILE;
    p.rec = p.own.data();
    p.cache_cap = std::max<long>(1, long(CACHE_BYTES / p.rec_len));
    p.cache.resize(size_t(p.cache_cap) * p.rec_len);

    if (p.lay.has_memo()) {
        std::string dbt = memo_path(p.path);
        // Damage, not a failure to open: trying again cannot bring it back.
        if (!file_exists(dbt)) throw TableError("The memo file " + dbt + " of " + p.path + " is missing");
        p.memo = std::make_unique<MemoFile>(dbt, p.writable, p.exclusive);
        p.repairs.memo_next = p.memo->next_repaired();
        notes.memo_room = p.memo->room();
    }
    p.survey(size);
    p.settle_tail(size, notes);
    notes.records = p.count();
    notes.repairs = p.repairs;
    p.move_to(1);
    return t;
}

namespace {

std::string plural(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

TableInspection Table::inspect(const std::string& name) {
    TableInspection r;
    const std::string path = resolve_name(with_dbf(name));
    try {
        open_as(name, true, r, Hold::Exclusive);   // opened for reading only, and closed
    } catch (const TableError& e) {
        r.outcome = e.open_failure() ? TableInspection::Outcome::CannotOpen : TableInspection::Outcome::Damaged;
        r.in_use = e.in_use();
        const std::string what = e.what();
        r.findings.push_back(e.open_failure() ? what : what + (what.ends_with('.') ? "" : ".") + " Opening refuses it.");
        return r;
    }
    std::vector<std::string>& f = r.findings;
    const TableRepairs& rep = r.repairs;
    if (rep.stated_count >= 0)
        f.push_back("The header counts " + plural(uint64_t(rep.stated_count), "record", "records") + "; the file holds " +
                    plural(uint64_t(r.records), "whole record", "whole records") +
                    ", which are read. The next change of the table writes the count.");
    if (rep.memo_next)
        f.push_back("The memo file's next free block is out of range: new memo texts go at its end.");
    if (rep.lost_memos > 0)
        f.push_back(plural(uint64_t(rep.lost_memos), "memo reference", "memo references") +
                    (rep.lost_memos == 1 ? " cannot be followed: it reads as empty." : " cannot be followed: they read as empty."));
    if (r.kept_after_end > 0)
        f.push_back(plural(r.kept_after_end, "byte", "bytes") +
                    " after the last record are no records: they are kept as they are.");
    if (r.room > 0)
        f.push_back(plural(r.room, "unused byte", "unused bytes") +
                    " past the end mark, left by a writer that was stopped, go when it is next opened for writing.");
    if (r.memo_room > 0)
        f.push_back(plural(r.memo_room, "unused byte", "unused bytes") +
                    " past the memo texts, left by a writer that was stopped, go when it is next opened for writing.");
    r.outcome = rep.any() ? TableInspection::Outcome::Repaired : TableInspection::Outcome::Sound;
    const std::string head = path + (rep.any() ? ": opens repaired in memory (the file is not changed), " : ": sound, ") +
                             plural(uint64_t(r.records), "record", "records") + ".";
    f.insert(f.begin(), head);
    return r;
}

const std::string& Table::path() const { return p_->path; }
const TableRepairs& Table::repairs() const { return p_->repairs; }
const std::vector<FieldDef>& Table::fields() const { return p_->lay.fields; }

int Table::field_index(const std::string& name) const {
    char type;
    return p_->ctx.field_index(name, type);
}

long Table::reccount() const { return p_->count(); }
long Table::recno() const { return p_->recno; }
bool Table::eof() const { return p_->recno > p_->count(); }
bool Table::bof() const { return p_->bof; }

void Table::go_top() {
    long n = p_->seek_passing(1, +1);
    p_->move_to(n ? n : p_->count() + 1);
    p_->bof = n == 0;
}

void Table::go_bottom() {
    long n = p_->seek_passing(p_->count(), -1);
    p_->move_to(n ? n : p_->count() + 1);
    p_->bof = n == 0;
}

void Table::go(long n) {
    p_->move_to(n);
    p_->bof = false;
}

void Table::skip(long n) {
    Impl& p = *p_;
    if (n == 0) {
        p.move_to(p.recno);
        return;
    }
    p.bof = false;
    for (; n > 0; --n) {
        if (p.recno > p.count()) return;   // already at the end
        long next = p.seek_passing(p.recno + 1, +1);
        p.move_to(next ? next : p.count() + 1);
    }
    for (; n < 0; ++n) {
        long prev = p.seek_passing(std::min(p.recno, p.count() + 1) - 1, -1);
        if (prev == 0) {
            // Before the first record: stay on the first one that passes.
            long first = p.seek_passing(1, +1);
            p.move_to(first ? first : p.count() + 1);
            p.bof = true;
            return;
        }
        p.move_to(prev);
    }
}

void Table::append_blank() {
    Impl& p = *p_;
    p.need_writable();
    p.write_record();
    // The blank record and the end-of-file byte after it, filled in their
    // place when the mapped tail holds them; the header counts the record
    // once it is written (commit, moving away, flush).
    const long n = p.count() + 1;
    const size_t len = p.rec_len;
    p.rec = p.own.data();
    if (char* w = p.tail->append_span(p.offset_of(n), len + 1)) p.rec = w;
    // In place, the deletion flag stays the old end mark until the record
    // is written.
    p.rec[0] = p.in_place() ? dbf::END_OF_FILE : ' ';
    std::memset(p.rec + 1, ' ', len - 1);
    p.rec[len] = dbf::END_OF_FILE;
    p.appended = true;
    p.dirty = false;
    p.blank_fields = ~uint64_t(0);
    p.lay.count = n;
    p.loaded = n;
    p.recno = n;
    p.bof = false;
}

void Table::commit() { p_->write_record(); }

Value Table::get(int field) const { return p_->get(field); }

Value Table::get(const std::string& name) const {
    int i = field_index(name);
    if (i < 0) throw TableError(p_->path + ": no field " + name);
    return p_->get(i);
}

void Table::set(int field, const Value& v) { p_->set(field, v); }
void Table::set_text(int field, std::string_view text) { p_->set_text(field, text); }
void Table::set_number(int field, double n) { p_->set_number(field, n); }
void Table::set_logical(int field, bool b) { p_->set_logical(field, b); }
void Table::set_date(int field, const Date& d) { p_->set_date(field, d); }

void Table::set(const std::string& name, const Value& v) {
    int i = field_index(name);
    if (i < 0) throw TableError(p_->path + ": no field " + name);
    p_->set(i, v);
}

std::string Table::raw(int field) const {
    p_->check_index(field);
    return std::string(p_->field_bytes(field), size_t(p_->lay.fields[size_t(field)].len));
}

void Table::zap() {
    Impl& p = *p_;
    p.need_writable();
    p.dirty = p.appended = false;
    p.rec = p.own.data();
    // The records go first, in one cut: a crash from here on leaves a
    // table without records (its header's count says more, which the next
    // open reads as the records present: none).
    p.lay.count = 0;
    p.cache_n = 0;
    p.true_counts.clear();
    if (!p.tail->truncate(std::max<uint64_t>(uint64_t(p.lay.header_len), p.keep_end))) throw p.write_error();
    char eof = dbf::END_OF_FILE;
    if (!p.tail->write(uint64_t(p.lay.header_len), &eof, 1)) throw p.write_error();
    p.write_counts();
    p.modified = false;
    if (p.memo) p.memo->zap();
    p.ctx.forget_memo();
    p.loaded = -1;   // forces the blank phantom to be loaded
    p.move_to(1);
    p.bof = false;
}

void Table::set_filter(const std::string& expr) {
    Impl& p = *p_;
    size_t b = expr.find_first_not_of(' ');
    if (b == std::string::npos) {
        p.filter.reset();
        p.filter_text.clear();
        return;
    }
    p.filter = p.compile_logical(expr, "Invalid filter");
    p.filter_text = expr;
}

const std::string& Table::filter() const { return p_->filter_text; }

const ExprScope& Table::scope() const { return p_->ctx; }

bool Table::passes() { return p_->test_current(); }

long Table::count_true(int field) {
    Impl& p = *p_;
    p.check_index(field);
    const FieldDef& f = p.lay.fields[size_t(field)];
    if (f.type != 'L') throw TableError(p.path + ": " + f.name + " is not a logical field");
    p.write_record();   // a record held changed drops the counts of the check
    if (!p.true_counts.empty()) return p.true_counts[size_t(field)];
    const size_t at = size_t(p.lay.offsets[size_t(field)]);
    long n = 0;
    p.each_record([&](long, const char* r) { n += dbf::decode_logical(r[at]); });
    return n;
}

long Table::count() {
    Impl& p = *p_;
    if (!p.filter) return p.count();
    const long here = p.recno;
    long n = 0;
    for (long r = 1; r <= p.count(); ++r)
        if (p.passes_at(r)) ++n;
    p.move_to(here);
    return n;
}

bool Table::locate(const std::string& expr) {
    Impl& p = *p_;
    std::unique_ptr<Expr> cond = p.compile_logical(expr, "Invalid condition");
    p.bof = false;
    for (long r = 1; r <= p.count(); ++r) {
        if (!p.passes_at(r)) continue;
        bool hit;
        try {
            hit = cond->test(p.ctx);
        } catch (const ExprError& e) {
            throw TableError(std::string("Condition: ") + e.what());
        }
        if (hit) {
            p.move_to(r);
            return true;
        }
    }
    p.move_to(p.count() + 1);
    return false;
}

long Table::replace_all(const std::string& field, const Value& v) {
    Impl& p = *p_;
    int i = field_index(field);
    if (i < 0) throw TableError(p.path + ": no field " + field);
    const long here = p.recno;
    long n = 0;
    for (long r = 1; r <= p.count(); ++r) {
        if (!p.passes_at(r)) continue;
        p.recno = r;
        p.set(i, v);
        ++n;
    }
    p.move_to(here);
    return n;
}

void Table::flush() {
    p_->write_out();
    if (p_->memo) p_->memo->flush();
    p_->share_again();
}

void Table::sync() {
    Impl& p = *p_;
    p.write_out();
    if (p.tail && !p.tail->sync()) throw p.write_error();
    if (p.memo) p.memo->sync();
    p.share_again();
}

}  // namespace rt
