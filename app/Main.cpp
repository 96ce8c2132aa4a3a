#include "KorvanetApp.h"

// The one application object; the framework's entry point drives it.
CKorvanetApp theApp;
