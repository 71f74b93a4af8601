// The project tools: the menu dialogue over string streams (listing, answers
// asked again, end of input), the folder prompt, pack names, CMake exit
// statuses through a fake runner, argument vectors through a stand-in "cmake"
// on PATH, a real CMake build of a one-file shared library, and the library
// copy.
#include "Engine/assets/ProjectBuilder.h"
#include "Engine/assets/pack/Resources.h"
#include "Engine/core/Zel.h"
#include "tests/assets/pack/PackTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace zel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Returns text repeated the given number of times, or an empty string when times is zero or
// negative.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

// Runs the tools in a working folder of the test's own, with the answers
// given as text and the prompts collected.
class ProjectTools : public ::testing::Test {
protected:
  // Members are initialised before this body runs, so the private saved fields capture the
  // original working folder and globals before current_path moves into the test's folder. Relative
  // paths the tools use, such as Built, then land inside the temporary folder.
  ProjectTools() {
    BecomeMainThread();
    Dialogs().errorBoxes.clear();
    fs::current_path(folder.Path());
  }
  // The working folder is restored in the body, which runs before the members are destroyed, so
  // the TempFolder is no longer current when it is removed. The globals that ReadPackEntry and
  // packing change are restored too.
  ~ProjectTools() override {
    fs::current_path(savedWorkingFolder);
    Zel::resourcesPath = savedPackPath;
    Zel::dataFolder = savedDataFolder; // the pack builder sets it
  }

  fs::path Work() const { return folder.Path(); }

  // The CMakeLists.txt makes the folder count as a project in the menu, and the Resources file
  // gives packing something to store.
  void MakeProject(const std::string& name) {
    WriteWholeFile(Work() / name / "CMakeLists.txt", "project(" + name + ")\n");
    WriteWholeFile(Work() / name / "Resources" / "hello.txt", "hello");
  }

  // The menu with `answers` on its input; the runner records every command.
  void RunMenu(const std::string& answers) {
    std::istringstream in(answers);
    // The fake runner records each command and its folder, then returns the next queued status.
    // With statuses {1}, the first command gets 1 and any later command gets 0.
    ProjectBuilder::Console console{.in = &in, .out = &prompts, .run = [this](const auto& argv, const fs::path& dir) {
                                      commands.push_back(argv);
                                      folders.push_back(dir);
                                      const int status = statuses.empty() ? 0 : statuses.front();
                                      if (!statuses.empty()) statuses.erase(statuses.begin());
                                      return status;
                                    }};
    ProjectBuilder::ShowMenu(console);
  }

  // Reads an entry of a pack through the engine's reader.
  std::string ReadPackEntry(const fs::path& pack, const std::string& entry) {
    // This points the engine's reader at the pack. The fixture's destructor puts the old path
    // back.
    Zel::resourcesPath = pack;
    return Resources::Load_Text(entry);
  }

  TempFolder folder;
  LogCapture log;
  std::ostringstream prompts;
  std::vector<int> statuses; // exit statuses the fake runner gives, in order (then 0)
  std::vector<std::vector<std::string>> commands;
  std::vector<fs::path> folders;

private:
  // These are declared after every public member, so they are initialised last, but still before
  // the constructor body changes the folder.
  fs::path savedWorkingFolder = fs::current_path();
  fs::path savedPackPath = Zel::resourcesPath;
  fs::path savedDataFolder = Zel::dataFolder;
};

// A folder without CMakeLists.txt is not a project, so the only choice is packing, numbered 1.
// Empty input means a single prompt meets end of input.
TEST_F(ProjectTools, WithoutProjectsOnlyPackingIsOffered) {
  fs::create_directories(Work() / "NotAProject");
  RunMenu("");
  EXPECT_THAT(log.Text(), HasSubstr("==== Choose a Project ===="));
  EXPECT_THAT(log.Text(), HasSubstr("[1] Pack a folder as .brelk"));
  EXPECT_THAT(log.Text(), Not(HasSubstr("[2]")));
  EXPECT_EQ(prompts.str(), ">:"); // the end of input ends the menu
}

