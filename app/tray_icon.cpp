#include "app/tray_icon.h"
