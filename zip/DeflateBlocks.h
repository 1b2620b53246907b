#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::zip {

// One piece of a file, deflated on its own. A file is cut into blocks of kDeflateBlockSize; each
// block is deflated with the 32 KiB of the file before it as the dictionary and ends with a sync
// flush (the last one finishes the stream), so the blocks' outputs joined in order are one raw
// deflate stream of the file, and the bytes depend on the file alone: not on how many workers
// deflate it, nor in what order they finish.
struct DeflateBlock {
  std::vector<std::uint8_t> input;
  std::vector<std::uint8_t> dictionary;  // the end of the file's previous block, if any
  bool last = false;
  // Filled by Deflate.
  std::vector<std::uint8_t> packed;
  std::uint32_t crc = 0;  // of input
  std::exception_ptr error;
};

inline constexpr std::size_t kDeflateBlockSize = 128 * 1024;
inline constexpr std::size_t kDeflateWindow = 32 * 1024;

// How hard deflate looks for matches: 1 fastest, 9 smallest. 6 is zlib's own level 6, the
// bytes qmpack always wrote; 7 to 9 are zlib's, and 1 to 5 lazy matching with ever shorter
// searches (level 1 packs about as well as zlib's level 5, at the speed of its level 4).
inline constexpr int kMinDeflateLevel = 1;
inline constexpr int kMaxDeflateLevel = 9;
inline constexpr int kDefaultDeflateLevel = 6;

// A raw deflate stream at one level, kept for block after block.
class BlockDeflater {
 public:
  explicit BlockDeflater(int level = kDefaultDeflateLevel);
  ~BlockDeflater();
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // Fills the block's packed bytes and CRC, or its error.
  void Deflate(DeflateBlock& block);

 private:
  struct Stream;
  std::unique_ptr<Stream> z_;
  int level_;
};

// Threads that deflate blocks handed to them, each with its own deflater; the calling thread is
// one of them: while it waits for a block it deflates those still queued, so that threads
// deflaters run at once and none competes with them for a processor. With one thread, Submit
// deflates at once on the calling thread. The caller waits for blocks in the order it chooses;
// a pool that goes away drops what is queued and joins its own threads.
class DeflatePool {
 public:
  explicit DeflatePool(unsigned threads, int level = kDefaultDeflateLevel);
  ~DeflatePool();
  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  void Submit(std::shared_ptr<DeflateBlock> block);
  // Returns once the block has been deflated (or has failed).
  void Wait(const DeflateBlock& block);

 private:
  void Work();
  void Stop();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  std::deque<std::shared_ptr<DeflateBlock>> queue_;
  std::vector<const DeflateBlock*> done_;
  bool stopping_ = false;
  int level_;
  BlockDeflater own_;  // the calling thread's
  bool alone_;         // no threads of its own: Submit deflates
  std::vector<std::thread> workers_;
};

}  // namespace qm::zip
