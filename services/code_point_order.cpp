#include "services/code_point_order.h"

#include <QList>

#include <algorithm>

namespace CodePointOrder {

namespace {

int compareScalars(const QList<uint>& left, const QList<uint>& right) {
    const auto [l, r] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    if (l == left.end()) return r == right.end() ? 0 : -1;
    if (r == right.end()) return 1;
    return *l < *r ? -1 : 1;
}

}  // namespace

int compare(QStringView lhs, QStringView rhs) {
    // Where neither text holds a surrogate at the first difference, the
    // UTF-16 units there are the code points: no copy is needed. Long sorted
    // lists are checked and sorted with this, a pair at a time.
    const auto [l, r] = std::mismatch(lhs.begin(), lhs.end(), rhs.begin(), rhs.end());
    if (l == lhs.end()) return r == rhs.end() ? 0 : -1;
    if (r == rhs.end()) return 1;
    if (!l->isSurrogate() && !r->isSurrogate()) return *l < *r ? -1 : 1;
    return compareScalars(lhs.toUcs4(), rhs.toUcs4());
}

int compareComposed(const QString& lhs, const QString& rhs) {
    return compareScalars(lhs.normalized(QString::NormalizationForm_C).toUcs4(),
                          rhs.normalized(QString::NormalizationForm_C).toUcs4());
}

}  // namespace CodePointOrder
