#pragma once
// The command lines of kobu-asm and kobu-dis, callable from tests.
#include <ostream>
#include <string>
#include <vector>

namespace kobu::tools::assembly {

// Exit statuses: success, a failed assembly or an unreadable/unwritable file, and a wrong
// command line.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// kobu-asm IN.s [-o OUT.o] [-I DIR]... [--depfile FILE] | --commands-md [-o OUT.md] | --help | --version
// `args` are the arguments after the program name; errors go to `err` as file:line: message.
int run_kobu_asm(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// kobu-dis IN.o [-o OUT.s] | --help | --version; the text goes to `out` without -o.
int run_kobu_dis(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kobu::tools::assembly
