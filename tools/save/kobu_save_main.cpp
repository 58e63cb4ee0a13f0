/*
 * Runs kobu-save on the command line and exits with run_kobu_save's status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/save/kobu_save.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kobu::tools::run_kobu_save(args, std::cout, std::cerr);
}
