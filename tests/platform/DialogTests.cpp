/*
 * Tests the platform dialog layer, which works in two steps. MakeFileDialogRequest turns a filter
 * list into a request, and the Zenity argument builders turn requests and error boxes into zenity
 * command lines. OpenFileDialog and ShowErrorMessageBox go through whichever backend
 * SetDialogBackend installed, and nullptr there selects the default one. Tests that switch to the
 * default backend put the harness's scripted backend back afterwards, so later tests run on it
 * again. Environment changes go through ScopedEnvironment, except in the no-display test, which
 * restores DISPLAY itself.
 */
#include "Engine/platform/Dialogs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using zel::FileDialogFilter;
using zel::platform::MakeFileDialogRequest;

TEST(Dialogs, FilterPatterns) {
  // Each pattern gets a leading "*" whether or not it was given: ".png" becomes "*.png" and
  // "*.jpg" stays. Patterns are joined with ";", and an empty extension list gives "*.*".
  auto request = MakeFileDialogRequest("/tmp", "Pick", {{false, "Images", {".png", "*.jpg"}}, {false, "All", {}}});
  EXPECT_FALSE(request.pickFolders);
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].pattern, "*.png;*.jpg");
  EXPECT_EQ(request.filters[1].pattern, "*.*");
}

TEST(Dialogs, FirstFolderFilterMakesAFolderChooser) {
  // A folder filter makes a folder chooser and drops every filter, whether it sits second (here)
  // or first (below).
  auto request = MakeFileDialogRequest({}, "Select", {{false, "Text", {"txt"}}, {true, "", {}}, {false, "X", {"x"}}});
  EXPECT_TRUE(request.pickFolders);
  EXPECT_TRUE(request.filters.empty());
  request = MakeFileDialogRequest({}, "Select", {{true, "", {}}, {false, "X", {"x"}}});
  EXPECT_TRUE(request.pickFolders);
  EXPECT_TRUE(request.filters.empty());
}

TEST(Dialogs, ZenityArgumentVectors) {
  using V = std::vector<std::string>;
  // With --no-markup, zenity shows "<", "&" and quotes literally, so the text is passed through
  // without escaping.
  EXPECT_EQ(zel::platform::ZenityErrorArguments("a <b> & 'c'", "ZelEngine : Crash"),
            (V{"zenity", "--error", "--no-markup", "--title=ZelEngine : Crash", "--text=a <b> & 'c'"}));

  auto files = MakeFileDialogRequest("/games/rw", "Open room", {{false, "Rooms", {"txt"}}});
  // The default folder gains a trailing "/", and each bare extension becomes "*.txt" after the
  // filter name and " | ".
  EXPECT_EQ(zel::platform::ZenityFileArguments(files),
            (V{"zenity", "--file-selection", "--title=Open room", "--filename=/games/rw/", "--file-filter=Rooms | *.txt"}));

}

using zel::test::ScopedEnvironment;

// Without a default folder zenity would open its "Recent" list, empty on a
// first run: every chooser starts in the home folder instead.
TEST(Dialogs, ChoosersWithoutADefaultFolderStartInTheHomeFolder) {
  using V = std::vector<std::string>;
  ScopedEnvironment env;
  // HOME with or without a trailing slash yields exactly one slash in --filename.
  for (const char* home : {"/home/tester", "/home/tester/"}) {
    SCOPED_TRACE(home);
    env.Set("HOME", home);
    auto folder = MakeFileDialogRequest({}, "Select Rain World .exe folder", {{true, "", {}}});
    EXPECT_EQ(zel::platform::ZenityFileArguments(folder),
              (V{"zenity", "--file-selection", "--directory", "--title=Select Rain World .exe folder",
                 "--filename=/home/tester/"}));
    auto files = MakeFileDialogRequest({}, "Open Room", {{false, "Room Images", {"png", "jpg"}}});
    EXPECT_EQ(zel::platform::ZenityFileArguments(files),
              (V{"zenity", "--file-selection", "--title=Open Room", "--filename=/home/tester/",
                 "--file-filter=Room Images | *.png *.jpg"}));
  }
  // A default folder given is kept.
  auto given = MakeFileDialogRequest("/games/rw", "Open Room", {});
  // Index 3 holds --filename because a file chooser has no --directory argument before the title.
  EXPECT_EQ(zel::platform::ZenityFileArguments(given)[3], "--filename=/games/rw/");
}

