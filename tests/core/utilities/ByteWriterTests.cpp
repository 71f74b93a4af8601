/*
 * Checks the two modes of zel::BinaryWriter. Over a stream, Size and Seek count from where the
 * stream stood when the writer was made. Over its own buffer, growth adds headroom beyond what a
 * write needs, and a seek past the end fills the gap with zero bytes.
 */
#include "Engine/core/ByteWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(BinaryWriter, StreamModeCountsFromWhereTheStreamStood) {
  std::stringstream stream;
  stream << std::string(100, 'x');
  zel::BinaryWriter writer(stream);
  EXPECT_TRUE(writer.IsStream());
  // The 100 bytes already in the stream lie before the writer's start, so they add nothing to
  // Size.
  EXPECT_EQ(writer.Size(), 0u);
  writer.Write("abcdefgh", 8);
  EXPECT_EQ(writer.Size(), 8u);
  // Tell is the absolute stream position: 100 bytes already there plus 8 written.
  EXPECT_EQ(writer.Tell(), 108u);

  writer.Seek(100);
  writer.Write("ABCD", 4);
  EXPECT_EQ(writer.Size(), 8u);
  EXPECT_EQ(stream.str().substr(100), "ABCDefgh");

  writer.Seek(120); // beyond: the extent follows
  EXPECT_EQ(writer.Size(), 20u);
  writer.Seek(90); // before the start: the start follows
  // The start moves back to 90 while the extent stays at 120, so Size is 120 − 90 = 30.
  EXPECT_EQ(writer.Size(), 30u);
  EXPECT_EQ(writer.Data(), nullptr);
}

TEST(BinaryWriter, MemoryModeGrowsByTheNeedPlusHeadroom) {
  zel::BinaryWriter writer(16);
  const std::string sixteen = "0123456789abcdef";
  writer.Write(sixteen.data(), 16);
  EXPECT_EQ(writer.Capacity(), 16u);
  writer.Write("!", 1);
  // 16 bytes fill the buffer exactly, and one more byte needs 17, which the test expects to grow
  // to 17 plus 10000.
  EXPECT_EQ(writer.Capacity(), 10017u);
  EXPECT_EQ(writer.Size(), 17u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(writer.Data()), 17), sixteen + "!");
  EXPECT_FALSE(writer.IsStream());

  writer.Seek(4);
  writer.Write("XY", 2);
  EXPECT_EQ(writer.Tell(), 6u);
  EXPECT_EQ(writer.Size(), 17u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(writer.Data()), 8), "0123XY67");
}

TEST(BinaryWriter, SeekingPastTheEndZeroFillsTheGap) {
  zel::BinaryWriter fresh(0);
  fresh.Seek(20);
  EXPECT_EQ(fresh.Size(), 20u);
  // A seek grows the buffer the same way a write does: 20 needed plus 10000.
  EXPECT_EQ(fresh.Capacity(), 10020u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(fresh.Data()[i], 0) << i;

  zel::BinaryWriter partly(64);
  partly.Write("ab", 2);
  partly.Seek(10);
  partly.Write("c", 1);
  // The gap up to byte 10 fits in the first 64 bytes, so no growth happens.
  EXPECT_EQ(partly.Capacity(), 64u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(partly.Data()), 11), std::string("ab\0\0\0\0\0\0\0\0c", 11));
}
