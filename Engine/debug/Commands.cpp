// The engine's built-in console commands.
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Messages.h"

namespace zel::CommandConsole {

namespace msg = messages::debug;

namespace {

void Help(std::vector<std::string>&) {
  auto table = Registry.find(currentContext);
  if (table == Registry.end()) return;
  for (const auto& [name, command] : table->second) {
    if (name == msg::hiddenCommand) continue;
    std::string line = "-" + name;
    for (const std::string& param : command.paramNames) line += " <" + param + ">";
    Print(line);
  }
}

} // namespace

void RegisterBuiltinCommands() {
  std::vector<std::string> tokens;
  tokens.reserve(20);
  RegisterCommand(tokens, "help", Help, "");
}

} // namespace zel::CommandConsole
