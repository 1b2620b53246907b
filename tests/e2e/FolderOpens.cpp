#include "tests/e2e/FolderOpens.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace qm::e2e {

FolderOpens::FolderOpens(const std::filesystem::path& folder)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error(std::string("inotify: ") + std::strerror(errno));
  if (inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ONLYDIR) < 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd_);
    throw std::runtime_error("cannot watch " + folder.string() + ": " + reason);
  }
}

FolderOpens::~FolderOpens() { ::close(fd_); }

int FolderOpens::Count() {
  // Events of the folder itself carry no name; those of the files in it do.
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      if ((event.mask & IN_OPEN) != 0 && event.len == 0) ++count_;
      at += static_cast<ssize_t>(sizeof event) + event.len;
    }
  }
  return count_;
}

}  // namespace qm::e2e
