// Build-time tool: merges the files of one built-in document into one JSON
// text. Usage: json_merge OUT IN...
//
// Every input is a JSON object. Members merge in input order: a new member is
// appended; two arrays of one name are concatenated; two objects of one name
// merge by the same rule; any other repeated member is an error. Number and
// string values are copied as they are (numbers keep their text).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/json.h"

namespace {

bool merge_into(std::vector<ov::Json::Member>& into, const ov::Json& from, const std::string& where,
                std::string& error) {
  for (const auto& [key, value] : from.members()) {
    ov::Json::Member* existing = nullptr;
    for (auto& m : into) {
      if (m.first == key) existing = &m;
    }
    if (existing == nullptr) {
      into.emplace_back(key, value);
      continue;
    }
    const std::string path = where + "/" + key;
    if (existing->second.is_array() && value.is_array()) {
      std::vector<ov::Json> items = existing->second.items();
      items.insert(items.end(), value.items().begin(), value.items().end());
      existing->second = ov::Json::array(std::move(items));
    } else if (existing->second.is_object() && value.is_object()) {
      std::vector<ov::Json::Member> members = existing->second.members();
      if (!merge_into(members, value, path, error)) return false;
      existing->second = ov::Json::object(std::move(members));
    } else {
      error = "member " + path + " is given twice";
      return false;
    }
  }
  return true;
}

void fail(const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
}

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: json_merge OUT IN...\n", stderr);
    return 2;
  }
  std::vector<ov::Json::Member> merged;
  for (int i = 2; i < argc; ++i) {
    std::string text;
    if (!read_file(argv[i], text)) {
      fail(std::string("json_merge: cannot read ") + argv[i]);
      return 1;
    }
    ov::JsonParse parsed = ov::parse_json(text);
    if (!parsed.ok()) {
      fail(std::string(argv[i]) + ":" + std::to_string(parsed.error.line) + ":" +
           std::to_string(parsed.error.column) + ": " + parsed.error.description);
      return 1;
    }
    if (!parsed.value->is_object()) {
      fail(std::string(argv[i]) + ": the document must be a JSON object");
      return 1;
    }
    std::string error;
    if (!merge_into(merged, *parsed.value, "", error)) {
      fail(std::string(argv[i]) + ": " + error);
      return 1;
    }
  }
  const std::string out = ov::Json::object(std::move(merged)).dump();
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file) {
    fail(std::string("json_merge: cannot write ") + argv[1]);
    return 1;
  }
  return 0;
}
