#include "lobby/batch_dispatch.h"
