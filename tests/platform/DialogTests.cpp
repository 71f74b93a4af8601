#include "Engine/platform/Dialogs.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using zel::FileDialogFilter;
using zel::platform::MakeFileDialogRequest;

TEST(Dialogs, FilterPatterns) {
  auto request = MakeFileDialogRequest("/tmp", "Pick", {{false, "Images", {".png", "*.jpg"}}, {false, "All", {}}});
  EXPECT_FALSE(request.pickFolders);
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].pattern, "*.png;*.jpg");
  EXPECT_EQ(request.filters[1].pattern, "*.*");
}

TEST(Dialogs, FirstFolderFilterMakesAFolderChooser) {
  auto request = MakeFileDialogRequest({}, "Select", {{false, "Text", {"txt"}}, {true, "", {}}, {false, "X", {"x"}}});
  EXPECT_TRUE(request.pickFolders);
  EXPECT_TRUE(request.filters.empty());
  request = MakeFileDialogRequest({}, "Select", {{true, "", {}}, {false, "X", {"x"}}});
  EXPECT_TRUE(request.pickFolders);
  EXPECT_TRUE(request.filters.empty());
}

TEST(Dialogs, ZenityArgumentVectors) {
  using V = std::vector<std::string>;
  EXPECT_EQ(zel::platform::ZenityErrorArguments("a <b> & 'c'", "ZelEngine : Crash"),
            (V{"zenity", "--error", "--no-markup", "--title=ZelEngine : Crash", "--text=a <b> & 'c'"}));

  auto files = MakeFileDialogRequest("/games/rw", "Open room", {{false, "Rooms", {"txt"}}});
  EXPECT_EQ(zel::platform::ZenityFileArguments(files),
            (V{"zenity", "--file-selection", "--title=Open room", "--filename=/games/rw/", "--file-filter=Rooms | *.txt"}));

  auto folder = MakeFileDialogRequest({}, "Select Rain World .exe folder", {{true, "", {}}});
  EXPECT_EQ(zel::platform::ZenityFileArguments(folder),
            (V{"zenity", "--file-selection", "--directory", "--title=Select Rain World .exe folder"}));
}

TEST(Dialogs, ScriptedBackendRecordsAndAnswersInOrder) {
  auto& d = zel::test::Dialogs();
  d.answers = {"/first", "/second"};
  zel::ShowErrorMessageBox("text", "caption");
  EXPECT_EQ(zel::OpenFileDialog({}, "one", {}), "/first");
  EXPECT_EQ(zel::OpenFileDialog({}, "two", {}), "/second");
  EXPECT_EQ(zel::OpenFileDialog({}, "three", {}), "");
  ASSERT_EQ(d.errorBoxes.size(), 1u);
  EXPECT_EQ(d.errorBoxes[0].caption, "caption");
  ASSERT_EQ(d.fileRequests.size(), 3u);
  EXPECT_EQ(d.fileRequests[2].title, "three");
}

TEST(Dialogs, DefaultBackendWithoutADisplayNeverBlocks) {
  zel::platform::SetDialogBackend(nullptr);
  const char* display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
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
