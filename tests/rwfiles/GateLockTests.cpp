// Gate-lock files: reading, name flipping, merging with the blacklist, lookup
// and the merge block.
#include "RwTestSupport.h"

#include "rwfiles/GateLocks.h"

namespace nuv {
namespace {

namespace fs = std::filesystem;

struct GateLockFixture : testing::Test {
  zel::test::TempFolder dir;
  void SetUp() override { GateFlipBlacklist.clear(); }
  void TearDown() override { GateFlipBlacklist.clear(); }
  fs::path File(const std::string& name, const std::string& text) {
    test::WriteText(dir.Path() / name, text);
    return dir.Path() / name;
  }
};

TEST_F(GateLockFixture, ReadsEntries) {
  test::StdoutCapture out;
  std::vector<GateLock> locks = GateLocks::Read(File(
      "locks.txt", "[MERGE]\r\nGATE_SU_DS : 2 : 1\r\n\r\n  \nGATE_SU_DS:2:1:X : Y\nGATE_A_B : two : 1\nGATE_C_D\n"
                   "G ATE_E_F : 3\n[ENDMERGE]\n"));
  ASSERT_EQ(locks.size(), 5u); // blank lines are no gates
  EXPECT_EQ(locks[0].name, "GATE_SU_DS");
  EXPECT_EQ(locks[0].karmaA, 2);
  EXPECT_EQ(locks[0].karmaB, 1);
  EXPECT_EQ(locks[0].rest, "");
  EXPECT_FALSE(locks[0].merged);
  EXPECT_EQ(locks[1].rest, "Y");
  EXPECT_EQ(locks[2].karmaA, 1);
  EXPECT_EQ(out.Text(), "[ Failed to parse gate lock karma requirement to int. defaulting to 1 ]\n");
  EXPECT_EQ(locks[3].karmaA, 0);
  EXPECT_EQ(locks[3].karmaB, 0);
  EXPECT_EQ(locks[4].name, "GATE_E_F");
  EXPECT_EQ(locks[4].karmaA, 3);
  EXPECT_TRUE(GateLocks::Read(dir.Path() / "missing.txt").empty());
  EXPECT_TRUE(GateLocks::Read(dir.Path()).empty());
}

TEST(FlipGateName, SwapsTheRegions) {
  const std::pair<const char*, const char*> cases[] = {
      {"GATE_SU_DS", "GATE_DS_SU"}, {"GATE__SU_DS", "GATE_DS_SU"}, {"GATE_A_B_C", "GATE_B_A"}};
  for (auto [in, out] : cases) EXPECT_EQ(FlipGateName(in), out);
  test::StdoutCapture capture;
  EXPECT_EQ(FlipGateName("GATE_X"), "GATE_X");
  EXPECT_EQ(capture.Text(), std::string("[ Failed to flip gate name for 'GATE_X']\n"));
}

TEST_F(GateLockFixture, MergesUnderFlippedNamesUnlessBlacklisted) {
  fs::path base = File("base.txt", "GATE_SU_DS : 1 : 2\nGATE_HI_CC : 3 : 3\nGATE_UW_SS : 1 : 1\nGATE_SS_UW : 2 : 2\n");
  fs::path mod = File("mod.txt", "[MERGE]\nGATE_DS_SU : 3 : 4\nGATE_SS_UW : 5 : 5 : x\nGATE_NEW_ONE : 1 : 1\n[ENDMERGE]\n");
  GateLocks locks;
  locks.Merge(base, mod);
  EXPECT_TRUE(locks.hasLocks);
  // GATE_UW_SS and GATE_SS_UW name each other: both are blacklisted from flipping.
  EXPECT_EQ(GateFlipBlacklist, (std::set<std::string>{"gate_uw_ss", "gate_ss_uw"}));
  EXPECT_TRUE(IsFlipBlacklisted("GATE_UW_SS", false));
  {
    test::StdoutCapture out;
    EXPECT_TRUE(IsFlipBlacklisted("gate_ss_uw", true));
    EXPECT_EQ(out.Text(), std::string("[ gate_ss_uw is blacklisted from having its gate name flipped.  required karma symbol on map will be inverted, visual only ]\n"));
  }
  ASSERT_EQ(locks.locks.size(), 5u);
  EXPECT_EQ(locks.locks[0].name, "GATE_DS_SU"); // matched under the flipped name, fields taken over
  EXPECT_EQ(locks.locks[0].karmaA, 3);
  EXPECT_TRUE(locks.locks[0].merged);
  EXPECT_FALSE(locks.locks[2].merged); // GATE_UW_SS is not matched by GATE_SS_UW
  EXPECT_EQ(locks.locks[3].rest, "x");
  EXPECT_TRUE(locks.locks[3].merged);
  EXPECT_EQ(locks.locks[4].name, "GATE_NEW_ONE");
  EXPECT_FALSE(locks.locks[4].merged);

  ASSERT_NE(locks.Find("gate_ds_su"), nullptr);
  EXPECT_EQ(locks.Find("gate_ds_su")->karmaB, 4);
  EXPECT_EQ(locks.Find("GATE_XX_YY"), nullptr);

  locks.Write(dir.Path() / "out.txt");
  EXPECT_EQ(test::ReadText(dir.Path() / "out.txt"), "[MERGE]\nGATE_DS_SU : 3 : 4\nGATE_SS_UW : 5 : 5 : x\n[ENDMERGE]\n");
}

// Mods' merge files mark added gates with "[ADD]": found and merged under the
// bare name, written back with the marker.
TEST_F(GateLockFixture, AddMarkerIsKeptApartFromTheName) {
  fs::path base = File("base.txt", "GATE_TS_TX : 1 : 1\nGATE_A_B : 2 : 2\n");
  fs::path mod = File("mod.txt", "[MERGE]\n[ADD]GATE_TX_TS : 1 : 2\n[ADD] GATE_A_B : 4 : 4\n[ENDMERGE]\n");
  std::vector<GateLock> read = GateLocks::Read(mod);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "GATE_TX_TS");
  EXPECT_TRUE(read[0].addMarker);
  GateLocks locks;
  locks.Merge(base, mod);
  ASSERT_EQ(locks.locks.size(), 2u);
  ASSERT_NE(locks.Find("GATE_TX_TS"), nullptr);
  EXPECT_EQ(locks.Find("GATE_TX_TS")->karmaB, 2);
  EXPECT_EQ(locks.Find("gate_a_b")->karmaA, 4);
  locks.Write(dir.Path() / "out.txt");
  EXPECT_EQ(test::ReadText(dir.Path() / "out.txt"),
            "[MERGE]\n[ADD]GATE_TX_TS : 1 : 2\n[ADD]GATE_A_B : 4 : 4\n[ENDMERGE]\n");
}

// Repeated gates used to add one blacklist entry per matching pair, kept
// across merges: thousands of lines took minutes and gigabytes.
TEST_F(GateLockFixture, BlacklistHoldsEachNameOnceAndStartsAfreshPerMerge) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "GATE_A_B : 1 : 1\nGATE_B_A : 2 : 2\n";
  fs::path repeated = File("repeated.txt", text);
  GateLocks locks;
  locks.Merge(repeated, repeated);
  EXPECT_EQ(GateFlipBlacklist, (std::set<std::string>{"gate_a_b", "gate_b_a"}));
  EXPECT_EQ(locks.locks.size(), 6000u);

