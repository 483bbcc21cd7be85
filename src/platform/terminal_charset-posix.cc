#include "platform/terminal_charset-posix.h"

#include <errno.h>
#include <iconv.h>

#include "text/messages.h"

namespace wmd {

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);
constexpr size_t kFailed = static_cast<size_t>(-1);

}  // namespace

struct CharsetConverter::Descriptor {
  iconv_t cd;
};

CharsetConverter::CharsetConverter(const std::string& codeset)
    : cd_(std::make_unique<Descriptor>(Descriptor{iconv_open(codeset.c_str(), text::kCodesetName)})) {}

CharsetConverter::~CharsetConverter() {
  if (usable()) iconv_close(cd_->cd);
}

bool CharsetConverter::usable() const { return cd_->cd != kNoConversion; }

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
