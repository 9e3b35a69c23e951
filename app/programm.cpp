#include "programm.h"
int RunProgram(int, char**) { return 0; }
