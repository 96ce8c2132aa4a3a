// Compiled into every test program, so that database failures reach the operator as
// message boxes there as they do in the program.
#include "controls/DatabaseErrorBox.h"

namespace {

const bool g_databaseErrorsInBoxes = (ShowDatabaseErrorsInBoxes(), true);

}  // namespace
