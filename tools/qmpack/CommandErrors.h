#pragma once

#include <stdexcept>

namespace qm::qmpack {

// Exit status 2: the command line is wrong; raised where the argument is read, and shown with
// the usage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Exit status 1: the work failed; the message names the file and the cause. Every other error
// that reaches the command line's catch ends the same way.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qm::qmpack
