#pragma once
// Commands 512 to 767: the graphics bank through which scripts create, destroy, measure,
// draw into and load pictures into frames.
//
// The bank is its own library above the frame library, the picture loader and the
// machine: its handlers reach the runtime's frame table and image loader through
// ScriptContext::runtime(), so it reads host/runtime.h but uses nothing compiled into the
// host library, and the host links it, never the other way round.
namespace kobu::host {
class Runtime;
}

namespace kobu::gfx {

// Enters the bank into the runtime's machine; false when it was entered already.
bool register_graphics_commands(host::Runtime& runtime);

}  // namespace kobu::gfx
