/*
 * Ends the six launcher lists in turn, on the UI thread, each only where one exists.
 */
#include "services/launcher/launch_manager.h"

namespace Zeq::Services::Launcher {

void EndLaunchManagers() {
  ProgramManager::End();
  ProgramFolderManager::End();
  OperatorManager::End();
  VeloraManager::End();
  PhoneManager::End();
  CompositeManager::End();
}

}  // namespace Zeq::Services::Launcher
