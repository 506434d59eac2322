#include "runtime/integer_text.h"
