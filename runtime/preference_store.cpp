#include "runtime/preference_store.h"
