/*
 * Drives a console menu that builds a chosen CMake project found under the working folder, packs
 * its resources and copies its shared libraries, or packs any folder the user names. Prompts and
 * answers go through a Console, whose null streams fall back to std::cin and std::cout and whose
 * empty runner falls back to platform::RunProgram after a flush of std::cout. ShowMenu finds the
 * projects, reads a valid choice, then either calls CompileScripts, ResourcePacker::Pack and
 * CopyDlls in that order or hands over to PackFolderPrompt. Every question returns at end of
 * input, so a closed input ends the whole menu.
 */
#include "Engine/assets/ProjectBuilder.h"

#include "Engine/assets/detail/Messages.h"
#include "Engine/assets/pack/ResourcePacker.h"
#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "Engine/platform/Numbers.h"
#include "Engine/platform/Platform.h"

#include <algorithm>
#include <fstream>
#include <iostream>

namespace zel::ProjectBuilder {

namespace fs = std::filesystem;
namespace msg = messages::assets;

namespace {

constexpr const char* projectFileName = "CMakeLists.txt";
constexpr const char* builtFolderName = "Built";
constexpr const char* buildTreeFolderName = ".cmake";
constexpr const char* resourcesFolderName = "Resources";
constexpr const char* libraryExtension = "so";

struct Project {
  // The trailing '/' is stripped again wherever a folder name or build tree is derived from it.
  std::string folder;   // the project folder's path with a trailing '/'
  std::string solution; // the project file the menu names
};

std::istream& In(const Console& console) { return console.in ? *console.in : std::cin; }
std::ostream& Out(const Console& console) { return console.out ? *console.out : std::cout; }

ProgramRunner RunnerOf(const Console& console) {
  if (console.run) return console.run;
  return [](const std::vector<std::string>& argv, const fs::path& workingFolder) {
    // CMake writes to the same terminal as the log: keep the order.
    std::cout.flush();
    return platform::RunProgram(argv, workingFolder);
  };
}

// Writes a prompt and reads the answer; false at the end of input. A
// carriage return left by a file made on Windows is not part of the answer.
bool Ask(const Console& console, const char* prompt, std::string& answer) {
  Out(console) << prompt << std::flush;
  if (!std::getline(In(console), answer)) return false;
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return true;
}

fs::path WorkingFolder() {
  std::error_code ec;
  fs::path working = fs::current_path(ec);
  // When the current path cannot be read, "." stands in, so the listing and the build folder are
  // relative to whatever the process resolves.
  return ec ? fs::path(".") : working;
}

// The folders of the working folder that hold a CMake project, by name.
std::vector<Project> FindProjects(const fs::path& working) {
  std::vector<fs::path> folders;
  std::error_code ec;
  // An error opening or stepping the listing ends it quietly; the projects found so far are still
  // returned.
  for (fs::directory_iterator it(working, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) folders.push_back(it->path());
  // Sorting by path fixes the menu numbering across runs, since directory order is unspecified.
  std::sort(folders.begin(), folders.end());
  std::vector<Project> projects;
  for (const fs::path& folder : folders)
    if (fs::is_regular_file(folder / projectFileName, ec)) projects.push_back({folder.string() + "/", projectFileName});
  return projects;
}

std::string WithoutTrailingSeparators(std::string folder) {
  // Keeps a lone "/" so the root is not emptied. Example: "Games/Kart//" becomes "Games/Kart".
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

// The pack builder does not create its output's folder.
void MakeBuiltFolder() {
  std::error_code ec;
  fs::create_directories(builtFolderName, ec);
}

} // namespace

std::vector<std::vector<std::string>> BuildCommands(const fs::path& folder, const fs::path& builtFolder) {
  const std::string source = WithoutTrailingSeparators(folder.string());
  // Without the stripping, filename() of "Games/Kart/" would be empty and every project would
  // share "Built/.cmake/". Example: folder "Games/Kart/" with builtFolder "/w/Built" gives the
  // tree "/w/Built/.cmake/Kart".
  const std::string tree = (builtFolder / buildTreeFolderName / fs::path(source).filename()).string();
  const std::string built = builtFolder.string();
  return {
      {"cmake", "-S", source, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_LIBRARY_OUTPUT_DIRECTORY=" + built,
       "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=" + built},
      {"cmake", "--build", tree, "--config", "Release"},
  };
}

bool CompileScripts(const std::string& folder, const std::string& solution) {
  return CompileScripts(folder, solution, RunnerOf(Console{}));
}

bool CompileScripts(const std::string& folder, const std::string& /*solution: CMake reads the folder's own*/,
                    const ProgramRunner& run) {
  Print(msg::compilingScripts);
  int status = 0;
  // The built folder is made absolute from the working folder because CMake runs with the
  // project's folder as its working folder, where a bare "Built" would resolve elsewhere. A failed
  // configure stops the loop, so the build step never runs on a broken tree.
  for (const std::vector<std::string>& command : BuildCommands(folder, WorkingFolder() / builtFolderName)) {
    status = run(command, folder);
    if (status != 0) break;
  }
  if (status != 0) {
    Debug::ShowErrorReport(msg::compileFailed, msg::toolsCaption);
    return false;
  }
  PrintSuccess(msg::compiledSuccessfully);
  return true;
}

void CopyDlls(const std::string& sourceFolder, const std::string& destinationPrefix) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(sourceFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::size_t dot = name.rfind('.');
    // The text after the last dot must be exactly "so": "a.so" is copied, "libx.so.1" and a name
    // without a dot are not.
    if (dot != std::string::npos && name.compare(dot + 1, std::string::npos, libraryExtension) == 0 &&
        it->is_regular_file(ec))
      files.push_back(it->path());
  }
  // Copies go in name order, and the first failure ends the copying, so the files after it are
  // left alone.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string destination = destinationPrefix + file.filename().string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      PrintError(msg::failedToOpenPrefix + file.string() + msg::failedToOpenSuffix);
      return;
    }
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out) {
      PrintError(msg::failedToOpenPrefix + destination + msg::failedToOpenSuffix);
      return;
    }
    std::vector<char> buffer(64 * 1024);
    // A last partial chunk makes read fail but leaves gcount above zero, so it is still written;
    // the next read with gcount 0 ends the loop. Example: a 70 KB file copies as 64 KB, then 6 KB.
    while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
      if (!out.write(buffer.data(), in.gcount())) break;
    out.close();
    // The loop always ends with eof and fail set on `in`, so only bad() marks a real read error
    // there; `out` fails on a short write or a failed close.
    if (in.bad() || out.fail()) {
      PrintError(msg::copyFailedPrefix + file.string() + msg::copyFailedInfix + destination + msg::copyFailedSuffix);
      return;
    }
  }
}

