#pragma once
// Commands 256 to 266: the wait that paces every task, the clock, mouse and keyboard
// state, the cursor, message pumping and the close button. They live with the host state
// they read and write.
namespace kobu::engine {

class Runtime;

// Enters the bank into the runtime's machine; false when it was entered already.
bool register_system_bank(Runtime& runtime);

}  // namespace kobu::engine
