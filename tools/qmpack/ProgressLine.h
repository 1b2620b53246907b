#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "base/Stream.h"

namespace qm::qmpack {

// A line on the terminal that tells how far a long piece of work has come: what is being done,
// the entries and bytes done of their totals, and the rate, drawn again in place a few times a
// second and ended with a line break. Drawn only onto a terminal and only for a large input, so
// scripts and logs never see it.
class ProgressLine {
 public:
  static constexpr std::uint64_t kLargeInput = 8 * 1024 * 1024;
  // A total of bytes known only at the end (files measured as they are packed): the line shows
  // the bytes done alone, once they make a large input.
  static constexpr std::uint64_t kUnknownTotal = UINT64_MAX;
  // Seconds from any fixed point.
  using Clock = std::function<double()>;

  // terminal: where to draw, or nullptr for nowhere. totalEntries 0: the work has no entries.
  ProgressLine(std::FILE* terminal, std::string what, std::size_t totalEntries,
               std::uint64_t totalBytes, Clock clock = SteadySeconds);
  // Ends a line that was drawn (after an error too, so the message starts a line of its own).
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(std::size_t entriesDone, std::uint64_t bytesDone);
  // Draws the final figures and ends the line.
  void Finish();

  static double SteadySeconds();

 private:
  void Draw();
  void End();

  std::FILE* terminal_;
  std::FILE* later_;  // the terminal to draw on once the bytes done make a large input
  std::string what_;
  std::size_t totalEntries_;
  std::uint64_t totalBytes_;
  Clock clock_;
  double start_ = 0;
  double drawn_ = 0;
  std::size_t entries_ = 0;
  std::uint64_t bytes_ = 0;
  std::size_t width_ = 0;  // of the text on the line now
  bool open_ = false;
};

// Another stream, with every byte written through it counted on a progress line.
class ProgressStream : public platform::Stream {
 public:
  ProgressStream(platform::Stream& inner, ProgressLine& line) : inner_(inner), line_(line) {}
  std::int32_t Read(void* buffer, std::int32_t count) override {
    return inner_.Read(buffer, count);
  }
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override {
    return inner_.Seek(offset, origin);
  }
  void SetSize(std::int64_t size) override { inner_.SetSize(size); }

 private:
  platform::Stream& inner_;
  ProgressLine& line_;
  std::uint64_t written_ = 0;
};

}  // namespace qm::qmpack
