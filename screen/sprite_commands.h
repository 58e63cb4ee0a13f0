#pragma once
// Commands 768 to 1023 (only 768 to 783 are used): the sprite bank through which scripts
// allocate, place and free sprites, set the layer tables and the wave, test hits, create
// and resize the screen and ask for screen and desktop metrics.
//
// Like the graphics bank it is its own library above the screen library and the machine:
// its handlers reach the runtime's scene, frame table and display through
// ScriptContext::runtime(), and the host links it, never the other way round.
namespace kobu::host {
class Runtime;
}

namespace kobu::screen {

// Enters the bank into the runtime's machine; false when it was entered already.
bool register_sprite_commands(host::Runtime& runtime);

}  // namespace kobu::screen
