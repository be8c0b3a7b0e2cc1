// The shell service's navigation given to the services below the shell for
// as long as the scope lives, as the program gives it before start-up: what
// a service opens by location then goes through the whole NavigateTo.
#pragma once

#include "application/shell_service/shell.h"
#include "services/common/shell_navigation.h"

namespace velora::testing {

class ShellNavigationScope {
 public:
  ShellNavigationScope() { Velora::Services::SetLocationNavigator(&Velora::Services::Shell::NavigateTo); }
  ~ShellNavigationScope() { Velora::Services::SetLocationNavigator(nullptr); }
  ShellNavigationScope(const ShellNavigationScope&) = delete;
  ShellNavigationScope& operator=(const ShellNavigationScope&) = delete;
};

}  // namespace velora::testing
