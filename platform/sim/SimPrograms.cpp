/*
 * Loads libraries from the simulated disk by reading their export lists, and plays started
 * programs from a script. Each load or start is logged before its outcome is known, so failed
 * attempts show up too. The objects handed out update counters in their SimPrograms, which must
 * therefore outlive them.
 */
#include "platform/sim/SimPrograms.h"

#include <exception>
#include <utility>

#include "pefile/PeImage.h"

namespace qm::platform::sim {

class SimPrograms::SimLibrary : public Library {
 public:
  SimLibrary(SimPrograms& owner, std::vector<std::string> exports)
      : owner_(owner), exports_(std::move(exports)) {
    ++owner_.loadedCount_;
  }
  ~SimLibrary() override { --owner_.loadedCount_; }
  SimLibrary(const SimLibrary&) = delete;
  SimLibrary& operator=(const SimLibrary&) = delete;

  bool HasExport(const std::string& name) override {
    for (const std::string& exported : exports_) {
      // Export names must match exactly, including case.
      if (exported == name) return true;
    }
    return false;
  }

 private:
  SimPrograms& owner_;
  std::vector<std::string> exports_;
};

class SimPrograms::SimStartedProgram : public StartedProgram {
 public:
  SimStartedProgram(SimPrograms& owner, Run run) : owner_(owner), run_(std::move(run)) {
    // A run with no waits ends during construction, so its effect has happened before StartHidden
    // returns.
    if (run_.waits <= 0) End();
  }

  bool Running() override { return running_; }
  void WaitForEndOrMessage() override {
    ++owner_.waitCount_;
    // With waits at 2, the first call leaves 1 and the program running, and the second reaches 0
    // and ends it. Later calls are still counted but do not repeat the effect.
    if (running_ && --run_.waits <= 0) End();
  }

 private:
  void End() {
    running_ = false;
    if (run_.effect) run_.effect();
  }

  SimPrograms& owner_;
  Run run_;
  bool running_ = true;
};

std::unique_ptr<Library> SimPrograms::LoadLibrary(const std::string& path) {
  loads_.push_back({path, false});
  const std::optional<std::vector<std::uint8_t>> bytes = files_.FileBytes(path);
  if (!bytes) return nullptr;
  std::vector<std::string> exports;
  try {
    exports = pefile::PeImage(*bytes).ExportNames();
  } catch (const std::exception&) {
    // Not an image the loader would map.
    return nullptr;
  }
  loads_.back().loaded = true;
  return std::make_unique<SimLibrary>(*this, std::move(exports));
}

std::unique_ptr<StartedProgram> SimPrograms::StartHidden(const std::string& program,
                                                         const std::string& parameters) {
  starts_.push_back({program, parameters, files_.CurrentFolder()});
  std::optional<Run> run;
  // A script decides alone: it can start a program that has no file, or return nothing to make the
  // start fail.
  if (OnStart) {
    run = OnStart(starts_.back());
  } else if (files_.FileExists(program)) {
    run = Run{};
  }
  if (!run) return nullptr;
  return std::make_unique<SimStartedProgram>(*this, std::move(*run));
}

}  // namespace qm::platform::sim
