#include "pages/analyze/disk_map.h"

#include <cmath>
#include <vector>

namespace {

// The layout works on index ranges of one list, with exact 64-bit prefix
// sums: a skewed list (one huge item, then a long tail) splits off one item
// per level, and re-adding the tail at every level would make the layout
// quadratic. The range work is kept on an explicit stack for the same reason:
// such a list is as deep as it is long.
struct Range {
    qsizetype begin;
    qsizetype end;
    QRectF rect;
};

class Splitter {
public:
    explicit Splitter(const QList<DiskEntry>& entries) {
        const auto n = static_cast<std::size_t>(entries.size());
        prefix_.resize(n + 1, 0);
        nextNonPositive_.resize(n + 1, entries.size());
        for (std::size_t i = 0; i < n; ++i) prefix_[i + 1] = prefix_[i] + entries[qsizetype(i)].bytes;
        for (std::size_t i = n; i-- > 0;)
            nextNonPositive_[i] = entries[qsizetype(i)].bytes <= 0 ? qsizetype(i) : nextNonPositive_[i + 1];
    }

    // The sum of entries [begin, end), as the double the split compares.
    double sum(qsizetype begin, qsizetype end) const {
        return static_cast<double>(prefix_[std::size_t(end)] - prefix_[std::size_t(begin)]);
    }

    // The size of the first group of [begin, end), end - begin >= 2: grown
    // from the front while each further item brings the sum strictly closer
    // to half the total, never taking the last item.
    qsizetype firstGroup(qsizetype begin, qsizetype end, double half) const {
        const auto closer = [&](qsizetype i) {
            // Whether adding item i to the group of items [begin, i) helps.
            return std::abs(half - sum(begin, i + 1)) < std::abs(half - sum(begin, i));
        };
        const qsizetype last = end - 2;  // the last index the growth may take
        // Over a run of positive sizes the sum rises: each step comes closer
        // until the sum reaches half, so only that crossing needs a look.
        qsizetype runEnd = std::min(last, nextNonPositive_[std::size_t(begin + 1)] - 1);
        qsizetype i = begin + 1;
        if (runEnd >= i) {
            qsizetype low = i, high = runEnd + 1;  // first index whose sum with it reaches half
            while (low < high) {
                const qsizetype mid = low + (high - low) / 2;
                if (sum(begin, mid + 1) >= half)
                    high = mid;
                else
                    low = mid + 1;
            }
            // Every step before `low` came strictly closer. (Sums are exact
            // doubles below 2^53 bytes, 9 PB.)
            i = low;
        }
        for (; i <= last; ++i) {
            if (!closer(i)) break;
        }
        return i - begin;
    }

private:
    std::vector<std::int64_t> prefix_;
    std::vector<qsizetype> nextNonPositive_;
};

}  // namespace

QList<DiskMap::Tile> DiskMap::layout(const QList<DiskEntry>& entries, const QRectF& rect) {
    QList<Tile> tiles;
    if (entries.isEmpty()) return tiles;
    std::vector<QRectF> frames(std::size_t(entries.size()));
    const Splitter splitter(entries);
    std::vector<Range> work{{0, entries.size(), rect}};
    while (!work.empty()) {
        const Range range = work.back();
        work.pop_back();
        if (range.end - range.begin == 1) {
            frames[std::size_t(range.begin)] = range.rect;
            continue;
        }
        const double total = splitter.sum(range.begin, range.end);
        const double half = 0.5 * total;
        const qsizetype k = splitter.firstGroup(range.begin, range.end, half);
        const double prefix = splitter.sum(range.begin, range.begin + k);
        const double fraction = total == 0 ? 0.5 : prefix / total;
        const QRectF& r = range.rect;
        QRectF first, second;
        if (r.width() >= r.height()) {
            const double cut = fraction * r.width();
            first = QRectF(r.x(), r.y(), cut, r.height());
            second = QRectF(r.x() + cut, r.y(), r.width() - cut, r.height());
        } else {
            const double cut = fraction * r.height();
            first = QRectF(r.x(), r.y(), r.width(), cut);
            second = QRectF(r.x(), r.y() + cut, r.width(), r.height() - cut);
        }
        work.push_back({range.begin + k, range.end, second});
        work.push_back({range.begin, range.begin + k, first});
    }
    tiles.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) tiles.append(Tile{entries[i], frames[std::size_t(i)]});
    return tiles;
}

QList<DiskEntry> DiskMap::shownEntries(const QList<DiskEntry>& entries) {
    QList<DiskEntry> shown;
    for (const DiskEntry& entry : entries) {
        if (entry.bytes <= 0) continue;
        shown.append(entry);
        if (shown.size() == maximumTiles) break;
    }
    return shown;
}

bool DiskMap::showsName(const QRectF& frame) {
    return frame.width() > nameMinimumWidth && frame.height() > nameMinimumHeight;
}

bool DiskMap::showsSize(const QRectF& frame) { return showsName(frame) && frame.height() > sizeMinimumHeight; }
