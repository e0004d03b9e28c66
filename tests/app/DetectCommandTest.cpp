/*
 * Runs --detect on files of known bytes and checks exit status, standard output and standard
 * error. The files are written under the fixture's temporary directory first and then named
 * relative to it. A judged file gives its encoding, a tab and its name, in argument order; a
 * refused argument gives a message and turns the status to 2.
 */
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace dorvan {
namespace {

using namespace std::string_literals;
using test::runDorvan;
using test::writeFile;

class DetectCommandTest : public test::TempDirTest
{
};

TEST_F(DetectCommandTest, OneLinePerFileAndErrorsAfterTheOthers)
{
    writeFile(path("u8.txt"), "日本語\n");
    writeFile(path("sj.txt"), "\x93\xFA\x96\x7B\x8C\xEA\r\n"s);
    writeFile(path("euc.txt"), "\xC6\xFC\xCB\xDC\xB8\xEC\r\n"s);
    writeFile(path("jis.txt"), "\x1B\x24\x42\x46\x7C\x1B\x28\x42\r\n"s);
    writeFile(path("u16.txt"), "\xFF\xFE\xE5\x65"s);
    // The bytes 5A 65 55 spell ZeU, the base64 of U+65E5, between the + and - of UTF-7; the rest
    // is ASCII, so only this sequence tells the file apart.
    writeFile(path("u7.txt"), "\x78\x41\x2B\x5A\x65\x55\x2D\x0D\x0A"s);
    writeFile(path("empty.txt"), "");
    test::RunResult r = runDorvan({"--detect", "u8.txt", "missing.txt", "sj.txt", "euc.txt",
                                   "jis.txt", "u16.txt", "u7.txt", "empty.txt", "."},
                                  dir(), dir());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "UTF8\tu8.txt\nSJIS\tsj.txt\nEUC\teuc.txt\nJIS\tjis.txt\n"
                     "UNICODE\tu16.txt\nUTF7\tu7.txt\nSJIS\tempty.txt\n");
    EXPECT_EQ(r.err, "dorvan: missing.txt: No such file or directory\n"
                     "dorvan: .: Is a directory\n");
}

TEST_F(DetectCommandTest, RefusesAnEndlessDevice)
{
    // A device is no text file: it is refused at once, never read.
    test::RunResult r = runDorvan({"--detect", "/dev/zero"}, dir(), dir());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "dorvan: /dev/zero: Not a regular file\n");
}

TEST_F(DetectCommandTest, PlainAsciiIsNoUtf16AndAPlainHeadIsLookedPast)
{
    // The head is plain ASCII past the first block the judgement reads on in.
    std::string licence;
    // Stops after 1628 lines of 43 bytes, 70004 in all, so the first non-ASCII byte of late.txt is
    // at offset 70006.
    while (licence.size() < 70000)
        licence += "# Permission is granted to copy this file.\n";
    writeFile(path("ascii.txt"), "hello world\nsecond line\n");
    writeFile(path("late.txt"), licence + "# 日本語のコメント\n");
    // The same head without the Japanese tail stays SJIS, so the tail alone makes late.txt UTF8.
    writeFile(path("plain.txt"), licence);
    test::RunResult r = runDorvan({"--detect", "ascii.txt", "late.txt", "plain.txt"}, dir(), dir());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "SJIS\tascii.txt\nUTF8\tlate.txt\nSJIS\tplain.txt\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(DetectCommandTest, UsageErrors)
{
    // The first element spells out its type because none can be deduced from the bare brace list
    // after it.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--detect"}, {"--detect", "--bogus", "a.txt"}}) {
        test::RunResult r = runDorvan(args, dir(), dir());
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_NE(r.err.find("dorvan: "), std::string::npos) << args.back();
    }
}

} // namespace
} // namespace dorvan
