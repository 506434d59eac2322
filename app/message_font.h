#pragma once
// The font the system uses for message boxes, which the controls take.
#include "runtime/unique_handles.h"

namespace orvane {

// The message font from the non-client metrics, or an empty owner when the system
// cannot give it (the caller then falls back to the stock GUI font).
UniqueGdiObject CreateMessageFont();

}  // namespace orvane