bool IsValidFileName(const std::string& name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  // The length 11 keeps the trailing NUL byte in the set; built from the plain literal, the string
  // would stop before it.
  return name.find_first_of(std::string("\\/:*?\"<>|.\0", 11)) == std::string::npos;
}

void PackFolderPrompt() { PackFolderPrompt(Console{}); }

void PackFolderPrompt(const Console& console) {
  std::string answer;
  fs::path folder;
  for (;;) {
    if (!Ask(console, msg::folderPrompt, answer)) return;
    Out(console) << "\n";
    std::error_code ec;
    // A relative answer is resolved against the current working folder; the resolved path is
    // echoed before it is checked.
    folder = fs::absolute(answer, ec);
    PrintSuccess(folder.string());
    // A NUL byte would cut the path short at the operating system.
    if (answer.find('\0') == std::string::npos && fs::is_directory(folder, ec)) break;
    PrintError(msg::invalidPath);
  }
  std::string name;
  for (;;) {
    if (!Ask(console, msg::namePrompt, name)) return;
    Out(console) << "\n";
    if (IsValidFileName(name)) break;
    PrintError(msg::invalidFileName);
  }
  // The name may hold no '.', so ".brelk" is its only extension.
  const std::string output = std::string(builtFolderName) + "/" + name + ".brelk";
  MakeBuiltFolder();
  if (ResourcePacker::Pack(output, folder)) PrintSuccess(msg::savedAsPrefix + output);
}

void ShowMenu() { ShowMenu(Console{}); }

void ShowMenu(const Console& console) {
  const std::vector<Project> projects = FindProjects(WorkingFolder());
  Print(msg::chooseProject);
  for (std::size_t k = 0; k < projects.size(); ++k) {
    // Shows the last folder name and the project file, e.g. "Kart/CMakeLists.txt".
    const std::string relative = fs::path(WithoutTrailingSeparators(projects[k].folder)).filename().string();
    Print("[" + std::to_string(k + 1) + "] " + relative + "/" + projects[k].solution);
  }
  // The pack entry is numbered one past the projects, so with no projects it is choice 1.
  const long long packChoice = static_cast<long long>(projects.size()) + 1;
  Print("[" + std::to_string(packChoice) + msg::packFolderChoice);

  long long choice = 0;
  std::string answer;
  while (choice < 1 || choice > packChoice) {
    if (!Ask(console, msg::choicePrompt, answer)) return;
    // An unparsable answer becomes 0, and like any number outside 1 to packChoice it makes the
    // loop ask again.
    choice = platform::ParseInteger(answer).value_or(0);
  }

  if (choice == packChoice) {
    PackFolderPrompt(console);
  } else {
    // The loop above guarantees 1 <= choice <= projects.size() here.
    const Project& project = projects[std::size_t(choice - 1)];
    PrintSuccess(msg::buildingProject);
    // A failed build returns at once, skipping the packing, the copying and the closing wait for
    // Enter.
    if (!CompileScripts(project.folder, project.solution, RunnerOf(console))) return;
    PrintSuccess(msg::packingResources);
    MakeBuiltFolder();
    ResourcePacker::Pack(fs::path(builtFolderName) / "resources.brelk", fs::path(project.folder) / resourcesFolderName);
    // The libraries are taken from the project's script build folder and copied into "Built/".
    CopyDlls((fs::path(project.folder) / Zel::scriptBuildFolder).string(), std::string(builtFolderName) + "/");
  }
  // Keeps the results on screen until one more line is read; at end of input getline just fails
  // and the menu returns.
  std::getline(In(console), answer); // the user presses Enter
}

} // namespace zel::ProjectBuilder
