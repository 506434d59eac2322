#include "lobby/downloads_watcher.h"
