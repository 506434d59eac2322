#include "runtime/text_file_reader.h"
