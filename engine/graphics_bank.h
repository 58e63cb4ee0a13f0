#pragma once
// Commands 512 to 767: the graphics bank through which scripts create, destroy, measure,
// draw into and load pictures into frames. The handlers pop the arguments, check the frames
// with the system's messages and call the frame operations of gfx/ and the picture loader.
namespace kobu::engine {

class Runtime;

// Enters the bank into the runtime's machine; false when it was entered already.
bool register_graphics_bank(Runtime& runtime);

}  // namespace kobu::engine