  locks.Merge(File("base.txt", "GATE_C_D : 1 : 1\n"), File("mod.txt", "GATE_D_C : 3 : 3\n"));
  EXPECT_TRUE(GateFlipBlacklist.empty());
  ASSERT_EQ(locks.locks.size(), 1u);
  EXPECT_EQ(locks.locks[0].name, "GATE_D_C");

  // A name that flips onto itself is blacklisted only beside another entry of that name.
  locks.Merge(File("self.txt", "GATE_X_X : 1 : 1\n"), dir.Path() / "none.txt");
  EXPECT_TRUE(GateFlipBlacklist.empty());
  locks.Merge(File("self2.txt", "GATE_X_X : 1 : 1\nGATE_X_X : 2 : 2\n"), dir.Path() / "none.txt");
  EXPECT_EQ(GateFlipBlacklist, (std::set<std::string>{"gate_x_x"}));
}

TEST_F(GateLockFixture, NothingToMergeWritesNothing) {
  GateLocks locks;
  locks.Merge(dir.Path() / "none.txt", File("blank.txt", "\n\n[MERGE]\n[ENDMERGE]\n"));
  EXPECT_FALSE(locks.hasLocks);
  locks.Write(dir.Path() / "out.txt");
  EXPECT_FALSE(fs::exists(dir.Path() / "out.txt"));
}

TEST_F(GateLockFixture, LowerCaseEntriesAreNeverFound) {
  GateLocks locks;
  locks.Merge(File("base.txt", "gate_a_b : 1 : 1\n"), dir.Path() / "none.txt");
  EXPECT_EQ(locks.Find("gate_a_b"), nullptr);
}

} // namespace
} // namespace nuv
