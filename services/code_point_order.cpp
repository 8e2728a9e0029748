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

int compare(const QString& lhs, const QString& rhs) { return compareScalars(lhs.toUcs4(), rhs.toUcs4()); }

int compareComposed(const QString& lhs, const QString& rhs) {
    return compareScalars(lhs.normalized(QString::NormalizationForm_C).toUcs4(),
                          rhs.normalized(QString::NormalizationForm_C).toUcs4());
}

}  // namespace CodePointOrder
