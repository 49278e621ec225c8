#include "ui/ScanTiles.h"

#include <algorithm>

namespace coordconv {

ScanTiles::ScanTiles(std::unique_ptr<exchange::ScanReader> reader, std::function<void()> arrived)
    : info_(reader->Info()), arrived_(std::move(arrived)), reader_(std::move(reader)) {
  cache_.setMaxCost(kCacheBytes);
  const int side = std::max(info_.width, info_.height);
  while ((kTile << (levels_ - 1)) < side) ++levels_;
  if (exchange::NeedsOverviews(info_)) levels_ = std::min(levels_, kLevelsWithout);
  worker_ = std::thread([this] { Run(); });
}

ScanTiles::~ScanTiles() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    pending_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

int ScanTiles::Columns(int level) const {
  const long long span = static_cast<long long>(kTile) << level;
  return static_cast<int>((info_.width + span - 1) / span);
}

int ScanTiles::Rows(int level) const {
  const long long span = static_cast<long long>(kTile) << level;
  return static_cast<int>((info_.height + span - 1) / span);
}

quint64 ScanTiles::Code(const Key& key) {
  return (quint64(quint8(key.level)) << 56) | (quint64(quint32(key.column) & 0xfffffffu) << 28) |
         quint64(quint32(key.row) & 0xfffffffu);
}

const QImage* ScanTiles::Find(const Key& key) const { return cache_.object(Code(key)); }

void ScanTiles::Want(const std::vector<Key>& keys) {
  {
    std::lock_guard lock(mutex_);
    pending_.clear();
    for (const Key& k : keys)
      if (!cache_.contains(Code(k))) pending_.push_back(k);
  }
  wake_.notify_all();
}

bool ScanTiles::Reading() const {
  std::lock_guard lock(mutex_);
  return busy_ || !pending_.empty();
}

void ScanTiles::Run() {
  for (;;) {
    Key key;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
      if (stop_) return;
      key = pending_.front();
      pending_.pop_front();
      busy_ = true;
    }
    const long long span = static_cast<long long>(kTile) << key.level;
    const int column = static_cast<int>(key.column * span), row = static_cast<int>(key.row * span);
    const int width = static_cast<int>(std::min<long long>(span, info_.width - column));
    const int height = static_cast<int>(std::min<long long>(span, info_.height - row));
    const long long f = 1ll << key.level;
    const int outWidth = static_cast<int>(std::max<long long>(1, (width + f - 1) / f));
    const int outHeight = static_cast<int>(std::max<long long>(1, (height + f - 1) / f));
    auto pixels = reader_->Read(column, row, width, height, outWidth, outHeight);
    QImage image;
    if (pixels) {
      image = QImage(outWidth, outHeight, QImage::Format_ARGB32);
      for (int y = 0; y < outHeight; ++y)
        std::copy_n(pixels->constData() + qsizetype(y) * outWidth * 4, outWidth * 4,
                    reinterpret_cast<char*>(image.scanLine(y)));
    } else {
      // A tile that cannot be read is drawn empty rather than asked for again.
      image = QImage(outWidth, outHeight, QImage::Format_ARGB32);
      image.fill(Qt::transparent);
    }
    QMetaObject::invokeMethod(
        this,
        [this, key, image = std::move(image)] {
          cache_.insert(Code(key), new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
          if (arrived_) arrived_();
        },
        Qt::QueuedConnection);
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
}

}  // namespace coordconv
