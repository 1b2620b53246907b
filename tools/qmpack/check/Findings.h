#pragma once

#include <string>
#include <vector>

namespace qm::qmpack {

// What qmpack check found, in the order it looked. A problem is something the setup would fail
// on or skip; a warning something it copes with that the vendor should know; a note what is
// worth saying though nothing is wrong.
class Findings {
 public:
  enum class Kind { Problem, Warning, Note };
  struct Finding {
    Kind kind;
    std::string text;
  };

  void Problem(std::string text) { all_.push_back({Kind::Problem, std::move(text)}); }
  void Warning(std::string text) { all_.push_back({Kind::Warning, std::move(text)}); }
  void Note(std::string text) { all_.push_back({Kind::Note, std::move(text)}); }

  const std::vector<Finding>& All() const { return all_; }
  int Count(Kind kind) const {
    int count = 0;
    for (const Finding& finding : all_) count += finding.kind == kind;
    return count;
  }

 private:
  std::vector<Finding> all_;
};

}  // namespace qm::qmpack
