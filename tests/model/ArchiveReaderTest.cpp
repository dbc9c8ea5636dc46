/*
 * Builds byte sequences with ArchiveWriter, runs them through ArchiveReader and checks the values
 * read or the cause of the exception thrown. Success cases also end with AtEnd(), so a reader that
 * returns the right value but leaves bytes behind still fails. Failure cases go through CauseOf,
 * which turns the exception into a cause that can be compared. Each table row gets its own reader,
 * so no read position carries over from one case to the next.
 */
#include "model/ArchiveReader.h"
#include "ArchiveWriter.h"
#include "model/ArchiveException.h"

#include <gtest/gtest.h>

namespace {

// Returns none when f ends normally, so a missing exception shows up as a mismatch with the
// expected cause. Exceptions of another type are not caught here and reach the test framework.
CArchiveException::Cause CauseOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CArchiveException& e) {
        EXPECT_FALSE(e.m_message.isEmpty());
        return e.m_cause;
    }
    return CArchiveException::none;
}

TEST(ArchiveReader, NumbersAreLittleEndian)
{
    ArchiveWriter w;
    // The word lies in the data as 34 12 and -2 as FE FF FF FF, so a wrong byte order or a lost
    // sign changes the result.
    w.Byte(0xAB).Word(0x1234).Int(-2).Dword(0x89ABCDEF);
    ArchiveReader r(w.Data());
    EXPECT_EQ(r.ReadByte(), 0xAB);
    EXPECT_EQ(r.ReadWord(), 0x1234);
    EXPECT_EQ(r.ReadInt(), -2);
    EXPECT_EQ(r.ReadDword(), 0x89ABCDEFu);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(CauseOf([&] { r.ReadByte(); }), CArchiveException::endOfFile);
}

struct StringCase {
    const char* what;
    QByteArray bytes;
    QString expected;
};

TEST(ArchiveReader, StringForms)
{
    // 300 is above 254, the largest one-byte length, so the prefix becomes FF 2C 01. The next
    // text, at 0x10000, no longer fits a word and needs the dword form.
    const QString longText(300, QChar('x'));
    const QString longer(0x10000, QChar('y'));
    // The rows with 3 in a dword and 2 in a qword spell out the prefix by hand, because Length()
    // would pick a single byte for such sizes.
    const std::vector<StringCase> cases = {
        {"empty", ArchiveWriter().String8("").Data(), QString()},
        {"short 8-bit", ArchiveWriter().String8("QVNT").Data(), "QVNT"},
        {"254 is still one byte", ArchiveWriter().Byte(254).Raw(QByteArray(254, 'a')).Data(), QString(254, 'a')},
        {"word length", ArchiveWriter().String8(longText.toLatin1()).Data(), longText},
        {"dword length", ArchiveWriter().String8(longer.toLatin1()).Data(), longer},
        {"0xFFFE as a dword", ArchiveWriter().Byte(0xFF).Word(0xFFFF).Dword(3).Raw("abc").Data(), "abc"},
        {"64-bit length", ArchiveWriter().Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFFF).Qword(2).Raw("ab").Data(), "ab"},
        {"utf-16", ArchiveWriter().StringW(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC")).Data(),
         QString::fromUtf8("Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC")},
        {"utf-16 word length", ArchiveWriter().StringW(longText).Data(), longText},
        {"utf-16 empty", ArchiveWriter().StringW(QString()).Data(), QString()},
        // 0x80 euro, 0x81 unassigned, 0x9F Y diaeresis, 0xA0-0xFF as Latin-1.
        {"windows-1252", ArchiveWriter().String8(QByteArray("\x80\x81\x92\x9F\xA0\xE9\xFF", 7)).Data(),
         QString::fromUtf16(u"\u20AC\u0081\u2019\u0178\u00A0\u00E9\u00FF")},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveReader r(c.bytes);
        EXPECT_EQ(r.ReadString(), c.expected);
        EXPECT_TRUE(r.AtEnd());
    }
}

struct BadCase {
    const char* what;
    QByteArray bytes;
    CArchiveException::Cause cause;
};

TEST(ArchiveReader, MalformedStringsAndBlocksFailCleanly)
{
    // The UTF-16 row announces 2 characters, thus 4 bytes, but only 3 follow.
    const std::vector<BadCase> strings = {
        {"no prefix", QByteArray(), CArchiveException::endOfFile},
        {"cut prefix", ArchiveWriter().Byte(0xFF).Byte(0x01).Data(), CArchiveException::endOfFile},
        {"short text", ArchiveWriter().Byte(5).Raw("abc").Data(), CArchiveException::endOfFile},
        {"huge dword length", ArchiveWriter().Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFF0).Raw("abc").Data(),
         CArchiveException::endOfFile},
        {"64-bit length above int", ArchiveWriter().Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFFF).Qword(1ull << 40).Data(),
         CArchiveException::genericException},
        {"utf-16 odd bytes", ArchiveWriter().Byte(0xFF).Word(0xFFFE).Byte(2).Raw("abc").Data(),
         CArchiveException::endOfFile},
    };
    for (const BadCase& c : strings) {
        SCOPED_TRACE(c.what);
        ArchiveReader r(c.bytes);
        EXPECT_EQ(CauseOf([&] { r.ReadString(); }), c.cause);
    }
    const std::vector<BadCase> blocks = {
        {"no count", ArchiveWriter().Word(1).Data(), CArchiveException::endOfFile},
        {"count above the rest", ArchiveWriter().Int(10).Raw("12345").Data(), CArchiveException::endOfFile},
        {"huge count", ArchiveWriter().Int(0x7FFFFFFF).Data(), CArchiveException::endOfFile},
    };
    for (const BadCase& c : blocks) {
        SCOPED_TRACE(c.what);
        ArchiveReader r(c.bytes);
        EXPECT_EQ(CauseOf([&] { r.ReadReserved(); }), c.cause);
    }
}

TEST(ArchiveReader, ReservedBlocks)
{
    ArchiveWriter w;
    // Neither 0 nor -5 has bytes behind it, so the last block reads correctly only if both counts
    // leave the position right after themselves.
    w.Reserved("abc").Int(0).Int(-5).Reserved(QByteArray(8, '\0'));
    ArchiveReader r(w.Data());
    EXPECT_EQ(r.ReadReserved(), QByteArray("abc"));
    EXPECT_TRUE(r.ReadReserved().isEmpty());
    // A negative count reads nothing more, as the format has always done.
    EXPECT_TRUE(r.ReadReserved().isEmpty());
    EXPECT_EQ(r.ReadReserved(), QByteArray(8, '\0'));
    EXPECT_TRUE(r.AtEnd());
}

} // namespace
