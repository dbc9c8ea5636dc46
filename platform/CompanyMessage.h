#pragma once
// The registered message "ArkenvalleMessage" through which the product's
// other programs (and a second start of this one) talk to the running copy.
// Between processes it travels over the per-user local socket as one line of
// two decimal integers, "<code> <data>\n"; the answer is one line with the
// result. Only these integers are taken: nothing a sender puts in them is
// ever used as an address.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Message codes (the message's wParam).
constexpr uint32_t QVMSG_EXIT = 1;            // exit without touching options, settings or protection
constexpr uint32_t QVMSG_ACTIVATE = 3;        // with data 3: another copy asks this one to come forward
constexpr uint32_t QVMSG_ACTIVATE_DATA = 3;   // the data that goes with QVMSG_ACTIVATE
constexpr uint32_t QVMSG_STATE_CHANGED = 6;   // the protection was switched elsewhere
constexpr uint32_t QVMSG_BRING_TO_FRONT = 74; // bring the main window to the foreground
constexpr uint32_t QVMSG_HELP_PAGE = 100;     // help-page look-up

constexpr const char* kCompanyMessageName = "ArkenvalleMessage";

// The message's id: registered on the first call, then the same value.
unsigned GetCompanyMessageId();

struct CompanyMessage {
    uint32_t code = 0;
    int64_t data = 0;
    bool operator==(const CompanyMessage&) const = default;
};

// Longest line accepted, terminator included.
constexpr int kMaxCompanyMessageLine = 48;

// "<code> <data>" with an optional trailing "\n" (or "\r\n"): code an
// unsigned 32-bit and data a signed 64-bit decimal. Anything else (missing
// or extra fields, signs on the code, other characters, an overlong line)
// gives nothing.
std::optional<CompanyMessage> ParseCompanyMessage(const QByteArray& line);
QByteArray FormatCompanyMessage(const CompanyMessage& message);
// The answer line: one signed decimal.
std::optional<int64_t> ParseCompanyAnswer(const QByteArray& line);
QByteArray FormatCompanyAnswer(int64_t result);
