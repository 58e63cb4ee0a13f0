/*
 * Hands the arguments after the program name to run_kobu_asm and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/asm/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kobu::tools::assembly::run_kobu_asm(args, std::cout, std::cerr);
}
