// The evaluation tree of a compiled expression. Each node has one type fixed
// at compile time and answers only the evaluation of that type. Text nodes
// keep their result in a buffer of their own, reused from record to record,
// so one compiled expression is evaluated by one thread at a time.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/date.h"

namespace rt {
class ExprScope;
}

namespace rt::expr {

// One evaluation: the scope and today's date, asked of the scope at most once.
struct Ctx {
    explicit Ctx(const ExprScope& s) : scope(s) {}
    const ExprScope& scope;
    bool have_today = false;
    Date today_date;
    Date today();
};

class Node {
public:
    explicit Node(char type, bool constant = false) : type_(type), constant_(constant) {}
    virtual ~Node() = default;
    char type() const { return type_; }        // C N L D
    bool constant() const { return constant_; }

    virtual bool l(Ctx&) const { return false; }
    virtual double n(Ctx&) const { return 0; }
    virtual Date d(Ctx&) const { return Date(); }
    // A text result stays valid until the next call into the scope or the
    // next evaluation of the same node, whichever comes first.
    virtual std::string_view c(Ctx&) const { return {}; }

private:
    char type_;
    bool constant_;
};

using NodeP = std::unique_ptr<Node>;

enum class Cmp : char { Less = '<', Greater = '>', Equal = '=' };

NodeP number_const(double v);
NodeP text_const(std::string v);
NodeP date_const(Date v);
NodeP field(int index, char type);       // type C N L D M; a memo reads as C
NodeP today();
// base (D) plus or minus whole numbers: terms hold +1 or -1 and an N node.
NodeP date_shift(NodeP base, std::vector<std::pair<int, NodeP>> terms);
NodeP concat(std::vector<NodeP> parts);  // all C
NodeP contains(NodeP needle, NodeP hay); // both C
NodeP compare(Cmp op, NodeP a, NodeP b); // both N, both D, or (=) both C
NodeP logic_not(NodeP x);
NodeP logic_and(std::vector<NodeP> xs);
NodeP logic_or(std::vector<NodeP> xs);
NodeP ctod(NodeP text);
NodeP empty(NodeP x);
NodeP file(NodeP name);
NodeP text_test(std::function<bool(const std::string&)> test, NodeP text);   // L of a C

}  // namespace rt::expr
