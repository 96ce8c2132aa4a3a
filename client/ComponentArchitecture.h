#pragma once
#include <guiddef.h>

// A process loads only in-process servers of its own architecture, and 64-bit Windows
// keeps the classes of 32-bit and of 64-bit programs in two views of the registry.
// The bits of this program (32 or 64).
int ProgramBits();
// The bits of the other architecture when the class can be loaded only by a program of
// that one: its server is registered in the other view only, or the file registered in
// this program's view is a DLL of the other architecture. 0 otherwise.
int OtherArchitectureOnly(const CLSID& clsid);
