/*
 * Runs kobu-img on the command line and exits with run_kobu_img's status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/img/kobu_img.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kobu::tools::run_kobu_img(args, std::cout, std::cerr);
}