// Beta is created before Alpha, yet Alpha is listed first, so projects are numbered by name and
// the packing choice comes after them.
TEST_F(ProjectTools, ListsFoldersWithACMakeProjectByName) {
  MakeProject("Beta");
  MakeProject("Alpha");
  fs::create_directories(Work() / "Plain");
  WriteWholeFile(Work() / "CMakeLists.txt", "project(Top)\n"); // the working folder itself is no project
  RunMenu("");
  const std::string text = log.Text();
  const std::size_t alpha = text.find("[1] Alpha/CMakeLists.txt");
  const std::size_t beta = text.find("[2] Beta/CMakeLists.txt");
  const std::size_t pack = text.find("[3] Pack a folder as .brelk");
  ASSERT_NE(alpha, std::string::npos);
  ASSERT_NE(beta, std::string::npos);
  ASSERT_NE(pack, std::string::npos);
  EXPECT_LT(alpha, beta);
  EXPECT_LT(beta, pack);
  EXPECT_THAT(text, Not(HasSubstr("Plain")));
}

TEST_F(ProjectTools, InvalidChoicesAreAskedAgain) {
  MakeProject("Game"); // choices 1 (the project) and 2 (packing)
  RunMenu("0\n3\nabc\n\n-1\n 3\n");
  EXPECT_EQ(prompts.str(), Repeat(">:", 7));
  EXPECT_TRUE(commands.empty());
  EXPECT_THAT(log.Text(), Not(HasSubstr("==== Building Project ====")));
  EXPECT_THAT(log.Text(), Not(HasSubstr("relativeFolderPath")));
}

// Input trace: 1 picks packing, "missing" is refused, "res" is accepted, "game.brelk" and " game"
// are refused, and "game" is accepted. That accounts for two folder prompts and three name
// prompts, and the pack is written to Built/game.brelk.
TEST_F(ProjectTools, PacksAFolderUnderTheTypedName) {
  WriteWholeFile(Work() / "res" / "a.txt", "packed text");
  RunMenu("1\nmissing\nres\ngame.brelk\n game\ngame\n\n");

  EXPECT_EQ(prompts.str(), ">:relativeFolderPath: \nrelativeFolderPath: \nname ____(.brelk): \nname ____(.brelk): \n"
                           "name ____(.brelk): \n");
  const std::string text = log.Text();
  EXPECT_THAT(text, HasSubstr((Work() / "missing").string()));
  EXPECT_THAT(text, HasSubstr("Invalid path, make sure it's relative!"));
  EXPECT_THAT(text, HasSubstr((Work() / "res").string()));
  EXPECT_THAT(text, HasSubstr("Invalid file name"));
  EXPECT_THAT(text, HasSubstr("Resources packed successfully! Yay!!"));
  EXPECT_THAT(text, HasSubstr("Brelk file saved as Built/game.brelk"));
  EXPECT_EQ(ReadPackEntry(Work() / "Built" / "game.brelk", "a.txt"), "packed text");
}

// A regular file named Built takes the place of the output folder, so the pack write fails.
// Neither the success line nor the saved line may appear.
TEST_F(ProjectTools, NoSavedLineWhenThePackWasNotWritten) {
  WriteWholeFile(Work() / "res" / "a.txt", "x");
  WriteWholeFile(Work() / "Built", "a file where the output folder belongs");
  RunMenu("1\nres\ngame\n\n");
  EXPECT_THAT(log.Text(), HasSubstr("There was an issue writing to the file.  Please don't cry"));
  EXPECT_THAT(log.Text(), Not(HasSubstr("Brelk file saved as")));
  EXPECT_THAT(log.Text(), Not(HasSubstr("Resources packed successfully! Yay!!")));
}

// Input ends at the name prompt, which is left without a newline, and nothing is written.
TEST_F(ProjectTools, EndOfInputEndsTheFolderPrompt) {
  fs::create_directories(Work() / "res");
  RunMenu("1\nres\n");
  EXPECT_EQ(prompts.str(), ">:relativeFolderPath: \nname ____(.brelk): ");
  EXPECT_FALSE(fs::exists(Work() / "Built"));
}

