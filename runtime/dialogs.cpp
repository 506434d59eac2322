#include "runtime/dialogs.h"
