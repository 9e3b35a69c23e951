#include "paradoxtable.h"
#include "programm.h"

#include <QString>

#include <cstring>

int main(int argc, char** argv)
{
    // the reader of an old folder's tables runs in a process of its own
    if (argc == 3 && std::strcmp(argv[1], ParadoxReaderArgument) == 0)
        return ParadoxReaderMain(QString::fromLocal8Bit(argv[2]));
    return RunProgram(argc, argv);
}
