#include "settings/folder_actions.h"