// Rejected names include those with path separators, a drive colon, wildcards, quotes, angle
// brackets, a pipe, leading or trailing spaces, or an embedded NUL. The NUL case is built with an
// explicit length of 5 because a plain literal would end at the NUL.
TEST(ProjectToolsNames, IsValidFileName) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"game", true},   {"my game", true},     {"Game_2-final", true},
      {"", false},      {"game.brelk", false}, {"a/b", false},
      {"a\\b", false},  {"c:", false},         {"a*", false},
      {"a?", false},    {"a\"b", false},       {"<a", false},
      {"a>", false},    {"a|b", false},        {" game", false},
      {"game ", false}, {" ", false},          {std::string("ga\0me", 5), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProjectBuilder::IsValidFileName(c.name), c.valid) << "name: '" << c.name << "'";
}

// The build's exit statuses decide whether the project is packed.
TEST_F(ProjectTools, BuildStatusesDecideWhatFollows) {
  // runs is the number of runner calls. A nonzero configure status stops before the build command,
  // so it leaves one call instead of two.
  const struct {
    std::vector<int> statuses; // configure, build
    std::size_t runs;
    bool built;
  } cases[] = {
      {{0, 0}, 2, true},
      {{1}, 1, false},    // configure failed
      {{0, 2}, 2, false}, // build failed
      {{-1}, 1, false},   // cmake could not be started
  };
  MakeProject("Game");
  // The fixture is shared by every case, so the commands, log, boxes and Built folder are reset
  // each time. Statuses are refilled for each case.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.statuses));
    statuses = c.statuses;
    commands.clear();
    log.Clear();
    Dialogs().errorBoxes.clear();
    fs::remove_all(Work() / "Built");
    RunMenu("1\n\n");

    EXPECT_EQ(commands.size(), c.runs);
    EXPECT_THAT(log.Text(), HasSubstr("==== Building Project ===="));
    EXPECT_THAT(log.Text(), HasSubstr("Compiling scripts..."));
    EXPECT_EQ(fs::exists(Work() / "Built" / "resources.brelk"), c.built);
    if (c.built) {
      EXPECT_THAT(log.Text(), HasSubstr("Program compiled successfully!"));
      EXPECT_THAT(log.Text(), HasSubstr("==== Packing Resources ===="));
      EXPECT_TRUE(Dialogs().errorBoxes.empty());
    } else {
      EXPECT_THAT(log.Text(), Not(HasSubstr("Program compiled successfully!")));
      EXPECT_THAT(log.Text(), Not(HasSubstr("==== Packing Resources ====")));
      ASSERT_EQ(Dialogs().errorBoxes.size(), 1u);
      EXPECT_EQ(Dialogs().errorBoxes[0].caption, "ZelEngine");
      EXPECT_THAT(Dialogs().errorBoxes[0].text,
                  HasSubstr("Program failed to compile.  One thing to check is make sure 'cmake' exists.  However the "
                            "issue is more likely with your project"));
    }
  }
}

// A stand-in "cmake" first on PATH records its working folder and arguments,
// one per line, so the test sees exactly what the build tool received.
TEST_F(ProjectTools, FolderNameReachesCMakeAsOneArgument) {
  // The quotes, ampersand and semicolon would split or run as separate commands if the arguments
  // passed through a shell.
  const std::string name = "Odd \"Name\" & x; y";
  MakeProject(name);
  const fs::path bin = Work() / "bin";
  const fs::path record = Work() / "cmake-calls.txt";
  // For every call, the script appends its working folder, then each argument on its own line,
  // then "--" as the end marker.
  WriteWholeFile(bin / "cmake", "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> '" +
                                    record.string() + "'\n");
  // owner_all includes execute permission, which the script needs to run as cmake.
  fs::permissions(bin / "cmake", fs::perms::owner_all);
  const std::string savedPath = std::getenv("PATH");
  // Putting bin first on PATH makes the script found before any installed cmake. PATH is restored
  // right after the menu returns.
  setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
  std::istringstream in("1\n\n");
  std::ostringstream out;
  // No run function is given, so the tools start the process themselves.
  ProjectBuilder::ShowMenu({.in = &in, .out = &out}); // the real runner
  setenv("PATH", savedPath.c_str(), 1);

  const std::string project = (Work() / name).string();
  const std::string built = (Work() / "Built").string();
  const std::string tree = built + "/.cmake/" + name;
  // The expected log holds two calls, both run from the project folder. Configure gets -S, -B
  // pointing at Built/.cmake/<name>, and output folders set to Built; build gets --build on the
  // same tree with --config Release.
  EXPECT_EQ(ReadWholeFile(record), project + "\n-S\n" + project + "\n-B\n" + tree +
                                       "\n-DCMAKE_BUILD_TYPE=Release\n-DCMAKE_LIBRARY_OUTPUT_DIRECTORY=" + built +
                                       "\n-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=" + built + "\n--\n" + project +
                                       "\n--build\n" + tree + "\n--config\nRelease\n--\n");
  EXPECT_FALSE(fs::exists(Work() / "x")); // nothing ran the text after '&' or ';'
  EXPECT_FALSE(fs::exists(Work() / name / "x"));
  // The script's last command succeeds, so both calls count as successful builds and packing
  // follows.
  EXPECT_EQ(ReadPackEntry(Work() / "Built" / "resources.brelk", "hello.txt"), "hello");
}

