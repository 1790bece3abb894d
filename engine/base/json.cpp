// The JSON value (its nodes, constructors, accessors and equality) and its
// compact writer, which reads the nodes directly; the reader is
// json_read.cpp.
#include "engine/base/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/base/num.h"
#include "engine/base/unicode.h"

namespace ov {

// Node kinds. The JSON null has no node; booleans share two nodes.
struct Json::Node {
  explicit Node(Type t, bool double_made = false) : type(t), from_double(double_made) {}
  Type type;
  bool from_double;  // a Float node

  struct Bool;
  struct Text;
  struct Float;
  struct Array;
  struct Object;

  // Releases the children of a container without recursion: every child
  // this node owns alone is emptied onto an explicit stack before it dies,
  // so a deeply nested tree never nests destructor calls.
  static void release(std::vector<Json>& items, std::vector<Member>& members);
};

struct Json::Node::Bool : Node {
  explicit Bool(bool b) : Node(Type::Bool), value(b) {}
  bool value;
};

struct Json::Node::Text : Node {
  Text(Type t, std::string s) : Node(t), text(std::move(s)) {}
  std::string text;  // the number's text or the string's bytes
};

// A number made from a finite double: its text is the double's float_repr,
// which reads back as the same double, kept in the node itself (it is often
// longer than a short string holds without an allocation of its own).
struct Json::Node::Float : Node {
  explicit Float(double v) : Node(Type::Number, true), source(v) {
    size = static_cast<std::uint8_t>(write_float_repr(text, v) - text);
  }
  Float(double v, std::string_view repr) : Node(Type::Number, true), source(v) {
    size = static_cast<std::uint8_t>(std::min(repr.size(), sizeof text));
    std::memcpy(text, repr.data(), size);
  }
  std::string_view view() const { return {text, size}; }
  double source;
  std::uint8_t size;
  char text[kMaxFloatReprSize];
};

struct Json::Node::Array : Node {
  explicit Array(std::vector<Json> v) : Node(Type::Array), items(std::move(v)) {}
  ~Array() {
    std::vector<Member> none;
    release(items, none);
  }
  std::vector<Json> items;
};

struct Json::Node::Object : Node {
  explicit Object(std::vector<Member> v) : Node(Type::Object), members(std::move(v)) {}
  ~Object() {
    std::vector<Json> none;
    release(none, members);
  }
  std::vector<Member> members;
};

void Json::Node::release(std::vector<Json>& items, std::vector<Member>& members) {
  auto is_container = [](const std::shared_ptr<const Node>& p) {
    return p && (p->type == Type::Array || p->type == Type::Object);
  };
  // Fast path: no grandchild is a container, so the children's own
  // destructors nest at most one call deeper (a request's inputs object).
  auto holds_container = [&](const std::shared_ptr<const Node>& p) {
    if (!is_container(p)) return false;
    if (p->type == Type::Array) {
      for (const Json& j : static_cast<const Array&>(*p).items)
        if (is_container(j.node_)) return true;
    } else {
      for (const Member& m : static_cast<const Object&>(*p).members)
        if (is_container(m.second.node_)) return true;
    }
    return false;
  };
  bool nested = false;
  for (const Json& j : items) nested = nested || holds_container(j.node_);
  for (const Member& m : members) nested = nested || holds_container(m.second.node_);
  if (!nested) return;

  std::vector<std::shared_ptr<const Node>> stack;
  auto take = [&](std::vector<Json>& v, std::vector<Member>& m) {
    for (Json& j : v)
      if (is_container(j.node_)) stack.push_back(std::move(j.node_));
    for (Member& mem : m)
      if (is_container(mem.second.node_)) stack.push_back(std::move(mem.second.node_));
  };
  take(items, members);
  while (!stack.empty()) {
    std::shared_ptr<const Node> p = std::move(stack.back());
    stack.pop_back();
    // Sole owner: nobody else can see the node any more, so emptying it is
    // safe. Nodes are always created non-const.
    if (p.use_count() == 1) {
      if (p->type == Type::Array) {
        std::vector<Member> none;
        take(const_cast<Array&>(static_cast<const Array&>(*p)).items, none);
      } else {
        std::vector<Json> none;
        take(none, const_cast<Object&>(static_cast<const Object&>(*p)).members);
      }
    }
    // p dies here with no container children left.
  }
}

namespace {

[[noreturn]] void wrong_type(const char* what) {
  throw std::logic_error(std::string("Json: not ") + what);
}

}  // namespace

Json::Json() = default;
Json::Json(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

Json Json::null() { return Json(); }

Json Json::boolean(bool b) {
  // Shared for the whole process and never destroyed (detached threads may
  // still hold them at exit).
  static const auto* const t = new std::shared_ptr<const Node>(std::make_shared<const Node::Bool>(true));
  static const auto* const f = new std::shared_ptr<const Node>(std::make_shared<const Node::Bool>(false));
  return Json(b ? *t : *f);
}

Json Json::number_text(std::string text) {
  return Json(std::make_shared<const Node::Text>(Type::Number, std::move(text)));
}

Json Json::number(std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return number_text(std::string(buf, r.ptr));
}

Json Json::number(double v) {
  if (!std::isfinite(v)) return Json();
  return Json(std::make_shared<const Node::Float>(v));
}

Json Json::number(double v, std::string_view repr) {
  if (!std::isfinite(v)) return Json();
  return Json(std::make_shared<const Node::Float>(v, repr));
}

Json Json::string(std::string s) {
  return Json(std::make_shared<const Node::Text>(Type::String, std::move(s)));
}

Json Json::array(std::vector<Json> items) {
  return Json(std::make_shared<const Node::Array>(std::move(items)));
}

Json Json::object(std::vector<Member> members) {
  return Json(std::make_shared<const Node::Object>(std::move(members)));
}

Json::Type Json::type() const { return node_ ? node_->type : Type::Null; }

bool Json::as_bool() const {
  if (type() != Type::Bool) wrong_type("a boolean");
  return static_cast<const Node::Bool&>(*node_).value;
}

std::string_view Json::as_number_text() const {
  if (type() != Type::Number) wrong_type("a number");
  if (node_->from_double) return static_cast<const Node::Float&>(*node_).view();
  return static_cast<const Node::Text&>(*node_).text;
}

const std::string& Json::as_string() const {
  if (type() != Type::String) wrong_type("a string");
  return static_cast<const Node::Text&>(*node_).text;
}

const std::vector<Json>& Json::items() const {
  if (type() != Type::Array) wrong_type("an array");
  return static_cast<const Node::Array&>(*node_).items;
}

const std::vector<Json::Member>& Json::members() const {
  if (type() != Type::Object) wrong_type("an object");
  return static_cast<const Node::Object&>(*node_).members;
}

const Json* Json::find(std::string_view key) const {
  if (type() != Type::Object) return nullptr;
  for (const Member& m : members())
    if (m.first == key) return &m.second;
  return nullptr;
}

const Json* Json::find_last(std::string_view key) const {
  if (type() != Type::Object) return nullptr;
  const auto& ms = members();
  for (auto it = ms.rbegin(); it != ms.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

std::optional<double> Json::to_double() const {
  if (type() != Type::Number) return std::nullopt;
  if (auto v = source_double()) return v;
  return parse_decimal(as_number_text());
}

std::optional<double> Json::source_double() const {
  if (type() != Type::Number) return std::nullopt;
  if (!node_->from_double) return std::nullopt;
  return static_cast<const Node::Float&>(*node_).source;
}

std::optional<std::int64_t> Json::to_int64() const {
  if (type() != Type::Number) return std::nullopt;
  const std::string_view t = as_number_text();
  std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return std::nullopt;
  std::int64_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// --- Writer ------------------------------------------------------------------

namespace {

// Bytes a JSON string holds as they are: ASCII from the space on, except the
// quote and the backslash.
constexpr auto kPlainByte = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x80; ++b) plain[b] = b != '"' && b != '\\';
  return plain;
}();

// The length of the run of plain bytes that s starts with.
std::size_t plain_prefix(std::string_view s) {
  std::size_t i = 0;
  while (i + 8 <= s.size() && plain_json_word(s.data() + i)) i += 8;
  while (i < s.size() && kPlainByte[static_cast<unsigned char>(s[i])]) ++i;
  return i;
}

// The body of a string literal whose first `i` bytes are plain: escapes,
// UTF-8 checks and U+FFFD for ill-formed bytes, without the quotes.
void append_escaped(std::string& out, std::string_view s, std::size_t i) {
  static constexpr char hex[] = "0123456789abcdef";
  std::size_t run = 0;  // start of the pending run of bytes copied as they are
  auto flush = [&](std::size_t end) { out.append(s.data() + run, end - run); };
  while (i < s.size()) {
    while (i + 8 <= s.size() && plain_json_word(s.data() + i)) i += 8;
    if (i == s.size()) break;
    const auto b = static_cast<unsigned char>(s[i]);
    if (kPlainByte[b]) {
      ++i;
      continue;
    }
    if (b >= 0x80) {
      std::size_t next = i;
      uni::next_char(s, next);
      if (next - i > 1) {  // a well-formed sequence (an ill-formed byte advances by one)
        i = next;
        continue;
      }
      // An ill-formed byte has no JSON text: write U+FFFD for it, so the
      // output is always valid UTF-8.
      flush(i);
      out.append("\xEF\xBF\xBD");
      run = i = next;
      continue;
    }
    flush(i);
    switch (b) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: {
        const char u[6] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 0xF]};
        out.append(u, sizeof u);
      }
    }
    run = ++i;
  }
  flush(i);
}

}  // namespace

