// The program: see RunAdminApp.
#include "app/RunAdminApp.h"

int main(int argc, char** argv)
{
    return RunAdminApp(argc, argv);
}
