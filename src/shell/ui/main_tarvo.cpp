// The program TARVO GESTION: a Qt application in French whatever the
// machine's locale, whose main window runs the start-up sequence.
#include "shell/ui/application.h"

int main(int argc, char* argv[])
{
    return executerTarvo(argc, argv);
}
