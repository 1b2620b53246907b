#include "platform/host/AvailableCores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <memory>

namespace qm::platform::host {
namespace {

// nproc counts the processors the process may use, as taskset and containers limit them.
unsigned Nproc() {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("nproc", "r"), ::pclose);
  unsigned count = 0;
  if (!pipe || std::fscanf(pipe.get(), "%u", &count) != 1) ADD_FAILURE() << "nproc did not answer";
  return count;
}

TEST(AvailableCores, CountsTheProcessorsThisProcessMayUse) {
  EXPECT_EQ(AvailableCores(), Nproc());

  // Held to one processor, as taskset -c would hold it.
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned held = AvailableCores();
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(held, 1u);
}

}  // namespace
}  // namespace qm::platform::host
