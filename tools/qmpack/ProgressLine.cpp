#include "tools/qmpack/ProgressLine.h"

#include <chrono>
#include <utility>

namespace qm::qmpack {

namespace {

constexpr double kRedraw = 0.2;  // seconds between two drawings

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

}  // namespace

double ProgressLine::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ProgressLine::ProgressLine(std::FILE* terminal, std::string what, std::size_t totalEntries,
                           std::uint64_t totalBytes, Clock clock)
    : terminal_(totalBytes >= kLargeInput && totalBytes != kUnknownTotal ? terminal : nullptr),
      later_(totalBytes == kUnknownTotal ? terminal : nullptr),
      what_(std::move(what)),
      totalEntries_(totalEntries),
      totalBytes_(totalBytes),
      clock_(std::move(clock)) {
  start_ = clock_();
  if (terminal_ != nullptr) Draw();
}

ProgressLine::~ProgressLine() { End(); }

void ProgressLine::Update(std::size_t entriesDone, std::uint64_t bytesDone) {
  entries_ = entriesDone;
  bytes_ = bytesDone;
  if (later_ != nullptr && bytes_ >= kLargeInput) {
    terminal_ = std::exchange(later_, nullptr);
    Draw();
    return;
  }
  if (terminal_ != nullptr && clock_() - drawn_ >= kRedraw) Draw();
}

void ProgressLine::Finish() {
  if (terminal_ == nullptr) return;
  Draw();
  End();
}

void ProgressLine::Draw() {
  const double now = clock_();
  drawn_ = now;
  std::string text = "qmpack: " + what_ + ": ";
  if (totalEntries_ != 0) {
    text += std::to_string(entries_) + "/" + std::to_string(totalEntries_) + " files, ";
  }
  text += Megabytes(bytes_);
  if (totalBytes_ != kUnknownTotal) {
    // Appended, not concatenated: GCC 12 takes "/" + text for an overlapping copy at -O2.
    text += '/';
    text += Megabytes(totalBytes_);
  }
  text += " MB";
  const double elapsed = now - start_;
  if (elapsed > 0) {
    text += ", " + Megabytes(static_cast<std::uint64_t>(static_cast<double>(bytes_) / elapsed)) +
            " MB/s";
  }
  // Blanks over what a longer line before left.
  const std::size_t width = text.size();
  if (width < width_) text.append(width_ - width, ' ');
  width_ = width;
  std::fprintf(terminal_, "\r%s", text.c_str());
  std::fflush(terminal_);
  open_ = true;
}

void ProgressLine::End() {
  if (!open_) return;
  std::fputc('\n', terminal_);
  std::fflush(terminal_);
  open_ = false;
  terminal_ = nullptr;
}

std::int32_t ProgressStream::Write(const void* buffer, std::int32_t count) {
  const std::int32_t written = inner_.Write(buffer, count);
  if (written > 0) written_ += static_cast<std::uint64_t>(written);
  line_.Update(0, written_);
  return written;
}

}  // namespace qm::qmpack
