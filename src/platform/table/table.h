// dBASE III tables with memo files, in numbered work areas.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace rt {

class Expr;
class ExprScope;

// Raised for a damaged table, a file that cannot be created or opened, a bad
// filter text and every other failure of the engine. The run time's error
// line shows what() to the user.
class TableError : public std::runtime_error {
public:
    explicit TableError(const std::string& what, bool open_failure = false, bool in_use = false)
        : std::runtime_error(what), open_failure_(open_failure || in_use), in_use_(in_use) {}
    bool open_failure() const { return open_failure_; }   // "Retry? (Y/N)" applies
    // The table is held by another program (an open failure too): what()
    // is "NAME is in use by another program."
    bool in_use() const { return in_use_; }
private:
    bool open_failure_;
    bool in_use_;
};

struct FieldDef {
    std::string name;   // upper case, at most 10 characters
    char type = 'C';    // C N L D M
    int len = 10;
    int dec = 0;
};

// What opening a damaged table put right without guessing. Nothing is
// written for it on opening: the header is put right on disk by the next
// change of the table, and memo references that cannot be followed stay as
// they are (the file may yet be made whole again).
struct TableRepairs {
    long stated_count = -1;   // the header's record count when it was not the records present; -1 when it was
    bool memo_next = false;   // the memo file's next free block was out of range: new memos go at its end
    long lost_memos = 0;      // memo references beyond the memo file or not block numbers: they read as empty
    bool any() const { return stated_count >= 0 || memo_next || lost_memos > 0; }
};

// What opening a table would make of it, found without writing to it and
// without holding it exclusively. Opening decides by the same steps, so
// that the two never disagree.
struct TableInspection {
    enum class Outcome {
        Sound,        // opens as it is
        Repaired,     // opens, put right in memory (see repairs); the file is not changed by opening
        Damaged,      // refused as damaged: the program keeps such a table aside and starts without it
        CannotOpen,   // cannot be opened now: missing, not a file, no access, or in use by another program
    };
    Outcome outcome = Outcome::Sound;
    bool in_use = false;             // held by another program
    long records = 0;                // the records an open would read
    TableRepairs repairs;
    // Unused zero bytes past the end that a writer of this engine grew
    // ahead and did not cut back before it ended: opening for writing gives
    // them back (the data file's, the memo file's).
    uint64_t room = 0, memo_room = 0;
    // Bytes past the last record that are no records (kept as they are,
    // never cut).
    uint64_t kept_after_end = 0;
    // What was found, one line each for a person, the outcome's first.
    std::vector<std::string> findings;
};

// One open table: a .DBF file and, when it has memo fields, its .DBT file.
// Records are read and written one at a time through a small buffer; a new
// record is filled in its place in the file, and the header's record count
// and date are written once its bytes are whole.
class Table {
public:
    // Creates the table (adding ".DBF" when the name has no extension, and a
    // .DBT when a field is a memo), replacing any table of that name.
    static void create(const std::string& name, const std::vector<FieldDef>& fields);
    // Opens a table, repairing what can be repaired without guessing (see
    // repairs()); TableError for damage that cannot, or a file that cannot
    // be opened (open failure).
    // Every open holds a lock on its files for as long as it stays open:
    // exclusive when the table can be written, shared when the files can
    // only be read. A table another open holds (in this process or
    // another) is TableError in_use(). Opening never shortens or rewrites
    // a file, but for the unused room past its end that this engine grew
    // ahead (see TableInspection::room).
    // Hold::SharedUntilWritten: the lock is shared until the table is
    // written, exclusive from the first change (converted at once, or
    // TableError in_use() when another open holds the table) until the
    // next flush() or sync(), shared again after it. For a table that many
    // may read and one now and then changes (settings, help texts).
    enum class Hold { Exclusive, SharedUntilWritten };
    static std::unique_ptr<Table> open(const std::string& name, Hold hold = Hold::Exclusive);
    // What open(name) would do, without writing and under a shared lock.
    static TableInspection inspect(const std::string& name);
    ~Table();
    const TableRepairs& repairs() const;

    const std::string& path() const;
    const std::vector<FieldDef>& fields() const;
    int field_index(const std::string& name) const;   // any case; -1 when absent

    long reccount() const;
    long recno() const;          // reccount()+1 on the phantom record
    bool eof() const;
    bool bof() const;

    // Movement honours the filter.
    void go_top();
    void go_bottom();
    void go(long n);             // record n regardless of the filter; past the end: phantom
    void skip(long n = 1);

    // New blank record, made current. Other readers see it once it is
    // written: at commit(), when the record pointer moves, or at flush().
    void append_blank();
    // The current record's bytes to the file now (else they go when the
    // record pointer moves, or at flush()); the header changes only to
    // count a new record.
    void commit();
    Value get(int field) const;  // memo: its text; phantom record: blank values
    Value get(const std::string& name) const;
    void set(int field, const Value& v);   // text cut to width, numbers right-aligned
    void set(const std::string& name, const Value& v);
    // The same, without a value made first; each for the types it names
    // (text: character and memo fields).
    void set_text(int field, std::string_view text);
    void set_number(int field, double n);
    void set_logical(int field, bool b);
    void set_date(int field, const Date& d);
    std::string raw(int field) const;      // the field's bytes as stored (memo: the block number text)

    void zap();                  // all records and all memo texts go

    // A filter from an expression text over this table's fields; "" removes it.
    // The record pointer stays. Throws TableError when the text is not a
    // logical expression.
    void set_filter(const std::string& expr);
    const std::string& filter() const;
    // The fields of the current record as an expression names them: a
    // scope to compile, check the type of or evaluate an expression on.
    const ExprScope& scope() const;
    bool passes();               // the current record passes the filter (true without one)

    long count();                            // records passing the filter, from the top
    long count_true(int field);              // records holding true in a logical field, filter or not
    bool locate(const std::string& expr);    // first passing record where expr holds
    long replace_all(const std::string& field, const Value& v);   // over passing records

    void flush();                // header and buffers out to the files
    // flush(), then what was written since the last sync on the disk itself
    // (data file and memo file): the end of every operation that changes a
    // table calls it before it reports or takes the next key.
    void sync();

private:
    Table();
    // open() and inspect(): inspecting opens for reading only and notes
    // what it finds.
    static std::unique_ptr<Table> open_as(const std::string& name, bool inspecting, TableInspection& notes, Hold hold);
    struct Impl;
    std::unique_ptr<Impl> p_;
    friend class TableContext;
};

}  // namespace rt
