/*
 * Checks the byte-order mark that AppendSQLTraceEntry writes into SQL trace files. A file the call
 * creates starts with the mark exactly once, however many entries follow. A file that already
 * exists only gets entries appended after its old bytes. Entries are checked in their two-byte
 * form, where each ASCII character is followed by a zero byte.
 */
#include "dataobject/nuvSQLTrace.h"

#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace nuv;

namespace
{

// Reads the whole file in binary mode, so the zero bytes and the mark come back unchanged for
// comparison.
std::string FileBytes(const std::filesystem::path& AFile)
{
    std::ifstream Stream(AFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

const std::string ByteOrderMark("\xFF\xFE", 2);

TEST(SQLTraceFileTest, ANewFileStartsWithTheByteOrderMarkOnce)
{
    const auto File = nuvtest::ScratchFolder() / "BomNew.sql";
    // Removing the file first makes the first append create it, which is the case that writes the
    // mark.
    std::filesystem::remove(File);
    ASSERT_TRUE(AppendSQLTraceEntry(File.string(), "TArtikel", nullptr, "", "select 1"));
    ASSERT_TRUE(AppendSQLTraceEntry(File.string(), "TArtikel", nullptr, "", "select 2"));
    const std::string Bytes = FileBytes(File);
    // After the mark, the first entry begins with a carriage return in its two-byte form.
    EXPECT_EQ(Bytes.substr(0, 4), ByteOrderMark + std::string("\r\0", 2));
    EXPECT_EQ(Bytes.find(ByteOrderMark, 2), std::string::npos); // the texts are ASCII: FF FE only as the mark
    // The 16 bytes are "select " (7 characters, 14 bytes) plus "2\0" (2 bytes), so finding them
    // shows the second entry landed after the first.
    EXPECT_NE(Bytes.find(std::string("s\0e\0l\0e\0c\0t\0 \0"
                                     "2\0",
                                     16)),
              std::string::npos);
}

TEST(SQLTraceFileTest, AnExistingFileIsOnlyAppendedTo)
{
    // A trace written before the mark existed, or by another tool: no mark appears in its middle.
    const auto File = nuvtest::ScratchFolder() / "BomOld.sql";
    {
        std::ofstream Old(File, std::ios::binary | std::ios::trunc);
        // Two bytes of earlier content with no mark, written in binary mode so the zero byte is
        // kept.
        Old.write("x\0", 2);
    }
    ASSERT_TRUE(AppendSQLTraceEntry(File.string(), "TArtikel", nullptr, "", "select 1"));
    const std::string Bytes = FileBytes(File);
    // The appended entry starts directly after the old two bytes, with its carriage return.
    EXPECT_EQ(Bytes.substr(0, 4), std::string("x\0\r\0", 4));
    EXPECT_EQ(Bytes.find(ByteOrderMark), std::string::npos);
}

} // namespace
