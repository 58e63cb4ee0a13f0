#pragma once
// Standard input and output as byte channels, for a protocol spoken over them (the
// debugger's): reads that return what has come so far, and whole writes.
#include <cstddef>
#include <string_view>

namespace kobu::platform {

// Up to `size` bytes of standard input as soon as any are there; 0 at its end or on an
// error.
std::size_t read_standard_input(char* buffer, std::size_t size);
// Writes all of `bytes` to standard output; false when it is closed. A reader that went
// away is an error of the write, never a signal that ends the program.
bool write_standard_output(std::string_view bytes);

}  // namespace kobu::platform
