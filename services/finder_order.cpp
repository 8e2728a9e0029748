#include "services/finder_order.h"

#include <QCollator>

namespace FinderOrder {

namespace {

// QCollator is not safe to share between threads: one pair per thread.
QCollator makeCollator(Qt::CaseSensitivity sensitivity) {
    // The C locale turns Qt's collator into a plain code-point comparison
    // without numeric mode; fall back to a real language then.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator{locale};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(sensitivity);
    return collator;
}

}  // namespace

int compare(const QString& lhs, const QString& rhs) {
    thread_local const QCollator caseless = makeCollator(Qt::CaseInsensitive);
    thread_local const QCollator caseful = makeCollator(Qt::CaseSensitive);
    if (const int order = caseless.compare(lhs, rhs); order != 0) return order;
    if (const int order = caseful.compare(lhs, rhs); order != 0) return order;
    return lhs.compare(rhs);
}

}  // namespace FinderOrder
