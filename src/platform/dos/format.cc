// snprintf for the two number formats the run prints, "%d" and "%-d" (a
// left-justified number with no width is the number alone), and "%%".
#include <cstdarg>
#include <cstddef>

namespace {

// Appends c while there is room; counts it either way, as snprintf does.
struct Sink {
  char* buf;
  size_t size;
  size_t length = 0;
  [[gnu::always_inline]] void put(char c) {
    if (length + 1 < size) buf[length] = c;
    ++length;
  }
};

void put_decimal(Sink& out, int value) {
  // Unsigned, so that the most negative value has its digits too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  if (value < 0) out.put('-');
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n > 0) out.put(digits[--n]);
}

}  // namespace

extern "C" int snprintf(char* buf, size_t size, const char* format, ...) {
  Sink out{buf, size};
  va_list args;
  va_start(args, format);
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out.put(*p);
      continue;
    }
    ++p;
    if (*p == '-') ++p;
    if (*p == 'd') {
      put_decimal(out, va_arg(args, int));
    } else {
      // "%%", and any other conversion, which the run never asks for.
      out.put(*p == '\0' ? '%' : *p);
      if (*p == '\0') break;
    }
  }
  va_end(args);
  if (size > 0) buf[out.length < size ? out.length : size - 1] = '\0';
  return static_cast<int>(out.length);
}
