#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// What a target asserts beyond "no crash": a broken property ends the run as a crash does, so
// libFuzzer keeps the input that broke it.
namespace qm::fuzz {

[[noreturn]] inline void Fail(std::string_view what) {
  std::fprintf(stderr, "\nproperty broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void Check(bool holds, std::string_view what) {
  if (!holds) Fail(what);
}

}  // namespace qm::fuzz
