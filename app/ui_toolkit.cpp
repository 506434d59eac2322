#include "app/ui_toolkit.h"
