#include "zip/DeflateBlocks.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "base/Exception.h"
#include "zip/Crc32.h"

namespace qm::zip {

namespace {

// zlib's match search of the levels below 6 (deflateTune's four numbers: a match this long
// searches a quarter as far, one this long is not improved lazily, one this long ends the search,
// and the longest search). Levels 6 to 9 are zlib's own, untouched.
struct Search {
  int goodLength;
  int maxLazy;
  int niceLength;
  int maxChain;
};
constexpr Search kSearches[] = {
    {8, 16, 24, 12},  // 1
    {8, 16, 32, 16},  // 2
    {8, 16, 32, 24},  // 3
    {8, 16, 32, 32},  // 4: zlib's level 5
    {8, 16, 64, 64},  // 5
};
constexpr int kOwnLevels = static_cast<int>(std::size(kSearches));
// Any of zlib's lazy levels chooses the lazy matcher; deflateTune then sets its search.
constexpr int kLazyLevel = 5;

}  // namespace

struct BlockDeflater::Stream {
  z_stream z{};
};

BlockDeflater::BlockDeflater(int level) : z_(std::make_unique<Stream>()), level_(level) {
  if (level < kMinDeflateLevel || level > kMaxDeflateLevel) {
    throw Exception("Cannot start the compressor: no level " + std::to_string(level) + ".");
  }
  if (deflateInit2(&z_->z, level <= kOwnLevels ? kLazyLevel : level, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw Exception("Cannot start the compressor.");
  }
}

BlockDeflater::~BlockDeflater() { deflateEnd(&z_->z); }

void BlockDeflater::Deflate(DeflateBlock& block) {
  try {
    z_stream& z = z_->z;
    if (deflateReset(&z) != Z_OK) throw Exception("Cannot start the compressor.");
    // A reset brings back the level's own search, so the tuned one is set again every block.
    if (level_ <= kOwnLevels) {
      const Search& s = kSearches[level_ - 1];
      if (deflateTune(&z, s.goodLength, s.maxLazy, s.niceLength, s.maxChain) != Z_OK) {
        throw Exception("Cannot start the compressor.");
      }
    }
    if (!block.dictionary.empty() &&
        deflateSetDictionary(&z, block.dictionary.data(),
                             static_cast<uInt>(block.dictionary.size())) != Z_OK) {
      throw Exception("Cannot start the compressor.");
    }
    block.crc = UpdateCrc32(0, block.input);
    // Room for the worst case, so one call nearly always does it; the loop grows it if not.
    block.packed.resize(deflateBound(&z, static_cast<uLong>(block.input.size())) + 16);
    z.next_in = block.input.data();
    z.avail_in = static_cast<uInt>(block.input.size());
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    std::size_t made = 0;
    for (;;) {
      z.next_out = block.packed.data() + made;
      z.avail_out = static_cast<uInt>(block.packed.size() - made);
      const int result = deflate(&z, flush);
      made = block.packed.size() - z.avail_out;
      if (result == Z_STREAM_ERROR) throw Exception("The compressor failed.");
      if (block.last ? result == Z_STREAM_END : z.avail_out != 0) break;
      block.packed.resize(block.packed.size() * 2);
    }
    block.packed.resize(made);
  } catch (...) {
    block.error = std::current_exception();
  }
}

DeflatePool::DeflatePool(unsigned threads, int level)
    : level_(level), own_(level), alone_(threads <= 1) {
  try {
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  } catch (...) {
    Stop();
    throw;
  }
}

DeflatePool::~DeflatePool() { Stop(); }

void DeflatePool::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  workers_.clear();
}

void DeflatePool::Submit(std::shared_ptr<DeflateBlock> block) {
  if (alone_) {
    own_.Deflate(*block);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(block));
  }
  queued_.notify_one();
}

void DeflatePool::Wait(const DeflateBlock& block) {
  if (alone_) return;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto found = std::find(done_.begin(), done_.end(), &block);
    if (found != done_.end()) {
      done_.erase(found);
      return;
    }
    if (queue_.empty()) {
      finished_.wait(lock);
      continue;
    }
    // The oldest queued block, which may be this one: deflated here rather than waited for.
    std::shared_ptr<DeflateBlock> next = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    own_.Deflate(*next);
    lock.lock();
    done_.push_back(next.get());
  }
}

void DeflatePool::Work() {
  std::unique_ptr<BlockDeflater> deflater;
  std::exception_ptr startError;
  try {
    deflater = std::make_unique<BlockDeflater>(level_);
  } catch (...) {
    startError = std::current_exception();
  }
  for (;;) {
    std::shared_ptr<DeflateBlock> block;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      block = std::move(queue_.front());
      queue_.pop_front();
    }
    if (deflater) {
      deflater->Deflate(*block);
    } else {
      block->error = startError;
    }
    {
      const std::lock_guard lock(mutex_);
      done_.push_back(block.get());
    }
    finished_.notify_all();
  }
}

}  // namespace qm::zip
