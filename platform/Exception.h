#pragma once

#include <stdexcept>
#include <string>

namespace qm {

// Every error the system raises carries the text a user sees; one catch site shows it.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

// "Cannot open file \"%s\". %s"
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// "Cannot create file \"%s\". %s"
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// Replaces each "%s" of the pattern, in order, by the next argument.
std::string FormatText(const std::string& pattern, std::initializer_list<std::string> args);

}  // namespace qm