// A real CMake run of a one-file shared library.
TEST_F(ProjectTools, BuildsPacksAndCopiesARealCMakeProject) {
  // This needs a real cmake and a C++ compiler on PATH. LIBRARY_OUTPUT_DIRECTORY puts libgame.so
  // directly in Built.
  const fs::path game = Work() / "Game";
  WriteWholeFile(game / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.16)\nproject(Game CXX)\n"
                                          "add_library(game SHARED game.cpp)\n");
  WriteWholeFile(game / "game.cpp", "int GameAnswer() { return 42; }\n");
  WriteWholeFile(game / "Resources" / "level.txt", "level one");
  // Only the .so file from Include/DLL HELL/Release is copied. The readme beside it must not be.
  WriteWholeFile(game / "Include" / "DLL HELL" / "Release" / "libdep.so", "DEP LIBRARY");
  WriteWholeFile(game / "Include" / "DLL HELL" / "Release" / "readme.txt", "not a library");
  std::istringstream in("1\n\n");
  std::ostringstream out;
  ProjectBuilder::ShowMenu({.in = &in, .out = &out});

  EXPECT_THAT(log.Text(), HasSubstr("Program compiled successfully!"));
  EXPECT_TRUE(Dialogs().errorBoxes.empty());
  EXPECT_TRUE(fs::is_regular_file(Work() / "Built" / "libgame.so"));
  EXPECT_TRUE(fs::is_regular_file(Work() / "Built" / ".cmake" / "Game" / "CMakeCache.txt"));
  EXPECT_EQ(ReadPackEntry(Work() / "Built" / "resources.brelk", "level.txt"), "level one");
  EXPECT_EQ(ReadWholeFile(Work() / "Built" / "libdep.so"), "DEP LIBRARY");
  EXPECT_FALSE(fs::exists(Work() / "Built" / "readme.txt"));
}

TEST_F(ProjectTools, CopiesSharedLibrariesUntilOneFails) {
  const fs::path source = Work() / "libs";
  for (const char* name : {"liba.so", "libb.so", "libc.so", "libz.so.1", "notes.txt"})
    WriteWholeFile(source / name, name);
  // libb.so cannot be opened for writing because a folder of that name exists there. The copy
  // stops at that point, so libc.so and libz.so.1 are never written, and notes.txt is never
  // copied.
  fs::create_directories(Work() / "out" / "libb.so"); // a folder where libb.so would be written
  // The destination is a prefix joined directly to each file name, which is why the logged path is
  // 'out/libb.so'.
  ProjectBuilder::CopyDlls(source.string(), "out/");

  EXPECT_EQ(ReadWholeFile(Work() / "out" / "liba.so"), "liba.so");
  EXPECT_THAT(log.Text(), HasSubstr("Failed to open file 'out/libb.so'."));
  EXPECT_FALSE(fs::exists(Work() / "out" / "libc.so"));
  EXPECT_FALSE(fs::exists(Work() / "out" / "libz.so.1"));
  EXPECT_FALSE(fs::exists(Work() / "out" / "notes.txt"));
}

// With no source folder, nothing is logged and no destination folder is created.
TEST_F(ProjectTools, MissingLibraryFolderCopiesNothing) {
  ProjectBuilder::CopyDlls((Work() / "Game" / "Include" / "DLL HELL" / "Release").string(), "Built/");
  EXPECT_EQ(log.Text(), "");
  EXPECT_FALSE(fs::exists(Work() / "Built"));
}

} // namespace
} // namespace zel::test
