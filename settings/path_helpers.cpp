#include "settings/path_helpers.h"
