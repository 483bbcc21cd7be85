#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace wmd {

// Turns the tool's CP932 console texts into a terminal's codeset. A text
// that can't be converted, or every text when the codeset is unknown to the
// converter, is handed back unchanged: the terminal then shows what a DOS
// console would have been sent.
class CharsetConverter {
 public:
  // Opens a conversion from CP932 to codeset, kept open for the whole run.
  explicit CharsetConverter(const std::string& codeset);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  // False when the conversion could not be opened.
  bool usable() const;
  // The text in the terminal's codeset, or text itself when it can't be
  // converted whole. The view lives until the next call.
  std::string_view convert(std::string_view text);

 private:
  struct Descriptor;
  std::unique_ptr<Descriptor> cd_;
  std::string out_;
};

}  // namespace wmd
