#include "app/event_queue.h"
