#include "app/launcher.h"

namespace orvane {

int Main() { return 0; }

}  // namespace orvane
