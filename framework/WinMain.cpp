/*
 * Enters the program; the application object must already be constructed.
 */
#include "Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return framework::RunApplication();
}
