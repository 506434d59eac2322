#include "runtime/directory_scan.h"
