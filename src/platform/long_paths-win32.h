// Paths beyond MAX_PATH. Windows takes them only in the "\\?\" form, and
// will not make so long a directory current unless the system opts in; the
// platform then keeps that directory itself and puts it before every
// relative name the run hands it.
#pragma once

#include <string>

namespace wmd {

class LongPaths {
 public:
  // The name to hand the file functions: as it is while its full path fits
  // in MAX_PATH, the "\\?\" form of its full path beyond. A relative name
  // is taken from the directory kept here, if any.
  std::wstring system_form(const std::wstring& name) const;
  // Keeps dir as the current directory when it is one whose full path is
  // too long for Windows to make current; false otherwise.
  bool keep_directory(const std::wstring& dir);

 private:
  std::wstring full_path(const std::wstring& name) const;

  std::wstring current_;  // the current directory when Windows can't hold it
};

}  // namespace wmd
