// Message box and file chooser through zenity, with a fallback and a
// scripted backend for tests.
#include "Engine/platform/Dialogs.h"

#include "Engine/platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zel {
namespace platform {

namespace {

// zenity needs a display and must exist; ZEL_HEADLESS_DIALOGS lets test runs
// under Xvfb refuse to open boxes nobody would ever click.
bool InteractiveDialogsAvailable() {
  const char* headless = std::getenv("ZEL_HEADLESS_DIALOGS");
  if (headless && *headless && std::string(headless) != "0") return false;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(display && *display) && !(wayland && *wayland)) return false;
  return ProgramExists("zenity");
}

class DefaultDialogBackend final : public DialogBackend {
public:
  void ShowError(const std::string& text, const std::string& caption) override {
    if (InteractiveDialogsAvailable() && RunProgram(ZenityErrorArguments(text, caption)) >= 0) return;
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
  }

  fs::path ChooseFile(const FileDialogRequest& request) override {
    if (!InteractiveDialogsAvailable()) {
      std::fprintf(stderr, "No file chooser available (no display or no zenity): '%s' answered with nothing.\n",
                   request.title.c_str());
      std::fflush(stderr);
      return {};
    }
    // The answer is zenity's standard output alone: the warnings it writes on
    // standard error (a desktop without a session bus gets some after the
    // answer) go to ours.
    std::string out;
    int code = RunProgram(ZenityFileArguments(request), {}, &out);
    if (code != 0) return {}; // cancelled or failed
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return fs::path(out);
  }
};

DefaultDialogBackend defaultBackend;
DialogBackend* activeBackend = nullptr;

// The user's home folder: HOME, else the password database; empty when neither knows it.
fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

} // namespace

void SetDialogBackend(DialogBackend* backend) { activeBackend = backend; }

DialogBackend& CurrentDialogBackend() { return activeBackend ? *activeBackend : defaultBackend; }

FileDialogRequest MakeFileDialogRequest(const fs::path& defaultFolder, const std::string& title,
                                        const std::vector<FileDialogFilter>& filters) {
  FileDialogRequest request;
  request.defaultFolder = defaultFolder;
  request.title = title;
  for (const FileDialogFilter& filter : filters) {
    if (filter.pickFolders) {
      request.pickFolders = true;
      break;
    }
    std::string pattern;
    for (const std::string& ext : filter.extensions) {
      std::string bare;
      for (char c : ext)
        if (c != '.' && c != '*') bare += c;
      if (!pattern.empty()) pattern += ';';
      pattern += "*." + bare;
    }
    if (filter.extensions.empty()) pattern = "*.*";
    request.filters.push_back({filter.name, pattern});
  }
  if (request.pickFolders) request.filters.clear();
  return request;
}

std::vector<std::string> ZenityErrorArguments(const std::string& text, const std::string& caption) {
  return {"zenity", "--error", "--no-markup", "--title=" + caption, "--text=" + text};
}

std::vector<std::string> ZenityFileArguments(const FileDialogRequest& request) {
  std::vector<std::string> args = {"zenity", "--file-selection"};
  if (request.pickFolders) args.push_back("--directory");
  args.push_back("--title=" + request.title);
  // Without a default folder zenity opens its "Recent" list, which is empty on
  // a first run and leaves nothing to pick: start in the home folder, where
  // the system's own choosers start.
  const fs::path start = request.defaultFolder.empty() ? HomeFolder() : request.defaultFolder;
  if (!start.empty()) {
    // A trailing separator makes zenity open the folder rather than select it.
    std::string folder = start.string();
    if (folder.back() != '/') folder += '/';
    args.push_back("--filename=" + folder);
  }
  for (const FileDialogRequest::Filter& f : request.filters) {
    // zenity separates patterns with blanks: "Images | *.png *.jpg".
    std::string patterns;
    for (char c : f.pattern) patterns += (c == ';') ? ' ' : c;
    args.push_back("--file-filter=" + f.name + " | " + patterns);
  }
  return args;
}

void ScriptedDialogBackend::ShowError(const std::string& text, const std::string& caption) {
  errorBoxes.push_back({text, caption});
}

fs::path ScriptedDialogBackend::ChooseFile(const FileDialogRequest& request) {
  fileRequests.push_back(request);
  if (answers.empty()) return {};
  fs::path answer = answers.front();
  answers.pop_front();
  return answer;
}

} // namespace platform

void ShowErrorMessageBox(const std::string& text, const std::string& caption) {
  platform::CurrentDialogBackend().ShowError(text, caption);
}

fs::path OpenFileDialog(const fs::path& defaultFolder, const std::string& title,
                        const std::vector<FileDialogFilter>& filters) {
  return platform::CurrentDialogBackend().ChooseFile(platform::MakeFileDialogRequest(defaultFolder, title, filters));
}

} // namespace zel
