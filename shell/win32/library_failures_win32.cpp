// The standard library's own failure paths (a string or vector asked to grow past its
// maximum, an index out of range). The program catches no exception, so each of these
// would end in terminate() and then abort(); going there directly leaves the exception
// classes, and the copy-on-write strings they carry, out of the exe (some 50 KB of code).
// Each one the program's code refers to is here: should another be needed, the library's
// own definitions come back with these and the link fails on the duplicates.
#include <bits/functexcept.h>

#include <cstdlib>

namespace std {

void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }

}  // namespace std
