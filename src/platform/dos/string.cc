// libstdc++ declares std::string's members as instantiated in its library;
// without that library the program instantiates them itself, once.
#include <string>

template class std::basic_string<char>;
