#pragma once

#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/Programs.h"
#include "platform/RegistryApi.h"
#include "platform/Shell.h"
#include "platform/System.h"

namespace qm::platform {

// What the wizard is given of the operating system, handed over at construction.
struct Machine {
  RegistryApi& registry;
  FileSystem& files;
  Shell& shell;
  System& system;
  Processes& processes;
  Programs& programs;
};

}  // namespace qm::platform
