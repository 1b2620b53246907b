#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/sim/SimFileSystem.h"
#include "platform/sim/SimProcesses.h"
#include "platform/sim/SimPrograms.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimShell.h"
#include "platform/sim/SimSystem.h"

namespace qm::platform::sim {

// A simulated Windows machine, set up like a fresh Wine prefix: drive C: fixed,
// C:\Program Files, the temporary folder C:\users\root\Temp\, the shell's special folders,
// "ProgramFilesDir" in the registry, and one MAPI client, "Native Mail Client".
class SimMachine {
 public:
  SimMachine();
  SimMachine(const SimMachine&) = delete;
  SimMachine& operator=(const SimMachine&) = delete;

  SimRegistry registry;
  SimFileSystem files;
  SimShell shell{files};
  SimSystem system;
  SimProcesses processes{system};
  SimPrograms programs{files};

  Machine& Get() { return machine_; }

  // Seeding and reading through the raw interfaces, as a program running on the machine would.
  void SetKey(RootKey root, const std::string& path);
  void SetString(RootKey root, const std::string& path, const std::string& name,
                 const std::string& value, std::uint32_t type = kRegSz);
  void SetValue(RootKey root, const std::string& path, const std::string& name, std::uint32_t type,
                const std::vector<std::uint8_t>& data);
  void DeleteValue(RootKey root, const std::string& path, const std::string& name);
  void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
  // The file's bytes; raises when it does not exist.
  std::vector<std::uint8_t> ReadFile(const std::string& path);

 private:
  Machine machine_{registry, files, shell, system, processes, programs};
};

}  // namespace qm::platform::sim
