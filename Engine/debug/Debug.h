// Start-up and shutdown of the debug tools. For now they set the log's mute
// switches from config.ini and own the engine's default font; the debug scene,
// camera, drawing and overlay join them with the rest of the debug tools.
#pragma once

// Reads `silenceWarnings` and `silenceErrors` (0..1, default 0) and loads the
// engine font ".engine/Variduz.ttf" (zel::GetDefaultFont).
void Debug_Init();
// Releases the default font; runs before the textures shut down.
void Debug_Shutdown();
