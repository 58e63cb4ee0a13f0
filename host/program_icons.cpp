/*
 * Keeps two icons as text drawings, one character to a pixel, and hands out the one whose resource
 * number is asked for. The number selects a drawing, and picture_from_art joins it with the shared
 * palette to give the picture, which is returned by value. The drawings and the palette are
 * constants, so this code keeps no changing state between calls.
 */
#include "host/program_icons.h"

#include <string_view>

#include "host/picture_art.h"

namespace kobu::host {
namespace {

// Both drawings use this one palette, so a changed colour shows in both icons, and a new character
// in a drawing needs an entry here. Colours are 0xAARRGGBB: 'y' is opaque (FF) with red E0, green
// B0 and blue 40. Only '.' has alpha 0, which leaves five clear pixels in each corner: three in
// the outermost row and one in each of the next two.
constexpr ArtColour kPalette[] = {
    {'.', 0x00000000}, {'#', 0xFF181010},  // outside, the dark rim
    {'y', 0xFFE0B040}, {'Y', 0xFFFFE080},  // the gilded frame and its lit edge
    {'r', 0xFFC02028}, {'d', 0xFF781018},  // curtains and their folds
    {'k', 0xFF1C1840}, {'l', 0xFF5C548C}, {'L', 0xFF968CBE},  // the dark stage, the spotlight
    {'w', 0xFF784C28}, {'W', 0xFFA06C3C},  // floor boards
};

// 109: a stage in a gilded frame, the curtains open under a spotlight.
constexpr std::string_view kArt109[] = {
    "...##########################...",
    ".##############################.",
    ".#yyyyyyyyyyyyyyyyyyyyyyyyyyyy#.",
    "##yYYYYYYYYYYYYYYYYYYYYYYYYYYy##",
    "##yyrrrrrrrrrrrrrrrrrrrrrrrryy##",
    "##yyrrrrrrrrrrrrrrrrrrrrrrrryy##",
    "##yyrrrrrrrrrrrrrrrrrrrrrrrryy##",
    "##yyrdrrdrrdrrdrrdrrdrrdrrdryy##",
    "##yyrrdrdrkkdklLLldkkdrdrdrryy##",
    "##yyrrdrdkkkklLLLllkkkkdrdrryy##",
    "##yyrrdrdkkkklLLLLlkkkkdrdrryy##",
    "##yyrrdrdkkkklLLLLlkkkkdrdrryy##",
    "##yyrrdrdkkkllLLLLllkkkdrdrryy##",
    "##yyrrdrdkkkllLLLLllkkkdrdrryy##",
    "##yyrrdrdkkklLLLLLllkkkdrdrryy##",
    "##yyrdrdkkkllLLLLLLlkkkkdrdryy##",
    "##yyrdrdkkkllLLLLLLllkkkdrdryy##",
    "##yyrdrdkkkllLLLLLLllkkkdrdryy##",
    "##yyrdrdkkkllLLLLLLllkkkdrdryy##",
    "##yyrdrdkkllLLLLLLLlllkkdrdryy##",
    "##yyrdrdkkllLLLLLLLLllkkdrdryy##",
    "##yyrdkdkkllLLLLLLLLllkkdkdryy##",
    "##yyrrkkkllllllllllllllkkkrryy##",
    "##yykkkkkllllllllllllllkkkkkyy##",
    "##yyWWWWWWWWWWWWWWWWWWWWWWWWyy##",
    "##yywwWwwwwWwwwwWwwwwWwwwwwwyy##",
    "##yywwwwwwwwwwwwwwwwwwwwwwwwyy##",
    "##yywwwwWwwwwWwwwwWwwwwWwwwwyy##",
    "##yyyyyyyyyyyyyyyyyyyyyyyyyyyy##",
    ".#yyyyyyyyyyyyyyyyyyyyyyyyyyyy#.",
    ".##############################.",
    "...##########################...",
};

// 134: the same stage with the curtains closed, for a game that is paused.
constexpr std::string_view kArt134[] = {
    "...##########################...",
    ".##############################.",
    ".#yyyyyyyyyyyyyyyyyyyyyyyyyyyy#.",
    "##yYYYYYYYYYYYYYYYYYYYYYYYYYYy##",
    "##yyrrrrrrrrrrrrrrrrrrrrrrrryy##",
    "##yyrrrrrrrrrrrrrrrrrrrrrrrryy##",
    "##yyrrrrrrrrrrrrrrrrrrrrrrrryy##",
    "##yyrdrrdrrdrrdrrdrrdrrdrrdryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyrrdrrdrrdrr#drrdrrdrrdrryy##",
    "##yyWWWWWWWWWWWWWWWWWWWWWWWWyy##",
    "##yywwWwwwwWwwwwWwwwwWwwwwwwyy##",
    "##yywwwwwwwwwwwwwwwwwwwwwwwwyy##",
    "##yywwwwWwwwwWwwwwWwwwwWwwwwyy##",
    "##yyyyyyyyyyyyyyyyyyyyyyyyyyyy##",
    ".#yyyyyyyyyyyyyyyyyyyyyyyyyyyy#.",
    ".##############################.",
    "...##########################...",
};

}  // namespace

// An unknown number is not an error: the result carries that number but no size and no pixels, so
// 120 gives {120, 0, 0, {}}. A caller tells it from a real icon by the zero width and height, not
// by the resource field.
platform::ProgramPicture program_icon(int resource) {
  switch (resource) {
    case kWindowIcon: return picture_from_art(resource, kArt109, kPalette);
    // In this drawing '#' serves twice, as the rim and as the seam in column 15 (counted from 0)
    // where the closed curtains meet.
    case kMinimisedIcon: return picture_from_art(resource, kArt134, kPalette);
    default: return platform::ProgramPicture{resource, 0, 0, {}};
  }
}

}  // namespace kobu::host
