#pragma once

// What the catalogue tests share: the rules a probe recorded by their path,
// and times some days back.

#include "clean/engine/clean_discovery.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>

namespace cataloguetest {

inline QHash<QString, CleanRule> byPath(const CleanScanner::Discovery& discovery) {
    QHash<QString, CleanRule> rules;
    for (const CleanRule& rule : discovery.rules) rules.insert(rule.url, rule);
    return rules;
}

inline std::int64_t daysAgo(double days) {
    return QDateTime::currentSecsSinceEpoch() - static_cast<std::int64_t>(days * 86400);
}

}  // namespace cataloguetest
