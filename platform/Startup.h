// The platform's start-up and shutdown: SDL's video and events, the GL library, the GL table.
#pragma once

#include <string>

// Starts SDL and binds the GL table. On failure returns false with the report's text in `error`;
// what did start is released by StopPlatform.
bool StartPlatform(std::string& error);
// Releases the GL table's library and shuts SDL down; safe after a failed start or none.
void StopPlatform();
