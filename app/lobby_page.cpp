#include "app/lobby_page.h"
