#include "tests/unit/wizard/FaultOutcomes.h"

#include <gtest/gtest.h>

#include <vector>

#include "datafile/PackageNames.h"
#include "platform/Windows1252.h"
#include "tests/unit/wizard/InstallationRun.h"

namespace qm::wizard::test {
namespace {

using platform::sim::FileOperation;
using platform::sim::SystemErrorText;
using platform::sim::TypicalError;

constexpr const char* kUninstallKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// '*' stands for any run of characters; capitals are ignored.
bool Matches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip) {
      if (Matches(pattern.substr(1), text.substr(skip))) return true;
    }
    return false;
  }
  return !text.empty() &&
         platform::FoldCase(static_cast<std::uint8_t>(pattern.front())) ==
             platform::FoldCase(static_cast<std::uint8_t>(text.front())) &&
         Matches(pattern.substr(1), text.substr(1));
}

Outcome Completes() { return {Ending::Completes, "", nullptr}; }
Outcome StartFails(std::string box) { return {Ending::StartFails, std::move(box), nullptr}; }
Outcome ChainFails(std::string box) { return {Ending::ChainFails, std::move(box), nullptr}; }
Outcome Completes(std::function<void(const InstallationRun&, const InstallationRun&)> check) {
  return {Ending::Completes, "", std::move(check)};
}

// The file layer's texts, with the reason the planned error gives.
std::string CannotCreate(const FailedOperation& op) {
  return "Cannot create file \"" + op.subject + "\". " +
         SystemErrorText(TypicalError(FileOperation::Create));
}
std::string CannotOpen(const FailedOperation& op) {
  return "Cannot open file \"" + op.subject + "\". " +
         SystemErrorText(TypicalError(FileOperation::Open));
}
std::string FailedToSet(const FailedOperation& op) {
  return "Failed to set data for '" + op.name + "'";
}

// A row: the operation it covers, by its phase, its kind and a pattern of its subject, and what
// its failure gives.
struct Rule {
  const char* phase;
  const char* kind;
  const char* subject;
  std::function<Outcome(const FailedOperation&)> outcome;
};

const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      // Start-up: writing the package out and staging the archive. Every error there ends the
      // start with its own message.
      {"StartUp", "create", "*\\Setup.000",
       [](const auto& op) { return StartFails(CannotCreate(op)); }},
      {"StartUp", "write", "*\\Setup.000",
       [](const auto&) { return StartFails("Stream write error"); }},
      {"StartUp", "open", "*\\Setup.000",
       [](const auto& op) { return StartFails(CannotOpen(op)); }},
      // Over an earlier package the new one is written beside it and then put in its place.
      // Without room for that file beside it the old one is written over, as before.
      {"StartUp", "create", "*\\Setup\\~qm*.tmp", [](const auto&) { return Completes(); }},
      {"StartUp", "write", "*\\Setup\\~qm*.tmp",
       [](const auto&) { return StartFails("Stream write error"); }},
      {"StartUp", "rename", "*\\Setup\\~qm*.tmp",
       [](const auto& op) {
         return StartFails("Cannot create file \"" + op.name + "\". Access is denied");
       }},
      {"StartUp", "create", "*\\App.Zip",
       [](const auto& op) { return StartFails(CannotCreate(op)); }},
      {"StartUp", "write", "*\\App.Zip",
       [](const auto&) { return StartFails("Stream write error"); }},
      // The Program Files folder unread: the destination proposed is the bare product folder.
      {"StartUp", "open key", "*\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
       [](const auto&) {
         return Completes([](const InstallationRun& run, const InstallationRun&) {
           EXPECT_EQ(run.proposedDestination, "Velko\\Quillmark");
         });
       }},
      // Already installed? A key that does not open says no.
      {"StartUp", "open key", "*\\CurrentVersion\\Uninstall",
       [](const auto&) { return Completes(); }},
      {"StartUp", "open key", "*\\Software\\Microsoft\\Office",
       [](const auto&) {
         return StartFails("This Version Of Quillmark Is For Microsoft\xAE Outlook 2000 And Up!");
       }},
      // The MAPI client list that cannot be read is no list.
      {"StartUp", "open key", "*\\SOFTWARE\\Clients\\Mail*",
       [](const auto&) {
         return StartFails("Setup Could Not Find Any Mail Client On Your Computer !");
       }},

      // Uninstall registration: no key to write under is silence; a refused entry or value is
      // the registry object's error.
      {"RegisterApp", "open key", "*\\CurrentVersion\\Uninstall",
       [](const auto&) {
         return Completes([](const InstallationRun& run, const InstallationRun&) {
           EXPECT_FALSE(run.sim.registry.Exists(
               platform::RootKey::LocalMachine,
               std::string(kUninstallKey).substr(19) + "\\Velko Quillmark"));
         });
       }},
      {"RegisterApp", "open key", "*\\Uninstall\\Velko Quillmark",
       [](const auto& op) {
         // First the entry is created, then opened on its own.
         if (op.occurrence == 1) return ChainFails("Failed to create key Velko Quillmark");
         return Completes([](const InstallationRun& run, const InstallationRun&) {
           EXPECT_TRUE(run.sim.registry
                           .ValueNames(platform::RootKey::LocalMachine,
                                       std::string(kUninstallKey).substr(19) + "\\Velko Quillmark")
                           .empty());
         });
       }},
      {"RegisterApp", "set value", "*\\Uninstall\\Velko Quillmark",
       [](const auto& op) { return ChainFails(FailedToSet(op)); }},

      // Leaving: the staged archive that cannot be deleted stays, whole.
      {"Finish", "delete", "*\\App.Zip", [](const auto&) { return Completes(); }},
  };
  return rules;
}

}  // namespace

std::string FailedOperation::Describe() const {
  std::string text = phase + ": " + kind + " " + subject;
  if (!name.empty()) text += " [" + name + "]";
  if (offset >= 0) text += " at " + std::to_string(offset) + " of " + std::to_string(fileSize);
  if (occurrence > 1) text += " (#" + std::to_string(occurrence) + ")";
  return text;
}

std::optional<Outcome> ExpectedOutcome(const FailedOperation& op, const std::string&) {
  for (const Rule& rule : Rules()) {
    if (op.phase == rule.phase && op.kind == rule.kind && Matches(rule.subject, op.subject)) {
      return rule.outcome(op);
    }
  }
  return std::nullopt;
}

}  // namespace qm::wizard::test
