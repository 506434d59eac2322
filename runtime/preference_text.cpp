#include "runtime/preference_text.h"
