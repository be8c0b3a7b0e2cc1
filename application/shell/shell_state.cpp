/*
 * Returns the single ShellState, constructed on first use and shared process-wide.
 */
#include "application/shell/shell_state.h"

namespace Velora {

ShellState& GetShellState() {
  static ShellState state;
  return state;
}

}  // namespace Velora
