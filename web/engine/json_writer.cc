/*
 * Builds JSON by appending to one string, with two flags placing the commas. Nesting isn't
 * checked: the caller pairs each begin with its end.
 */
#include "json_writer.h"

namespace wmd {

// Key "a", number 1, key "b" gives "a":1,"b": because a value right after a key takes no comma.
void JsonWriter::next_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_) out_ += ',';
  first_ = false;
}

void JsonWriter::begin_object() {
  next_value();
  out_ += '{';
  first_ = true;
}

void JsonWriter::end_object() {
  out_ += '}';
  // The closed object is itself an element of its parent, so one flag serves any depth.
  first_ = false;
}

void JsonWriter::begin_array() {
  next_value();
  out_ += '[';
  first_ = true;
}

void JsonWriter::end_array() {
  out_ += ']';
  first_ = false;
}

// The flag is set after string(), which would otherwise use it up.
void JsonWriter::key(std::string_view name) {
  string(name);
  out_ += ':';
  after_key_ = true;
}

void JsonWriter::string(std::string_view text) {
  next_value();
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  for (char c : text) {
    // Unsigned, so bytes from 0x80 up aren't taken for control characters; they pass unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += c;
    } else if (byte < 0x20) {
      out_ += "\\u00";
      out_ += kHex[byte >> 4];
      out_ += kHex[byte & 0xF];
    } else {
      out_ += c;
    }
  }
  out_ += '"';
}

void JsonWriter::number(uint64_t n) {
  next_value();
  out_ += std::to_string(n);
}

void JsonWriter::boolean(bool b) {
  next_value();
  out_ += b ? "true" : "false";
}

void JsonWriter::null() {
  next_value();
  out_ += "null";
}

void JsonWriter::bytes(std::string_view text) {
  begin_array();
  for (char c : text) number(static_cast<unsigned char>(c));
  end_array();
}

}  // namespace wmd
