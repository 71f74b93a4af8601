// The console's debug-view commands ("showMeshBounds", "showLightBounds",
// "showOctreeTransform": each starts or stops a named frame-loop function
// that draws into the main camera's scene every frame) and the handlers that
// nothing registers: the listing command ls, the context switch, the
// terminal mode and the hidden command. Commands.cpp registers the first three.
//
// Known limits: main thread only. The terminal mode blocks the frame loop
// until a line arrives on standard input.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace zel::CommandConsole::detail {

using Args = std::vector<std::string>;

void ShowMeshBounds(Args& args);
void ShowLightBounds(Args& args);
void ShowOctreeTransform(Args& args);

// The frame functions of the three views.
void DrawMeshBounds();
void DrawLightBounds();
void DrawOctreeTransform();

// Unregistered handlers.
void Ls(Args& args);
void SwitchContext(Args& args);
void TerminalMode(Args& args);
void Marrowvane(Args& args);

// The hidden command's state, held as its frame-loop function's heap data:
// allocated zeroed on its first run, never released by the engine.
struct MarrowvaneState {
  float timer = 0;
  bool finished = false;
  bool pingedAgain = false;
  struct Entry {
    bool shown = false;
    float time = 0;
  } entries[10];
};

// The list message of ls: "[index: name] " entries, a line break before an
// entry that would pass 120 columns.
std::string FormatList(const std::vector<std::string>& names);

// Where the terminal mode reads its lines (standard input unless replaced).
void SetTerminalInput(std::istream* input);

} // namespace zel::CommandConsole::detail
