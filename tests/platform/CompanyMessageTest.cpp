// The wire form of "ArkenvalleMessage" between processes.
#include "platform/CompanyMessage.h"

#include <gtest/gtest.h>

#include <QEvent>

#include <optional>

TEST(CompanyMessageLine, OnlyTwoDecimalNumbersAreTaken)
{
    struct Row {
        QByteArray line;
        std::optional<CompanyMessage> parsed;
    };
    // The form is an unsigned 32-bit id, one space and a signed 64-bit number, with LF or CR LF
    // allowed at the end. 4294967295 is the last id that fits and 4294967296 the first that does
    // not. A minus sign is taken on the second number but not on the first.
    const Row rows[] = {
        {"3 3\n", CompanyMessage{3, 3}},
        {"1 0", CompanyMessage{1, 0}},
        {"100 140737488355328\r\n", CompanyMessage{100, 140737488355328}},
        {"74 -1\n", CompanyMessage{74, -1}},
        {"4294967295 0\n", CompanyMessage{0xFFFFFFFF, 0}},
        {"4294967296 0\n", std::nullopt},
        {"-1 0\n", std::nullopt},
        {"+3 3\n", std::nullopt},
        {"3\n", std::nullopt},
        {"3 3 3\n", std::nullopt},
        {"3  3\n", std::nullopt},
        {"0x64 0\n", std::nullopt},
        {"100 0x7ffd\n", std::nullopt},
        {"3 3\n1 0\n", std::nullopt},
        {"", std::nullopt},
        {"3 99999999999999999999\n", std::nullopt},
        {QByteArray(60, '1') + " 1\n", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line.toStdString());
        EXPECT_EQ(ParseCompanyMessage(r.line), r.parsed);
    }
    EXPECT_EQ(ParseCompanyMessage(FormatCompanyMessage({100, -42})), (CompanyMessage{100, -42}));
    EXPECT_EQ(ParseCompanyAnswer(FormatCompanyAnswer(-7)), -7);
    EXPECT_EQ(ParseCompanyAnswer("1 2\n"), std::nullopt);
    // The id stays the same between calls and lies at or above QEvent::User, clear of Qt's own
    // event types.
    EXPECT_EQ(GetCompanyMessageId(), GetCompanyMessageId());
    EXPECT_GE(GetCompanyMessageId(), unsigned(QEvent::User));
}
