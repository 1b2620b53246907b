// The container commands on the simulated machine, whose disks fill and whose files other programs
// hold: a failure names the file at fault and leaves every file as it was.
#include <gtest/gtest.h>

#include "platform/sim/SimFileSystem.h"
#include "tests/unit/datafile/ContainerBuilder.h"
#include "tools/qmpack/CommandLine.h"

namespace qm::testing {
namespace {

using namespace std::string_literals;

std::string SamePath(const std::string& path) { return path; }

struct Outcome {
  int status;
  std::string err;
};

Outcome RunQmpack(platform::sim::SimFileSystem& files, const std::vector<std::string>& args) {
  platform::MemoryStream out;
  qmpack::Context context{files, out, SamePath, "C:\\tools\\qmpack.exe"};
  ::testing::internal::CaptureStderr();
  const int status = qmpack::RunCommandLine(args, context);
  return {status, ::testing::internal::GetCapturedStderr()};
}

const char kContainer[] = "C:\\pkg\\Setup.000";
const char kOutput[] = "D:\\out\\app.bin";

TEST(CommandsOnTheSimulatedMachine, AFailureNamesTheFileAtFaultAndChangesNothing) {
  const Bytes container = ContainerBuilder()
                              .Entry("Setup", "AppName", BytesOf("Velko Q\0"s))
                              .Entry("Setup", "Application", Bytes(5000, 0x5A))
                              .Get();
  struct Case {
    const char* what;
    void (*stage)(platform::sim::SimFileSystem& files);
    std::vector<std::string> args;
    std::string message;  // the one line on standard error
  } cases[] = {
      {"the output's disk is full",
       [](platform::sim::SimFileSystem& files) {
         files.SetDriveCapacity('D', files.UsedBytes('D') + 1000);
       },
       {"get", kContainer, "Setup", "Application", kOutput},
       "qmpack: "s + kOutput + ": could not write all 5000 bytes\n"},
      {"the container is read-only",
       [](platform::sim::SimFileSystem& files) { files.SetReadOnly(kContainer, true); },
       {"put", kContainer, "Setup", "Version", "--text", "2"},
       "qmpack: "s + kContainer + ": Cannot open file \"" + kContainer + "\". Access is denied\n"},
      {"another program holds the container",
       [](platform::sim::SimFileSystem& files) { files.SetHeldByOtherProcess(kContainer, true); },
       {"delete", kContainer, "Setup", "AppName"},
       "qmpack: "s + kContainer + ": Cannot open file \"" + kContainer +
           "\". The process cannot access the file because it is being used by another "
           "process\n"},
      {"the container's disk is full",
       [](platform::sim::SimFileSystem& files) {
         files.SetDriveCapacity('C', files.UsedBytes('C') + 3000);
       },
       {"put", kContainer, "Setup", "Version", "--text", "2"},
       "qmpack: "s + kContainer + ": Stream write error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::sim::SimFileSystem files;
    files.AddDrive('D', platform::DriveType::Fixed);
    files.SeedFile(kContainer, container);
    files.SeedFile(kOutput, "old");
    c.stage(files);
    const Outcome run = RunQmpack(files, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    files.SetHeldByOtherProcess(kContainer, false);
    EXPECT_EQ(files.FileBytes(kContainer), container);
    EXPECT_EQ(files.FileBytes(kOutput), BytesOf("old"));
    EXPECT_EQ(files.ListFolder("C:\\pkg").size(), 1u);
    EXPECT_EQ(files.ListFolder("D:\\out").size(), 1u);
  }
}

}  // namespace
}  // namespace qm::testing
