#include "lobby/batch_analysis.h"