std::size_t json_plain_prefix(std::string_view s) { return plain_prefix(s); }

void append_json_string(std::string& out, std::string_view s) {
  const std::size_t plain = plain_prefix(s);
  // The common case, a short text with nothing to escape: one append.
  if (plain == s.size() && s.size() <= 62) {
    char literal[64];
    literal[0] = '"';
    std::memcpy(literal + 1, s.data(), s.size());
    literal[s.size() + 1] = '"';
    out.append(literal, s.size() + 2);
    return;
  }
  out += '"';
  if (plain == s.size())
    out.append(s);
  else
    append_escaped(out, s, plain);
  out += '"';
}

namespace {

struct WriteFrame {
  const Json* value;
  std::size_t next;
};

// The open containers of one write: the first few in place, deeper ones on
// the heap.
class FrameStack {
 public:
  bool empty() const { return size_ == 0; }
  void push(WriteFrame f) {
    if (size_ < kNear)
      near_[size_] = f;
    else
      far_.push_back(f);
    ++size_;
  }
  WriteFrame& back() { return size_ <= kNear ? near_[size_ - 1] : far_.back(); }
  void pop() {
    if (size_ > kNear) far_.pop_back();
    --size_;
  }

 private:
  static constexpr std::size_t kNear = 8;
  WriteFrame near_[kNear];
  std::vector<WriteFrame> far_;
  std::size_t size_ = 0;
};

// Writes v when it is not a container; false when it is.
bool append_scalar(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::Type::Null: out.append("null"); return true;
    case Json::Type::Bool: out.append(v.as_bool() ? "true" : "false"); return true;
    case Json::Type::Number: out.append(v.as_number_text()); return true;
    case Json::Type::String: append_json_string(out, v.as_string()); return true;
    case Json::Type::Array:
    case Json::Type::Object: break;
  }
  return false;
}

}  // namespace

