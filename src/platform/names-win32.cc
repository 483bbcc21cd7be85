#include "platform/names-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>

#include "text/messages.h"
#include "text/whole_characters.h"

namespace wmd {

namespace {

// bytes as UTF-16, or nothing when they are not valid in code page cp.
std::optional<std::wstring> widen(UINT cp, std::string_view bytes, DWORD flags) {
  if (bytes.empty()) return std::wstring();
  const int n = static_cast<int>(bytes.size());
  const int wide = MultiByteToWideChar(cp, flags, bytes.data(), n, nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring text(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(cp, flags, bytes.data(), n, text.data(), wide);
  return text;
}

// text in code page 932, or nothing when 932 has no exact bytes for some
// character of it: no best-fit look-alike, no default character.
std::optional<std::string> narrow_cp932(std::wstring_view text) {
  const int n = static_cast<int>(text.size());
  BOOL used_default = FALSE;
  const int size = WideCharToMultiByte(wmd::text::kCodePage, WC_NO_BEST_FIT_CHARS, text.data(), n, nullptr,
                                       0, nullptr, &used_default);
  if (size <= 0 || used_default) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(wmd::text::kCodePage, WC_NO_BEST_FIT_CHARS, text.data(), n, bytes.data(), size,
                      nullptr, &used_default);
  // Some characters share their bytes with another one; only a text that
  // comes back as itself names the same file.
  std::optional<std::wstring> back = widen(wmd::text::kCodePage, bytes, MB_ERR_INVALID_CHARS);
  if (used_default || !back || *back != text) return std::nullopt;
  return bytes;
}

std::string narrow_utf8(std::wstring_view text) {
  const int n = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), n, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::string Win32Names::to_run(std::wstring_view text) {
  if (text.empty()) return {};
  if (std::optional<std::string> bytes = narrow_cp932(text)) {
    last_was_utf8_ = false;
    return *bytes;
  }
  last_was_utf8_ = true;
  return narrow_utf8(text);
}

std::wstring Win32Names::to_wide(std::string_view bytes) const {
  const std::string utf8 = whole_utf8(bytes);
  const std::string cp932 = whole_cp932(bytes);
  if (last_was_utf8_) {
    if (std::optional<std::wstring> text = widen(CP_UTF8, utf8, MB_ERR_INVALID_CHARS)) return *text;
  }
  if (std::optional<std::wstring> text = widen(wmd::text::kCodePage, cp932, MB_ERR_INVALID_CHARS)) return *text;
  if (std::optional<std::wstring> text = widen(CP_UTF8, utf8, MB_ERR_INVALID_CHARS)) return *text;
  // Neither: the closest 932 reading; such a name is simply not found.
  return widen(wmd::text::kCodePage, cp932, 0).value_or(std::wstring());
}

}  // namespace wmd
