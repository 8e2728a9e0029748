/*
 * Builds a confirmation by position, so the arguments must keep the struct's field order.
 */
#include "workspace/review.h"

#include <utility>

Review Review::make(QString title, QString message, QString actionTitle, std::function<void()> action) {
    return Review{QUuid::createUuid(), std::move(title), std::move(message), std::move(actionTitle), std::move(action)};
}
