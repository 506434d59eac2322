#include "runtime/file_services.h"
