// The tiles of a scan as the digitizing window draws them: read in a worker
// thread of their own, 256 x 256 pixels at each level of detail (level L
// holds one pixel for 2^L x 2^L pixels of the scan), kept in a cache of a
// bounded size on the window's thread. Only what is asked for last is read:
// each Want replaces the tiles still waiting.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QCache>
#include <QImage>
#include <QObject>

#include "exchange/ScanReader.h"

namespace coordconv {

class ScanTiles : public QObject {
 public:
  static constexpr int kTile = 256;
  // The cache's size in bytes of pixels.
  static constexpr qsizetype kCacheBytes = 128ll * 1024 * 1024;
  // The levels of a scan read without the overviews it needs.
  static constexpr int kLevelsWithout = 3;

  struct Key {
    int level = 0, column = 0, row = 0;  // level, and the tile's column and row there
    bool operator==(const Key&) const = default;
  };

  // Reads from `reader` in the worker; `arrived` is called on the thread
  // that makes the tiles when a tile comes.
  ScanTiles(std::unique_ptr<exchange::ScanReader> reader, std::function<void()> arrived);
  ~ScanTiles() override;

  const exchange::ScanLayout& Info() const { return info_; }
  // The levels there are: the coarsest holds the whole scan in one tile.
  // A scan that needs overviews and has none is read at the finest few
  // only (each coarser tile would read the whole of its area).
  int Levels() const { return levels_; }
  // The number of tiles across and down at `level`.
  int Columns(int level) const;
  int Rows(int level) const;
  // The tile, if it has come; nullptr otherwise.
  const QImage* Find(const Key& key) const;
  // Asks for `keys` (those not yet come), first ones first.
  void Want(const std::vector<Key>& keys);
  // Whether tiles are still being read.
  bool Reading() const;

 private:
  static quint64 Code(const Key& key);
  void Run();

  exchange::ScanLayout info_;
  int levels_ = 1;
  std::function<void()> arrived_;
  QCache<quint64, QImage> cache_;
  std::unique_ptr<exchange::ScanReader> reader_;  // the worker's only
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Key> pending_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace coordconv
