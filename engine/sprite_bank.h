#pragma once
// Commands 768 to 1023 (only 768 to 783 are used): the sprite bank through which scripts
// allocate, place and free sprites, set the layer tables and the wave, test hits, create
// and resize the screen and ask for screen and desktop metrics. The handlers reach the
// runtime's scene, frame table and display.
namespace kobu::engine {

class Runtime;

// Enters the bank into the runtime's machine; false when it was entered already.
bool register_sprite_bank(Runtime& runtime);

}  // namespace kobu::engine
