#include "platform/terminal_charset-posix.h"

#include <errno.h>
#include <iconv.h>

namespace wmd {

namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
constexpr size_t kFailed = static_cast<size_t>(-1);

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The name upper-cased, without '-' and '_'.
std::string normalised(std::string_view name) {
  std::string s;
  for (char c : name) {
    if (c != '-' && c != '_') s.push_back(fold(c));
  }
  return s;
}

}  // namespace

bool is_shift_jis_codeset(std::string_view codeset) {
  const std::string n = normalised(codeset);
  // WINDOWS-31J is CP932 under its registered name.
  return n == "SHIFTJIS" || n == "SJIS" || n == "CP932" || n == "WINDOWS31J";
}

struct CharsetConverter::Descriptor {
  iconv_t cd;
};

CharsetConverter::CharsetConverter(const std::string& codeset)
    : cd_(std::make_unique<Descriptor>(Descriptor{iconv_open(codeset.c_str(), "CP932")})) {}

CharsetConverter::~CharsetConverter() {
  if (usable()) iconv_close(cd_->cd);
}

bool CharsetConverter::usable() const { return cd_->cd != kNoDescriptor; }

std::string_view CharsetConverter::convert(std::string_view text) {
  if (!usable() || text.empty()) return text;
  // A double-byte character never takes more than four bytes elsewhere;
  // the reserve also holds a stateful codeset's return to its initial state.
  out_.resize(text.size() * 4 + 16);
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* out = out_.data();
  size_t out_left = out_.size();
  bool ok = iconv(cd_->cd, &in, &in_left, &out, &out_left) != kFailed &&
            iconv(cd_->cd, nullptr, nullptr, &out, &out_left) != kFailed;
  if (!ok) {
    // Start the next text from the initial state whatever was left half done.
    iconv(cd_->cd, nullptr, nullptr, nullptr, nullptr);
    return text;
  }
  out_.resize(out_.size() - out_left);
  return out_;
}

}  // namespace wmd
