#include "runtime/process_services.h"
