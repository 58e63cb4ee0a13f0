// Writes the program's window icon (the stage of host/program_icons.cpp) as a PNG for the
// desktop, enlarged SCALE times pixel for pixel, so that the installed icon is our own art.
//   make_icon_png OUT.png SCALE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/program_icons.h"
#include "tools/common/output_file.h"
#include "tools/img/png_files.h"

int main(int argc, char** argv) {
  const int scale = argc == 3 ? std::atoi(argv[2]) : 0;
  if (scale < 1 || scale > 16) {
    std::fprintf(stderr, "usage: make_icon_png OUT.png SCALE (1-16)\n");
    return 2;
  }
  const kobu::platform::ProgramPicture icon = kobu::host::program_icon(kobu::host::kWindowIcon);
  kobu::tools::Picture picture;
  picture.width = icon.width * scale;
  picture.height = icon.height * scale;
  picture.has_alpha = true;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.pixels.push_back(icon.pixels[static_cast<std::size_t>(y / scale * icon.width + x / scale)]);
  const auto png = kobu::tools::write_png(picture, true);
  const std::string problem =
      png ? kobu::tools::write_output_file(argv[1], std::string(png->begin(), png->end())) : "the icon has no pixels";
  if (!problem.empty()) {
    std::fprintf(stderr, "make_icon_png: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}
