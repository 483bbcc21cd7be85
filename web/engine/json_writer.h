// The engine's answers to the worker, written as JSON in one pass; commas
// go in by themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wmd {

class JsonWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next value in the open object.
  void key(std::string_view name);
  // Bytes as they are, with the quote, the backslash and the control bytes
  // escaped: a UTF-8 name stays UTF-8.
  void string(std::string_view text);
  void number(uint64_t n);
  void boolean(bool b);
  void null();
  // An array of the byte values: console texts are Shift JIS, not UTF-8.
  void bytes(std::string_view text);

  const std::string& text() const { return out_; }

 private:
  void next_value();

  std::string out_;
  bool first_ = true;
  bool after_key_ = false;
};

}  // namespace wmd
