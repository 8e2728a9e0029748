#pragma once

#include "platform/cancellation.h"

// The handle of a running job that the pages keep so that they can cancel
// it: cancelling it raises the job's cancellation flag, which the job's
// walks read and its completion checks before it changes anything.
using TaskHandle = platform::CancellationToken;