void Json::dump_to(std::string& out) const {
  // A scalar alone, the commonest write, needs no stack.
  if (append_scalar(out, *this)) return;
  FrameStack stack;
  // Writes a scalar, or opens a container and pushes it.
  auto open = [&](const Json& v) {
    if (append_scalar(out, v)) return;
    out.push_back(v.type() == Type::Array ? '[' : '{');
    stack.push({&v, 0});
  };
  open(*this);
  while (!stack.empty()) {
    WriteFrame& f = stack.back();
    if (f.value->type() == Type::Array) {
      const auto& items = f.value->items();
      if (f.next == items.size()) {
        out.push_back(']');
        stack.pop();
        continue;
      }
      if (f.next > 0) out.push_back(',');
      const Json& child = items[f.next++];
      open(child);  // may invalidate f
    } else {
      const auto& members = f.value->members();
      if (f.next == members.size()) {
        out.push_back('}');
        stack.pop();
        continue;
      }
      if (f.next > 0) out.push_back(',');
      const Member& m = members[f.next++];
      append_json_string(out, m.first);
      out.push_back(':');
      open(m.second);  // may invalidate f
    }
  }
}

std::string Json::dump() const {
  std::string out;
  dump_to(out);
  return out;
}

bool operator==(const Json& a, const Json& b) {
  std::vector<std::pair<const Json*, const Json*>> todo{{&a, &b}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x->node_ == y->node_) continue;
    if (x->type() != y->type()) return false;
    switch (x->type()) {
      case Json::Type::Null: break;
      case Json::Type::Bool:
        if (x->as_bool() != y->as_bool()) return false;
        break;
      case Json::Type::Number:
        if (x->as_number_text() != y->as_number_text()) return false;
        break;
      case Json::Type::String:
        if (x->as_string() != y->as_string()) return false;
        break;
      case Json::Type::Array: {
        const auto& xi = x->items();
        const auto& yi = y->items();
        if (xi.size() != yi.size()) return false;
        for (std::size_t i = 0; i < xi.size(); ++i) todo.emplace_back(&xi[i], &yi[i]);
        break;
      }
      case Json::Type::Object: {
        const auto& xm = x->members();
        const auto& ym = y->members();
        if (xm.size() != ym.size()) return false;
        for (std::size_t i = 0; i < xm.size(); ++i) {
          if (xm[i].first != ym[i].first) return false;
          todo.emplace_back(&xm[i].second, &ym[i].second);
        }
        break;
      }
    }
  }
  return true;
}

}  // namespace ov
