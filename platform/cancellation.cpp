/*
 * A per-thread pointer names the current token, and nested scopes save and restore it. The scope
 * stores the token's address, so the token must outlive it; currentJob() returns a copy sharing
 * the flag, which may outlive both.
 */
#include "platform/cancellation.h"

namespace platform {

namespace {
thread_local const CancellationToken* currentToken = nullptr;
}

CancellationToken::CancellationToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

// Relaxed order is enough for a lone stop flag: it publishes no other data.
void CancellationToken::cancel() const { flag_->store(true, std::memory_order_relaxed); }

bool CancellationToken::isCancelled() const { return flag_->load(std::memory_order_relaxed); }

CancellationScope::CancellationScope(const CancellationToken& token) : previous_(currentToken) {
    currentToken = &token;
}

CancellationScope::~CancellationScope() { currentToken = previous_; }

bool isCurrentJobCancelled() { return currentToken && currentToken->isCancelled(); }

std::optional<CancellationToken> currentJob() {
    if (!currentToken) return std::nullopt;
    return *currentToken;
}

}  // namespace platform
