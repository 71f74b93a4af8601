// Native dialogs: the error message box and the file or folder chooser.
// On Linux both run zenity with an argument vector (never a shell). Where no
// one can answer (no display, no zenity, or ZEL_HEADLESS_DIALOGS set) the
// message box writes its caption and text to standard error and the chooser
// reports on standard error and gives an empty path, both at once. Tests
// install a scripted backend that records the calls and never blocks.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace zel {

struct FileDialogFilter {
  bool pickFolders = false;
  std::string name;
  std::vector<std::string> extensions;
};

// Shows a modal error box and returns when it is closed. UTF-8 text.
void ShowErrorMessageBox(const std::string& text, const std::string& caption);

// Lets the user choose a file (or a folder, when the first filter with
// pickFolders set comes before any other). Empty when nothing was chosen.
// An empty default folder opens the system's usual place, the home folder.
std::filesystem::path OpenFileDialog(const std::filesystem::path& defaultFolder,
                                     const std::string& title,
                                     const std::vector<FileDialogFilter>& filters);

namespace platform {

// What a chooser call asks for, after the filters were interpreted.
struct FileDialogRequest {
  std::filesystem::path defaultFolder;
  std::string title;
  bool pickFolders = false;
  struct Filter {
    std::string name;
    std::string pattern; // "*.png;*.jpg", or "*.*" for a filter without extensions
  };
  std::vector<Filter> filters; // empty in folder mode
};

FileDialogRequest MakeFileDialogRequest(const std::filesystem::path& defaultFolder,
                                        const std::string& title,
                                        const std::vector<FileDialogFilter>& filters);

// zenity's argument vectors, program name first. The chooser's answer is
// read from zenity's standard output alone; what it writes on standard error
// goes to ours.
std::vector<std::string> ZenityErrorArguments(const std::string& text, const std::string& caption);
std::vector<std::string> ZenityFileArguments(const FileDialogRequest& request);

class DialogBackend {
public:
  virtual ~DialogBackend() = default;
  virtual void ShowError(const std::string& text, const std::string& caption) = 0;
  virtual std::filesystem::path ChooseFile(const FileDialogRequest& request) = 0;
};

// The backend in use; the default one (zenity or the standard-error fallback)
// when `backend` is null. The caller keeps ownership.
void SetDialogBackend(DialogBackend* backend);
DialogBackend& CurrentDialogBackend();

// Records every call; the chooser answers from a queue and gives an empty
// path once the queue is exhausted.
class ScriptedDialogBackend final : public DialogBackend {
public:
  struct ErrorBox {
    std::string text;
    std::string caption;
  };
  std::vector<ErrorBox> errorBoxes;
  std::vector<FileDialogRequest> fileRequests;
  std::deque<std::filesystem::path> answers;

  void ShowError(const std::string& text, const std::string& caption) override;
  std::filesystem::path ChooseFile(const FileDialogRequest& request) override;
};

} // namespace platform
} // namespace zel
