// The engine's command console: a registry of named commands per context, the
// execution of one typed line, the argument readers that handlers use, and the
// in-window console (a translucent panel on the debug camera with the output
// ring and a prompt) that the grave-accent key opens and closes.
//
// Registration: the usage text's first word is the command name, the others
// (written "<name>") are parameter names shown by "help"; the first
// registration of a name in a context wins. Contexts and names are
// case-sensitive; "" is the root context. The output and history rings and
// AddOutputLine live with the log (Engine/core/Log.h), which feeds them.
//
// A handler's exception never leaves Execute: it becomes an error line. Only
// zel::FatalError's exception passes, so a fatal error still ends the program
// through the crash log. Main thread only; nothing is locked.
#pragma once

#include "Engine/core/Log.h"
#include "Engine/core/Sptr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

void CommandConsole_Init();
// Releases the console's canvas and display objects (the registry stays).
void CommandConsole_Shutdown();

namespace zel {

class Canvas;
class FontRenderer;
class Object2D;

namespace CommandConsole {

using CommandHandler = void (*)(std::vector<std::string>& args);

struct Command {
  CommandHandler handler = nullptr;
  // The usage words after the name without their brackets; only "help" reads them.
  std::vector<std::string> paramNames;
  uint8_t paramCount = 0;
};

// Context name -> command name -> command, both ordered byte-wise.
using ContextTable = std::map<std::string, Command>;
extern std::map<std::string, ContextTable> Registry;
extern std::string currentContext;

// tokens: a caller-owned scratch list, empty on entry and on return.
void RegisterCommand(std::vector<std::string>& tokens, const std::string& usage, CommandHandler handler,
                     const std::string& context);
void AddCommand(const std::string& usage, CommandHandler handler, const std::string& context = "");
void Execute(const std::string& line);
void SetContext(const std::string& context);
// The usage and line splitting rule: a word between every two blanks, a leading
// blank gives an empty first word, a trailing blank adds none.
std::vector<std::string> SplitWords(const std::string& text);

// False (with "Not enough arguments, <n> expected.") when args holds fewer than n words.
bool CheckArgCount(const std::vector<std::string>& args, uint32_t n);
// The word at index converted (a failed conversion logs and gives the
// default); a missing word gives the default silently.
long long GetArgLong(const std::vector<std::string>& args, uint8_t index, long long defaultValue);
int GetArgInt(const std::vector<std::string>& args, uint8_t index, int defaultValue);
unsigned int GetArgUnsignedInt(const std::vector<std::string>& args, uint8_t index, unsigned int defaultValue);
float GetArgFloat(const std::vector<std::string>& args, uint8_t index, float defaultValue);
bool GetArgBool(const std::vector<std::string>& args, uint8_t index, bool defaultValue);

// The console window.
extern bool isOpen;
extern bool allowToggle;
extern std::string inputLine;
extern int32_t historyCursor;
extern sptr<Canvas*> canvas;
extern sptr<Object2D*> inputBackground;
extern sptr<Object2D*> outputBackground;
extern sptr<Object2D*> promptObject;
extern sptr<FontRenderer*> promptRenderer;
extern sptr<Object2D*> outputObject;
extern sptr<FontRenderer*> outputRenderer;
extern sptr<Object2D*> texturePreview;

// The frame step at "fl_commandConsole": toggle, typing, history, Enter, then
// every named frame-loop function, open or not.
void Update();
void SetOpen(bool open);
// The prompt line: the current context, "> " and the input line.
std::string PromptText();

// The built-in commands, registered by CommandConsole_Init.
void RegisterBuiltinCommands();

} // namespace CommandConsole
} // namespace zel
