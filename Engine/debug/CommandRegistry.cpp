// The command registry, the execution of one typed line and the argument
// readers (see CommandConsole.h).
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Messages.h"

#include "Engine/core/Strings.h"

#include <exception>

namespace zel::CommandConsole {

namespace msg = messages::debug;

std::map<std::string, ContextTable> Registry;
std::string currentContext;

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    const size_t blank = text.find(' ', start);
    if (blank == std::string::npos) break;
    words.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  // The text after the last blank; a trailing blank adds no word.
  if (start < text.size()) words.push_back(text.substr(start));
  return words;
}

void RegisterCommand(std::vector<std::string>& tokens, const std::string& usage, CommandHandler handler,
                     const std::string& context) {
  ContextTable& table = Registry[context];
  std::vector<std::string> words = SplitWords(usage);
  tokens.insert(tokens.end(), words.begin(), words.end());
  if (!tokens.empty() && table.find(tokens[0]) == table.end()) {
    Command command;
    command.handler = handler;
    command.paramCount = static_cast<uint8_t>(tokens.size() - 1);
    for (size_t i = 0; i < command.paramCount; ++i) {
      const std::string& word = tokens[i + 1];
      command.paramNames.push_back(word.size() < 2 ? std::string() : word.substr(1, word.size() - 2));
    }
    table.emplace(tokens[0], std::move(command));
  }
  tokens.clear();
}

void AddCommand(const std::string& usage, CommandHandler handler, const std::string& context) {
  std::vector<std::string> tokens;
  RegisterCommand(tokens, usage, handler, context);
}

void SetContext(const std::string& context) { currentContext = context; }

namespace {
void RunHandler(const std::string& name, CommandHandler handler, std::vector<std::string>& args) {
  try {
    handler(args);
  } catch (const FatalErrorException&) {
    throw; // a fatal error ends the program through the crash log
  } catch (const std::exception& e) {
    PrintError(msg::commandThrewBegin + name + msg::commandThrewMiddle + e.what());
  } catch (...) {
    PrintError(msg::commandThrewBegin + name + msg::commandThrewMiddle + msg::commandThrewUnknown);
  }
}
} // namespace

void Execute(const std::string& line) {
  std::string context = currentContext;
  if (line == msg::exitLine) {
    currentContext.clear();
    return;
  }
  if (line == msg::helpLine) context.clear();

  std::vector<std::string> words = SplitWords(line);
  words.reserve(10);
  auto found = Registry.find(context);
  if (found == Registry.end()) {
    PrintError(msg::noContextBegin + context + msg::noContextEnd);
    found = Registry.emplace(context, ContextTable()).first;
  }
  // The empty line has no command name to look up.
  if (words.empty()) return;
  auto command = found->second.find(words[0]);
  if (command == found->second.end()) {
    PrintError(msg::commandNotFoundBegin + words[0] + msg::commandNotFoundEnd);
    return;
  }
  if (!command->second.handler) return;
  std::vector<std::string> args(words.begin() + 1, words.end());
  RunHandler(words[0], command->second.handler, args);
}

bool CheckArgCount(const std::vector<std::string>& args, uint32_t n) {
  if (args.size() >= n) return true;
  PrintError(msg::notEnoughArgumentsBegin + std::to_string(n) + msg::notEnoughArgumentsEnd);
  return false;
}

namespace {
template <typename T, typename Parser>
T ReadArg(const std::vector<std::string>& args, uint8_t index, T defaultValue, Parser parse) {
  if (index >= args.size()) return defaultValue;
  return parse(args[index], defaultValue);
}
} // namespace

long long GetArgLong(const std::vector<std::string>& args, uint8_t index, long long defaultValue) {
  return ReadArg(args, index, defaultValue, ParseLong);
}
int GetArgInt(const std::vector<std::string>& args, uint8_t index, int defaultValue) {
  return ReadArg(args, index, defaultValue, ParseInt);
}
unsigned int GetArgUnsignedInt(const std::vector<std::string>& args, uint8_t index, unsigned int defaultValue) {
  return ReadArg(args, index, defaultValue, ParseUnsignedInt);
}
float GetArgFloat(const std::vector<std::string>& args, uint8_t index, float defaultValue) {
  return ReadArg(args, index, defaultValue, ParseFloat);
}
bool GetArgBool(const std::vector<std::string>& args, uint8_t index, bool defaultValue) {
  return ReadArg(args, index, defaultValue, ParseBool);
}

} // namespace zel::CommandConsole
