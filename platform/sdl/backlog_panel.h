#pragma once
// The backlog panel's measures, in client pixels of the game's window.
namespace kobu::platform::sdl {

inline constexpr int kBacklogInset = 16;  // between the panel and the window's edges
inline constexpr float kBacklogFontSize = 16.0f;
inline constexpr float kBacklogLineHeight = 20.0f;  // a line that does not wrap, with its spacing
inline constexpr float kBacklogPadding = 10.0f;
// The panel's colour, 0xAARRGGBB.
inline constexpr unsigned kBacklogPanelColour = 0xFF0F1224;

}  // namespace kobu::platform::sdl