// zenity on a desktop without a session bus writes warnings on standard error
// after its answer: the answer is what it wrote on standard output.
TEST(Dialogs, TheChooserAnswerIsZenitysStandardOutputAlone) {
  zel::test::TempFolder bin;
  const std::filesystem::path arguments = bin.Path() / "arguments.txt";
  {
    // The fake zenity found first on PATH records its arguments one per line, answers on stdout,
    // then writes a warning on stderr.
    std::ofstream script(bin.Path() / "zenity");
    script << "#!/bin/sh\n"
           << "printf '%s\\n' \"$@\" > '" << arguments.string() << "'\n"
           << "echo '/games/Rain World'\n"
           << "echo '(zenity:4242): dconf-WARNING **: 12:00:00.000: failed to commit changes to dconf' >&2\n";
  }
  std::filesystem::permissions(bin.Path() / "zenity", std::filesystem::perms::owner_all);
  ScopedEnvironment env;
  env.Set("PATH", (bin.Path().string() + ":" + std::getenv("PATH")).c_str());
  env.Set("DISPLAY", ":99");
  env.Set("ZEL_HEADLESS_DIALOGS", nullptr);
  env.Set("HOME", "/home/tester");
  zel::platform::SetDialogBackend(nullptr);
  ::testing::internal::CaptureStderr();
  const std::filesystem::path chosen = zel::OpenFileDialog({}, "Select Rain World .exe folder", {{true, "", {}}});
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The scripted backend is restored before the checks, so later tests run on it again.
  zel::platform::SetDialogBackend(&zel::test::Dialogs());
  EXPECT_EQ(chosen, "/games/Rain World");
  EXPECT_NE(err.find("dconf-WARNING"), std::string::npos) << err;
  std::ifstream in(arguments);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The leading "zenity" is absent because "$@" holds only the arguments, not the program name.
  EXPECT_EQ(all, "--file-selection\n--directory\n--title=Select Rain World .exe folder\n--filename=/home/tester/\n");
}

TEST(Dialogs, ScriptedBackendRecordsAndAnswersInOrder) {
  auto& d = zel::test::Dialogs();
  // Answers are used in order, and once they run out a dialog returns an empty path, as the third
  // call shows.
  d.answers = {"/first", "/second"};
  zel::ShowErrorMessageBox("text", "caption");
  EXPECT_EQ(zel::OpenFileDialog({}, "one", {}), "/first");
  EXPECT_EQ(zel::OpenFileDialog({}, "two", {}), "/second");
  EXPECT_EQ(zel::OpenFileDialog({}, "three", {}), "");
  ASSERT_EQ(d.errorBoxes.size(), 1u);
  EXPECT_EQ(d.errorBoxes[0].caption, "caption");
  // Every file request is recorded, including the one that got no answer.
  ASSERT_EQ(d.fileRequests.size(), 3u);
  EXPECT_EQ(d.fileRequests[2].title, "three");
}

TEST(Dialogs, DefaultBackendWithoutADisplayNeverBlocks) {
  zel::platform::SetDialogBackend(nullptr);
  const char* display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
  // Without DISPLAY or WAYLAND_DISPLAY, the default backend writes the box and the chooser's title
  // to stderr and returns an empty path instead of waiting on a window.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ::testing::internal::CaptureStderr();
  zel::ShowErrorMessageBox("the text", "the caption");
  auto chosen = zel::OpenFileDialog({}, "the title", {});
  std::string err = ::testing::internal::GetCapturedStderr();
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  zel::platform::SetDialogBackend(&zel::test::Dialogs());
  EXPECT_TRUE(chosen.empty());
  EXPECT_NE(err.find("[the caption] the text"), std::string::npos);
  EXPECT_NE(err.find("the title"), std::string::npos);
}
