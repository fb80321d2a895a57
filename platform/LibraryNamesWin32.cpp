/*
 * Lists GLU's single DLL name, with nullptr marking the end.
 */
#include "platform/GlApi.h"

const char* const gluLibraryNames[] = {"glu32.dll", nullptr};
